// The object-type table and its lookups.  The records are expanded from the
// list in ObjectTypeList.h.  The classes live in the layers above this one,
// so the table holds no factories of its own: one registration unit above
// every object folder expands the same list into SetFactories, and a kind
// without a factory stays unregistered.
#include "scene/ObjectTypeRegistry.h"

#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

ObjectTypeRecord kTable[] = {
#define KV_OBJECT_RECORD(className, typeName, menuSpec) {#className, typeName, nullptr, menuSpec},
    KV_OBJECT_TYPES(KV_OBJECT_RECORD)
#undef KV_OBJECT_RECORD
};
static_assert(sizeof kTable / sizeof kTable[0] == size_t(kObjectKindCount), "one record for each kind");

struct Registry {
    std::vector<const ObjectTypeRecord*> records;
    std::deque<ObjectTypeRecord> added;  // stable addresses for Register
    std::map<std::string, ObjectFileTest> fileTests;  // by class name
    std::string fallback;                             // class name

    Registry() { Rebuild(); }

    // The table's rows that have a factory, in table order, then the added
    // records in the order they came.
    void Rebuild() {
        records.clear();
        for (const ObjectTypeRecord& r : kTable)
            if (r.factory) records.push_back(&r);
        for (const ObjectTypeRecord& r : added) records.push_back(&r);
    }
};

// Built on first use, so any static initialiser may register or look up.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string JoinNames(bool types) {
    std::string out;
    for (const ObjectTypeRecord* r : TheRegistry().records) {
        if (!out.empty()) out += ' ';
        const char* word = types ? r->typeName : r->className;
        out += (word && *word) ? word : "{}";
    }
    return out;
}

}  // namespace

int ObjectTypeRegistry::Count() { return static_cast<int>(TheRegistry().records.size()); }

const ObjectTypeRecord* ObjectTypeRegistry::At(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    return TheRegistry().records[i];
}

const ObjectTypeRecord* ObjectTypeRegistry::Register(const char* className, const char* typeName,
                                                     ObjectFactory factory, const char* menuSpec) {
    Registry& reg = TheRegistry();
    reg.added.push_back(ObjectTypeRecord{className, typeName ? typeName : "", factory, menuSpec});
    reg.records.push_back(&reg.added.back());
    return &reg.added.back();
}

void ObjectTypeRegistry::SetFactories(const ObjectFactory (&factories)[kObjectKindCount]) {
    for (int k = 0; k < kObjectKindCount; ++k) kTable[k].factory = factories[k];
    TheRegistry().Rebuild();
}

bool ObjectTypeRegistry::SetFileTest(const char* className, ObjectFileTest test) {
    if (!className || !TableRecord(className)) return false;
    TheRegistry().fileTests[className] = test;
    return true;
}

bool ObjectTypeRegistry::SetFallback(const char* className) {
    if (!className || !TableRecord(className)) return false;
    TheRegistry().fallback = className;
    return true;
}

namespace {

// Whether record's class takes the file: true for a class without a test.
bool Takes(const ObjectTypeRecord* record, const std::string& path) {
    const auto& tests = TheRegistry().fileTests;
    const auto test = tests.find(record->className ? record->className : "");
    return test == tests.end() || !test->second || test->second(path);
}

}  // namespace

const ObjectTypeRecord* ObjectTypeRegistry::FindForFile(const std::string& path, const std::string& extension) {
    const ObjectTypeRecord* own = FindByType(extension);
    // Kinds that share an extension (Hugin and Ship, both without one) are
    // told apart by their file tests, in table order.
    for (const ObjectTypeRecord* r : TheRegistry().records)
        if (extension == (r->typeName ? r->typeName : "") && Takes(r, path)) return r;
    const ObjectTypeRecord* fallback = FindByClass(TheRegistry().fallback);
    if (fallback && fallback != own && Takes(fallback, path)) return fallback;
    return own;
}

const ObjectTypeRecord* ObjectTypeRegistry::FallbackRecord() { return FindByClass(TheRegistry().fallback); }

const ObjectTypeRecord* ObjectTypeRegistry::FindByType(const std::string& typeName) {
    for (const ObjectTypeRecord* r : TheRegistry().records)
        if (typeName == (r->typeName ? r->typeName : "")) return r;
    return nullptr;
}

const ObjectTypeRecord* ObjectTypeRegistry::FindByClass(const std::string& className) {
    for (const ObjectTypeRecord* r : TheRegistry().records)
        if (r->className && className == r->className) return r;
    return nullptr;
}

const ObjectTypeRecord* ObjectTypeRegistry::TableRecord(const char* className) {
    if (!className) return nullptr;
    for (const ObjectTypeRecord& r : kTable)
        if (std::strcmp(r.className, className) == 0) return &r;
    for (const ObjectTypeRecord& r : TheRegistry().added)
        if (r.className && std::strcmp(r.className, className) == 0) return &r;
    return nullptr;
}

const ObjectTypeRecord* ObjectTypeRegistry::TableRecord(ObjectKind kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kObjectKindCount ? &kTable[k] : nullptr;
}

std::string ObjectTypeRegistry::ClassNames() { return JoinNames(false); }
std::string ObjectTypeRegistry::TypeNames() { return JoinNames(true); }
