// The checks made on a file before it is read; see FileCheck.h.
#include "core/FileCheck.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file of this mode is no file a reader may take; "" for a regular
// file.
std::string KindProblem(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

// The first bytes of path, up to its first line end, as a quoted text; ""
// when it is empty or cannot be read (or is no regular file).
std::string Beginning(const std::string& path) {
    std::FILE* in = FileCheck::OpenRegular(path);
    if (!in) return "";
    char bytes[24];
    const long n = static_cast<long>(std::fread(bytes, 1, sizeof bytes, in));
    std::fclose(in);
    if (n <= 0) return "";
    std::string shown;
    long i = 0;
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
    return "\"" + shown + (i == static_cast<long>(sizeof bytes) ? "...\"" : "\"");
}

}  // namespace

// Whether path is one of GDAL's own names: a virtual file system
// ("/vsi...") or a driver's prefix in capitals ("NETCDF:", "HDF5:").
bool FileCheck::IsGdalName(const std::string& path) {
    if (path.compare(0, 4, "/vsi") == 0) return true;
    const size_t colon = path.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isupper(static_cast<unsigned char>(path[i])) && !std::isdigit(static_cast<unsigned char>(path[i])) &&
            path[i] != '_')
            return false;
    return true;
}

std::string FileCheck::Problem(const std::string& path) {
    if (IsGdalName(path)) return "";
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        if (path.empty() || errno == ENOENT || errno == ENOTDIR) return "No such file";
        return std::string("not readable (") + std::strerror(errno) + ")";
    }
    const std::string kind = KindProblem(st.st_mode);
    if (!kind.empty()) return kind;
    if (access(path.c_str(), R_OK) != 0) return std::string("not readable (") + std::strerror(errno) + ")";
    return "";
}

std::string FileCheck::UnknownKind(const std::string& path) {
    const std::string start = Beginning(path);
    return "not a picture, a grid or an object file this viewer knows (" +
           (start.empty() ? std::string("it is empty") : "it starts with " + start) + ")";
}

int FileCheck::OpenRegularFd(const std::string& path, std::string* problem) {
    // Not blocking at the open: a pipe with no writer would hold it.
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int error = path.empty() ? ENOENT : errno;
        std::string why = error == ENOENT || error == ENOTDIR ? "No such file"
                                                              : std::string("not readable (") + std::strerror(error) + ")";
        // A socket cannot be opened at all (ENXIO): said as what it is.
        struct stat st;
        if (error != ENOENT && stat(path.c_str(), &st) == 0 && !KindProblem(st.st_mode).empty()) {
            why = KindProblem(st.st_mode);
            error = EINVAL;
        }
        if (problem) *problem = why;
        errno = error;
        return -1;
    }
    struct stat st;
    std::string kind = fstat(fd, &st) != 0 ? std::string("not readable (") + std::strerror(errno) + ")"
                                           : KindProblem(st.st_mode);
    const int flags = kind.empty() ? fcntl(fd, F_GETFL) : -1;
    if (kind.empty() && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        kind = std::string("not readable (") + std::strerror(errno) + ")";
    if (!kind.empty()) {
        close(fd);
        if (problem) *problem = kind;
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::FILE* FileCheck::OpenRegular(const std::string& path, std::string* problem) {
    const int fd = OpenRegularFd(path, problem);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "r");
    if (!file) {
        const int error = errno;
        close(fd);
        if (problem) *problem = std::string("not readable (") + std::strerror(error) + ")";
        errno = error;
    }
    return file;
}
