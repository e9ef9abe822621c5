// The object-type table and its lookups.  Every kind of scene object is listed
// here once, in registration order; a kind whose class is not part of the
// build yet has no factory and stays unregistered.  To register a class,
// include its header below and name its factory in its row.
#include "scene/ObjectTypeRegistry.h"

#include <cstring>
#include <deque>
#include <vector>

#include "geodata/Dtm.h"
#include "geodata/Gutm.h"
#include "remote/Reson.h"
#include "remote/SwathStream.h"
#include "remote/XYZStream.h"
#include "remote/xyz_LatLong.h"
#include "scene/SampleObject.h"

namespace {

const char* const kHideMenu = "{{Hide} hide }";

// The registration order is fixed: lookups take the first match, so a file
// name ending in '.' selects Hugin before Ship.
const ObjectTypeRecord kTable[] = {
    {"SampleObject", "sample", &SampleObject::Create, kHideMenu},
    {"ProximityHighlighter", "proximity", nullptr, kHideMenu},
    {"AveragingOverview", "avov", nullptr, kHideMenu},
    {"TextureScreen", "screen", nullptr, "{{Hide} hide {Play} play {Stop} stop {Pause} pause }"},
    {"Curtain", "ctn", nullptr, kHideMenu},
    {"Dtm", "dem", &Dtm::Create, kHideMenu},
    {"Gutm", "gutm", &Gutm::Create, "{{Hide} hide {Fuse} fuse {Restore holes} restore}"},
    {"Points", "point", nullptr, kHideMenu},
    {"Triangles", "strip", nullptr, kHideMenu},
    {"Tube", "tube", nullptr, kHideMenu},
    {"Reson", "pts", &Reson::Create, kHideMenu},
    {"xyz_LatLong", "asc", &xyz_LatLong::Create, kHideMenu},
    {"XYZStream", "sss", &XYZStream::Create,
     "{{Hide} hide {Show Quadtree} showquad {Hide Quadtree} hidequad {Pause} pause {Unpause} unpause}"},
    {"SwathStream", "sws", &SwathStream::Create, kHideMenu},
    {"Hugin", "", nullptr, kHideMenu},
    {"Ship", "", nullptr, kHideMenu},
    {"DataPoints", "gdp", nullptr, kHideMenu},
    {"DataLines", "gdl", nullptr, kHideMenu},
    {"DataTriangles", "gdt", nullptr, kHideMenu},
    {"CoordinateGrid", "cga", nullptr, kHideMenu},
    {"Vip", "vip", nullptr, kHideMenu},
    {"Vector", "vector", nullptr, kHideMenu},
    {"arm", "arm", nullptr, kHideMenu},
    {"Aircraft", "aircraft", nullptr, kHideMenu},
    {"RulerPost", "ruler", nullptr, kHideMenu},
    {"TextureCollection", "img", nullptr, kHideMenu},
};

struct Registry {
    std::vector<const ObjectTypeRecord*> records;
    std::deque<ObjectTypeRecord> added;  // stable addresses for Register

    Registry() {
        for (const ObjectTypeRecord& r : kTable)
            if (r.factory) records.push_back(&r);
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

std::string ObjectTypeRegistry::ClassNames() { return JoinNames(false); }
std::string ObjectTypeRegistry::TypeNames() { return JoinNames(true); }
