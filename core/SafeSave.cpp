// Saving by temporary file and rename; see SafeSave.h.
#include "core/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// What a name that is not a regular file is, in the user's words.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// The folder part of path, with its '/', or "" for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text of the symbolic link at path, or false.
bool ReadLink(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        if (buffer.size() > 65536) return false;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool SafeSave::ResolveTarget(const std::string& path, std::string& resolved, std::string& reason) {
    if (path.empty()) {
        reason = "no file name";
        return false;
    }
    std::string p = path;
    // The kernel's own bound on links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(p.c_str(), &info) != 0) {
            // A new file; whether its folder takes it shows when the
            // temporary file is made there.
            if (errno == ENOENT) {
                resolved = p;
                return true;
            }
            reason = std::strerror(errno);
            return false;
        }
        if (S_ISLNK(info.st_mode)) {
            std::string link;
            if (!ReadLink(p, link) || link.empty()) {
                reason = "its symbolic link cannot be read";
                return false;
            }
            p = link[0] == '/' ? link : FolderOf(p) + link;
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            reason = KindOf(info.st_mode);
            return false;
        }
        if (access(p.c_str(), W_OK) != 0) {
            reason = "it may not be written";
            return false;
        }
        resolved = p;
        return true;
    }
    reason = "too many symbolic links";
    return false;
}

bool SafeSave::Resolve(const std::string& path, std::string& resolved, std::string& reason) const {
    if (policy == Policy::Document) return ResolveTarget(path, resolved, reason);
    if (path.empty()) {
        reason = "no file name";
        return false;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        reason = KindOf(info.st_mode);
        return false;
    }
    resolved = path;
    return true;
}

int SafeSave::Open(const std::string& path, Policy chosen) {
    Abandon();
    error.clear();
    target.clear();
    policy = chosen;
    if (!Resolve(path, target, error)) return -1;
    const bool ownerOnly = policy == Policy::OwnerOnly;
    int fd = -1;
    std::string name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (ownerOnly) {
        if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            error = std::strerror(errno);
            close(fd);
            unlink(name.c_str());
            return -1;
        }
        temp = name;
        return fd;
    }
    // The replaced file keeps its permissions, and its owner where we may
    // give it (root saving a user's file).
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give: the new file is the saver's, as a new file is.
        }
        fchmod(fd, old.st_mode & 07777);
    }
    temp = name;
    return fd;
}

bool SafeSave::Commit() {
    if (temp.empty()) {
        error = "nothing was written";
        return false;
    }
    // The name may have become something else while the file was written.
    std::string again;
    bool ok = Resolve(target, again, error);
    if (ok && again != target) {
        error = "it became a symbolic link while it was written";
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temp.c_str());
    temp.clear();
    return ok;
}

void SafeSave::Abandon() {
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
}
