// ObjectTypeNames: the registered object classes and file types as the
// script lists them, one blank between names, made afresh only when the
// registry has grown.
#ifndef KV_SCENE_OBJECTTYPENAMES_H
#define KV_SCENE_OBJECTTYPENAMES_H

#include <string>

class ObjectTypeNames {
public:
    // The class names; refreshes both lists when the registry changed.
    const char* Classes();
    // The type names (the extensions); refreshes as Classes does.
    const char* Types();

private:
    std::string classes, types;
    int cachedCount = -1;
};

#endif
