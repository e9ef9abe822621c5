// Every unit test sees the object-type table as the program does: the
// program entry fills it before anything else, so the tests do too.
#include "shell/ObjectTypes.h"

namespace {
const bool registered = (RegisterObjectTypes(), true);
}  // namespace
