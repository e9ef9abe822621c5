// Reading a data object's file as the scene does, for the reader tests of
// the data objects; their files go into a ScratchDir.
#ifndef KV_TESTS_OBJECTFILEREADING_H
#define KV_TESTS_OBJECTFILEREADING_H

#include <string>

#include "TestFiles.h"

#include "scene/Object.h"


// Reads file into object as the scene does (Object::Read); answers the
// result and keeps what the reader printed on the error stream.
inline int ReadObjectFile(Object& object, const std::string& file, std::string* errors = nullptr) {
    object.SetFilePath(file.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int r = object.Read();
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (errors) *errors = err;
    return r;
}

#endif
