// The checks made on a file before it is read; see FileCheck.h.
#include "core/FileCheck.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The folder of path: "/" for a name at the top.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The longest leading part of path (cut at a '/') that exists: its folder
// when it is a file, and the folder of the file a link of that name leads
// to; itself when it is the whole path and a folder; none otherwise.
std::vector<std::string> FoldersOfPrefix(std::string path) {
    if (path.empty() || path[0] != '/') return {};
    const std::string whole = path;
    struct stat info;
    while (!path.empty()) {
        if (stat(path.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) return path == whole ? std::vector<std::string>{path} : std::vector<std::string>{};
            std::vector<std::string> folders = {FolderOf(path)};
            if (char* real = realpath(path.c_str(), nullptr)) {
                if (FolderOf(real) != folders[0]) folders.push_back(FolderOf(real));
                std::free(real);
            }
            return folders;
        }
        const size_t slash = path.rfind('/');
        if (slash == 0 || slash == std::string::npos) break;
        path.resize(slash);
    }
    return {};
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

bool FileCheck::NetworkName(const std::string& path) {
    if (path.find("://") != std::string::npos) return true;
    // GDAL's remote file systems (and the standard input, the decoder's
    // request), wherever one stands: a chained or quoted name holds them
    // inside.
    static const char* const remote[] = {"curl", "s3", "gs", "az", "adls", "oss", "swift", "hdfs", "webhdfs", "stdin"};
    for (size_t at = path.find("/vsi"); at != std::string::npos; at = path.find("/vsi", at + 1)) {
        const size_t end = path.find_first_of("/_", at + 4);
        const std::string name = path.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
        for (const char* r : remote)
            if (name == r) return true;
    }
    return false;
}

std::string FileCheck::Problem(const std::string& path) {
    if (NetworkName(path)) return "is on a network: only local files are read";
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

std::vector<std::string> FileCheck::FoldersOf(const std::string& name) {
    std::string path = name;
    // An archive's member: the archive is the file (archives may nest).
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* prefix : {"/vsizip/", "/vsigzip/", "/vsitar/"})
            if (path.compare(0, std::strlen(prefix), prefix) == 0) {
                path.erase(0, std::strlen(prefix) - 1);
                while (path.compare(0, 2, "//") == 0) path.erase(0, 1);
                stripped = true;
            }
    }
    std::vector<std::string> folders = FoldersOfPrefix(path);
    if (!folders.empty()) return folders;
    // A driver's subdataset name: the quoted file, or a field between colons.
    const size_t open = name.find('"');
    if (open != std::string::npos) {
        const size_t close = name.find('"', open + 1);
        if (close != std::string::npos) return FoldersOfPrefix(name.substr(open + 1, close - open - 1));
    }
    for (size_t begin = name.find(':'); begin != std::string::npos && begin + 1 < name.size();) {
        const size_t end = std::min(name.find(':', begin + 1), name.size());
        folders = FoldersOfPrefix(name.substr(begin + 1, end - begin - 1));
        if (!folders.empty()) return folders;
        begin = end < name.size() ? end : std::string::npos;
    }
    return {};
}
