// A file's extension comes from its own name: a dot in a folder's name is
// no extension (the loader's refusal of such a name is in Scene3D_test).
#include <gtest/gtest.h>

#include <string>

#include "core/FileExtension.h"

TEST(FileExtension, TakenFromTheFileNameOnly) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"survey.d/noext", ""},
        {"/data/survey.d/grid.tif", "tif"},
        {"grid.tar.gz", "gz"},
        {"./noext", ""},
        {"../noext", ""},
        {"maps/.hidden", ""},
        {".hidden", ""},
        {"trailing.", ""},
        {"a.b/c.d/e.tfw", "tfw"},
        {"plain", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.extension, FileExtension::Of(c.path)) << c.path;
    EXPECT_EQ(nullptr, FileExtension::DotIn(nullptr));
    const char* path = "survey.d/x.gutm";
    EXPECT_EQ(path + 10, FileExtension::DotIn(path));
}

