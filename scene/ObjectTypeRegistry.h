// ObjectTypeRecord and ObjectTypeRegistry: the one table through which the
// program knows its kinds of scene object.  Each record names a class, its
// type name (also the file extension that selects it), a factory and the
// pop-up menu the user interface builds for it.
#ifndef KV_SCENE_OBJECTTYPEREGISTRY_H
#define KV_SCENE_OBJECTTYPEREGISTRY_H

#include <string>

#include "scene/ObjectTypeList.h"

class Object;

// One kind of object for each row of the list, in its order.
enum class ObjectKind : int {
#define KV_OBJECT_KIND(className, typeName, menuSpec) className,
    KV_OBJECT_TYPES(KV_OBJECT_KIND)
#undef KV_OBJECT_KIND
};
#define KV_OBJECT_COUNT(className, typeName, menuSpec) +1
constexpr int kObjectKindCount = 0 KV_OBJECT_TYPES(KV_OBJECT_COUNT);
#undef KV_OBJECT_COUNT

using ObjectFactory = Object* (*)();
// Whether the file at a path holds what a class reads (a look at its
// content, quiet whatever the answer).
using ObjectFileTest = bool (*)(const std::string& path);

struct ObjectTypeRecord {
    const char* className;  // as the user interface and remote clients give it
    const char* typeName;   // also the file extension; may be ""
    ObjectFactory factory;  // null: the class is not part of this build
    const char* menuSpec;   // Tcl list of {label} command pairs
};

class ObjectTypeRegistry {
public:
    // Number of registered records: the table's records that have a factory,
    // in table order, then any added through Register.
    static int Count();
    // The record at index i (0 .. Count()-1), or null outside.
    static const ObjectTypeRecord* At(int i);
    // Appends a record (kept for the whole run) and returns it.
    static const ObjectTypeRecord* Register(const char* className, const char* typeName,
                                            ObjectFactory factory, const char* menuSpec);

    // Gives every row of the table its factory, one for each kind in the
    // kinds' order, and registers the rows in table order; harmless twice.
    // A kind whose factory is null stays unregistered.
    static void SetFactories(const ObjectFactory (&factories)[kObjectKindCount]);

    // Gives a class a test of its files' content: an extension two kinds of
    // file share (".asc", ".tif") goes to the class only when the test
    // accepts the file.  false when the table has no such class.
    static bool SetFileTest(const char* className, ObjectFileTest test);
    // Names the class that reads what no reader of a file's extension takes
    // (its file test says which files it can take).
    static bool SetFallback(const char* className);
    // The record of the fallback class, or null when none is set.
    static const ObjectTypeRecord* FallbackRecord();
    // The record that reads the file at path with this extension: the
    // first of the extension's records whose class has no file test or
    // whose test accepts the file; otherwise the fallback class when its test accepts
    // the file; otherwise the extension's record (whose reader then says
    // what it expected), null when no class has the extension.
    static const ObjectTypeRecord* FindForFile(const std::string& path, const std::string& extension);

    // First registered record with this type name (exact, case-sensitive).
    static const ObjectTypeRecord* FindByType(const std::string& typeName);
    // First registered record with this class name (exact).
    static const ObjectTypeRecord* FindByClass(const std::string& className);
    // The table's own record of a class, registered or not; classes answer
    // it from GetTypeRecord.
    static const ObjectTypeRecord* TableRecord(const char* className);
    static const ObjectTypeRecord* TableRecord(ObjectKind kind);

    // The class names, or the type names ("{}" for an empty one), of every
    // registered record, separated by one blank.
    static std::string ClassNames();
    static std::string TypeNames();
};

#endif
