// Why a file named for loading cannot be read, before any reader runs, and
// how a file no reader knows begins; GDAL's own names are left to GDAL.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/FileCheck.h"
#include "TestFiles.h"

TEST(FileCheck, ProblemsInTheUsersWords) {
    ScratchDir dir;
    const std::string file = dir.Write("grid.gutm", "BEGIN GUTM 1.1\n");
    struct Case {
        std::string path;
        std::string want;
    } cases[] = {
        {file, ""},
        {dir.Path() + "/gone.tif", "No such file"},
        {file + "/inside.tif", "No such file"},  // a file taken for a folder
        {"", "No such file"},
        {dir.Path(), "is a folder, not a file"},
        {"NETCDF:\"" + dir.Path() + "/gone.nc\":depth", ""},
        {"/vsizip/" + dir.Path() + "/gone.zip/grid.tif", ""},
        {dir.Path() + "/a:b.tif", "No such file"},  // a colon alone is no GDAL name
    };
    for (const Case& c : cases) EXPECT_EQ(FileCheck::Problem(c.path), c.want) << c.path;
}

TEST(FileCheck, AnUnknownFileIsShownByItsFirstLine) {
    ScratchDir dir;
    struct Case {
        std::string bytes;
        std::string want;
    } cases[] = {
        {"x y z\nmore", "(it starts with \"x y z\")"},
        {"line\r\n", "(it starts with \"line\")"},
        {std::string("\x89PNG\r\n", 6), "(it starts with \"\\x89PNG\")"},
        {std::string(40, 'a'), "(it starts with \"" + std::string(24, 'a') + "...\")"},
        {"", "(it is empty)"},
    };
    for (const Case& c : cases) {
        const std::string text = FileCheck::UnknownKind(dir.Write("f.unknown", c.bytes));
        EXPECT_EQ(text, "not a picture, a grid or an object file this viewer knows " + c.want) << c.bytes;
    }
}

// What is no regular file is refused before a reader sees it and again at the
// open itself (a name that became a device since it was checked): a device
// never ends, a pipe or a socket waits for a writer.  Each open returns at
// once; a regular file behind a link is read as usual.
TEST(FileCheck, OnlyRegularFilesAreOpened) {
    ScratchDir dir;
    const std::string file = dir.Write("grid.gutm", "BEGIN GUTM 1.1\n");
    const std::string zero = dir.PathOf("zero.gutm"), random = dir.PathOf("random.point"),
                      fifo = dir.PathOf("feed.tube"), socket = dir.PathOf("sock.img"), link = dir.PathOf("link.gutm");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(symlink("/dev/urandom", random.c_str()), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        std::string want;
    } cases[] = {
        {zero, "is a device, not a file"},
        {random, "is a device, not a file"},
        {"/dev/null", "is a device, not a file"},
        {fifo, "is a pipe, not a file"},
        {socket, "is a socket, not a file"},
        {dir.Path(), "is a folder, not a file"},
        {dir.PathOf("gone.gutm"), "No such file"},
        {link, ""},
        {file, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileCheck::Problem(c.path), c.want) << c.path;
        std::string problem = "unset";
        std::FILE* in = FileCheck::OpenRegular(c.path, &problem);
        if (c.want.empty()) {
            ASSERT_NE(in, nullptr) << c.path;
            char line[32] = "";
            EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
            EXPECT_STREQ(line, "BEGIN GUTM 1.1\n");
            std::fclose(in);
        } else {
            EXPECT_EQ(in, nullptr) << c.path;
            if (in) std::fclose(in);
            EXPECT_EQ(problem, c.want) << c.path;
        }
        const int fd = FileCheck::OpenRegularFd(c.path);
        EXPECT_EQ(fd >= 0, c.want.empty()) << c.path;
        if (fd >= 0) {
            // Reads block again as a file's do.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            close(fd);
        }
    }
    close(listener);
}

// Names GDAL would fetch over a network are refused, wherever the network
// part stands; its local virtual file systems are not.
TEST(FileCheck, NetworkNamesAreRefused) {
    const std::string refused = "is on a network: only local files are read";
    struct Case {
        std::string path;
        bool network;
    } cases[] = {
        {"/vsicurl/http://127.0.0.1:8080/a.tif", true},
        {"/vsicurl_streaming/http://h/a.tif", true},
        {"/vsis3/bucket/a.tif", true},
        {"/vsigs/bucket/a.tif", true},
        {"/vsiaz/c/a.tif", true},
        {"/vsiwebhdfs/h/a.tif", true},
        {"/vsistdin/", true},
        {"/vsizip//vsicurl/http://h/a.zip/a.tif", true},
        {"NETCDF:\"/vsicurl/http://h/a.nc\":z", true},
        {"http://h/a.tif", true},
        {"WMS:https://h/wms?layers=x", true},
        {"/vsizip//data/a.zip/a.tif", false},
        {"/vsigzip//data/a.asc.gz", false},
        {"/vsitar//data/a.tar/a.tif", false},
        {"/vsimem/grid.tif", false},
        {"/data/vsimaps/a.tif", false},
        {"/vsisubfile/0_100,/data/a.tif", false},
        {"/data/a.tif", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileCheck::NetworkName(c.path), c.network) << c.path;
        if (c.network) {
            EXPECT_EQ(FileCheck::Problem(c.path), refused) << c.path;
        }
    }
}

// The folders a decoder may read for a name: the file's own (and that of
// the file its link leads to), through archive prefixes and subdataset
// names; none for a name of nothing there.
TEST(FileCheck, TheFoldersOfTheFileANameReads) {
    ScratchDir dir, other;
    const std::string sub = dir.Path() + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    dir.Write("sub/a.nc", "x");
    dir.Write("sub/a.zip", "x");
    other.Write("real.tif", "x");
    ASSERT_EQ(symlink(other.PathOf("real.tif").c_str(), (sub + "/link.tif").c_str()), 0);
    using Folders = std::vector<std::string>;
    struct Case {
        std::string name;
        Folders want;
    } cases[] = {
        {sub + "/a.nc", {sub}},
        {"NETCDF:\"" + sub + "/a.nc\":depth", {sub}},
        {"HDF5:" + sub + "/a.nc://z", {sub}},
        {"/vsizip/" + sub + "/a.zip/inner/g.tif", {sub}},
        {"/vsizip//vsizip/" + sub + "/a.zip/b.zip/g.tif", {sub}},
        {sub + "/link.tif", {sub, other.Path()}},
        {sub, {sub}},
        {sub + "/gone.tif", {}},
        {"relative.tif", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileCheck::FoldersOf(c.name), c.want) << c.name;
}
