// FuzzTarget: the shapes most reader targets share, so that such a target
// is one line naming its reader and the file name the reader expects.
#ifndef KV_FUZZ_FUZZTARGET_H
#define KV_FUZZ_FUZZTARGET_H

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFile.h"

// Reads the input, written to a file of the given name, into object as the
// scene reads a file: the path set, then Read when the path was taken.
template <class T>
void FuzzRead(T& object, const uint8_t* data, size_t size, const char* name) {
    if (object.SetFilePath(FuzzFile(data, size, name).c_str()) == 0) object.Read();
}

// A target that reads the input as file name into a fresh Type object.
#define KV_FUZZ_OBJECT(Type, name)                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        Type object;                                                        \
        FuzzRead(object, data, size, name);                                 \
        return 0;                                                           \
    }

// A target for a Type driven by a joystick (core/Joystick.h): one of no
// device, so SDL stays out of the run.
#define KV_FUZZ_JOYSTICK_OBJECT(Type, name)                                 \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        std::ostringstream messages;                                        \
        Joystick joystick(nullptr, messages);                               \
        Type object(joystick);                                              \
        FuzzRead(object, data, size, name);                                 \
        return 0;                                                           \
    }

// A target that hands the input, as file name, to a reader that takes a
// path (a class's ReadFromPath or ReadDescriptionFile), when ready() holds.
#define KV_FUZZ_PATH_READER_IF(ready, read, name)                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        if (ready()) read(FuzzFile(data, size, name).c_str());              \
        return 0;                                                           \
    }

// Always ready: for the readers that need no GL context.
inline bool FuzzAlways() { return true; }
#define KV_FUZZ_PATH_READER(read, name) KV_FUZZ_PATH_READER_IF(FuzzAlways, read, name)

#endif
