// Saving over a name: a regular file is replaced whole, a symbolic link is
// written through (the link kept), and a name that is a folder, a FIFO or
// a device is refused and left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/Persistence.h"
#include "core/SafeSave.h"
#include "TestFiles.h"

namespace {

// Saves text over path through SafeSave; false with the reason.
bool SaveText(const std::string& path, const std::string& text, std::string& reason) {
    SafeSave save;
    const int fd = save.Open(path);
    if (fd < 0) {
        reason = save.Error();
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
        save.Abandon();
        reason = "short write";
        return false;
    }
    if (!save.Commit()) {
        reason = save.Error();
        return false;
    }
    return true;
}

mode_t KindAt(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// The names in dir, so that a test sees no temporary file left.
int EntriesIn(const std::string& dir) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

struct Target {
    const char* what;
    std::function<std::string(ScratchDir&)> make;  // makes the name; answers the path to save to
    bool saved;
    const char* reason;  // when refused
    mode_t kindAfter;    // what the name is afterwards
    int entries;         // names in the folder afterwards
};

}  // namespace

TEST(SafeSave, ReplacesRegularFilesOnlyAndWritesThroughLinks) {
    const Target targets[] = {
        {"new file", [](ScratchDir& d) { return d.Path() + "/new.txt"; }, true, "", S_IFREG, 1},
        {"regular file", [](ScratchDir& d) { return d.Write("old.txt", "old"); }, true, "", S_IFREG, 1},
        {"folder",
         [](ScratchDir& d) {
             const std::string p = d.Path() + "/folder";
             mkdir(p.c_str(), 0755);
             return p;
         },
         false, "is a folder", S_IFDIR, 1},
        {"FIFO",
         [](ScratchDir& d) {
             const std::string p = d.Path() + "/fifo";
             mkfifo(p.c_str(), 0644);
             return p;
         },
         false, "is a FIFO", S_IFIFO, 1},
        // A node of the null device of our own: the test must never risk
        // the machine's.
        {"device",
         [](ScratchDir& d) {
             const std::string p = d.Path() + "/null";
             if (mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::string();
             return p;
         },
         false, "is a device", S_IFCHR, 1},
        {"link to a file",
         [](ScratchDir& d) {
             d.Write("real.txt", "old");
             const std::string p = d.Path() + "/link.txt";
             symlink("real.txt", p.c_str());
             return p;
         },
         true, "", S_IFLNK, 2},
        {"link to a new file",
         [](ScratchDir& d) {
             const std::string p = d.Path() + "/dangling.txt";
             symlink((d.Path() + "/made.txt").c_str(), p.c_str());
             return p;
         },
         true, "", S_IFLNK, 2},
        {"link to a FIFO",
         [](ScratchDir& d) {
             mkfifo((d.Path() + "/pipe").c_str(), 0644);
             const std::string p = d.Path() + "/to-pipe";
             symlink("pipe", p.c_str());
             return p;
         },
         false, "is a FIFO", S_IFLNK, 2},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        ScratchDir dir;
        const std::string path = t.make(dir);
        if (path.empty()) {
            ADD_FAILURE() << "cannot make the name (a device node needs root)";
            continue;
        }
        std::string reason;
        EXPECT_EQ(t.saved, SaveText(path, "new", reason)) << reason;
        if (!t.saved) {
            EXPECT_EQ(t.reason, reason);
        }
        EXPECT_EQ(t.kindAfter, KindAt(path));
        EXPECT_EQ(t.entries, EntriesIn(dir.Path()));
        if (t.saved) {
            EXPECT_EQ("new", ReadFile(path));
        }
    }
}

// Objects and textures save through Persistence, which refuses the same
// names and says why.
TEST(SafeSave, PersistenceRefusesAFifoAndSaysWhy) {
    ScratchDir dir;
    const std::string fifo = dir.Path() + "/out.clut";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    Persistence p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, p.OpenForSave(fifo.c_str()));
    EXPECT_EQ("Can't save, error opening file: " + fifo + "\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ("is a FIFO", p.SaveError());
    EXPECT_EQ(S_IFIFO, KindAt(fifo));
    EXPECT_EQ(1, EntriesIn(dir.Path()));
}
