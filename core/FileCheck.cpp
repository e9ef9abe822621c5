// The checks made on a file before it is read; see FileCheck.h.
#include "core/FileCheck.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first bytes of path, up to its first line end, as a quoted text; ""
// when it is empty or cannot be read.
std::string Beginning(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char bytes[24];
    in.read(bytes, sizeof bytes);
    const std::streamsize n = in.gcount();
    if (n <= 0) return "";
    std::string shown;
    std::streamsize i = 0;
    for (; i < n && bytes[i] != '\n' && bytes[i] != '\r'; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return "\"" + shown + (i == static_cast<std::streamsize>(sizeof bytes) ? "...\"" : "\"");
}

// Whether path is one of GDAL's own names: a virtual file system
// ("/vsi...") or a driver's prefix in capitals ("NETCDF:", "HDF5:").
bool GdalName(const std::string& path) {
    if (path.compare(0, 4, "/vsi") == 0) return true;
    const size_t colon = path.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isupper(static_cast<unsigned char>(path[i])) && !std::isdigit(static_cast<unsigned char>(path[i])) &&
            path[i] != '_')
            return false;
    return true;
}

}  // namespace

bool FileCheck::NetworkName(const std::string& path) {
    if (path.find("://") != std::string::npos) return true;
    static const char* const local[] = {"zip/", "gzip/", "tar/", "mem/", "subfile/", "sparse/"};
    for (size_t at = path.find("/vsi"); at != std::string::npos; at = path.find("/vsi", at + 1)) {
        bool known = false;
        for (const char* name : local)
            known = known || path.compare(at + 4, std::strlen(name), name) == 0;
        if (!known) return true;
    }
    return false;
}

std::string FileCheck::Problem(const std::string& path) {
    if (NetworkName(path)) return "is on a network: only local files are read";
    if (GdalName(path)) return "";
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        if (path.empty() || errno == ENOENT || errno == ENOTDIR) return "No such file";
        return std::string("not readable (") + std::strerror(errno) + ")";
    }
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (access(path.c_str(), R_OK) != 0) return std::string("not readable (") + std::strerror(errno) + ")";
    return "";
}

std::string FileCheck::UnknownKind(const std::string& path) {
    const std::string start = Beginning(path);
    return "not a picture, a grid or an object file this viewer knows (" +
           (start.empty() ? std::string("it is empty") : "it starts with " + start) + ")";
}
