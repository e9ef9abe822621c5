// Fuzz target: the checks on a file's name from a file or a command (the
// network names refused, and the folders a decoder is let read for it).
// A name may point into the fuzzer's own folder, where an archive, a link
// and a folder stand, so that the walk over its existing prefixes runs.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/FileCheck.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string folder;
    if (folder.empty()) {
        const std::string archive = FuzzFile(reinterpret_cast<const uint8_t*>("PK"), 2, "a.zip");
        folder = archive.substr(0, archive.rfind('/'));
        mkdir((folder + "/sub").c_str(), 0700);
        symlink(archive.c_str(), (folder + "/sub/link.tif").c_str());
    }
    std::string name(reinterpret_cast<const char*>(data), size);
    // '@' stands for the fuzzer's folder, so that names reach real files.
    for (size_t at = name.find('@'); at != std::string::npos; at = name.find('@', at + folder.size()))
        name.replace(at, 1, folder);
    (void)FileCheck::NetworkName(name);
    (void)FileCheck::FoldersOf(name);
    (void)FileCheck::Problem(name);
    return 0;
}
