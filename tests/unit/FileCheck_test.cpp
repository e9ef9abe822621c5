// Why a file named for loading cannot be read, before any reader runs, and
// how a file no reader knows begins; GDAL's own names are left to GDAL.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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
