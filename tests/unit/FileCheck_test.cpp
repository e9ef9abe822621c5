// Why a file named for loading cannot be read, before any reader runs, and
// how a file no reader knows begins; GDAL's own names are left to GDAL.
#include <gtest/gtest.h>

#include <string>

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
