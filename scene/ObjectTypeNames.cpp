// The registered object classes and types as the script lists them.
#include "scene/ObjectTypeNames.h"

#include "scene/ObjectTypeRegistry.h"

const char* ObjectTypeNames::Classes() {
    if (cachedCount != ObjectTypeRegistry::Count()) {
        classes = ObjectTypeRegistry::ClassNames();
        types = ObjectTypeRegistry::TypeNames();
        cachedCount = ObjectTypeRegistry::Count();
    }
    return classes.c_str();
}

const char* ObjectTypeNames::Types() {
    Classes();
    return types.c_str();
}
