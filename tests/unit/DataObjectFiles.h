// Small data files for the reader tests of the data objects: each test
// writes its file into a directory of its own, removed afterwards.
#ifndef KV_TESTS_DATAOBJECTFILES_H
#define KV_TESTS_DATAOBJECTFILES_H

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "scene/Object.h"

class DataObjectFiles {
public:
    DataObjectFiles() {
        char pattern[] = "/tmp/kvdataXXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? std::string(made) + "/" : std::string("/tmp/");
    }
    ~DataObjectFiles() { std::system(("rm -rf '" + path + "'").c_str()); }
    // Writes content to name in the directory; answers the full path.
    std::string Write(const std::string& name, const std::string& content) const {
        std::ofstream(path + name, std::ios::binary) << content;
        return path + name;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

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
