// Heights read over the holes of a GUTM grid: a hole is no terrain, so the
// height query answers there what it answers off the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodata/Gutm.h"
#include "SceneFixture.h"
#include "TestFiles.h"

namespace {

// 3 x 3 nodes 10 m apart at the origin: node (1, 1) is a hole written as
// 0, node (2, 2) one written as the hole value -10000000.
const char* const kHoled =
    "BEGIN GUTM 1.1\n"
    "COLS_ROWS 3 3\n"
    "CELLSIZE 10\n"
    "SHAPE FULLGRID\n"
    "LOCAL_ORIGIN 0 0 0\n"
    "10 20 30\n"
    "40 0 60\n"
    "70 80 -10000000\n";

// 2 x 2 nodes 1 m apart, lying over node (0, 1) of a 10 m grid: fusing
// them into it punches a hole there.
const char* const kFiner =
    "BEGIN GUTM 1.1\n"
    "COLS_ROWS 2 2\n"
    "CELLSIZE 1\n"
    "SHAPE FULLGRID\n"
    "LOCAL_ORIGIN 10 0 0\n"
    "5 5\n"
    "5 5\n";

class GutmHoles : public SceneFixture {
protected:
    int Read(Gutm& g, const std::string& name, const std::string& text) {
        g.SetFilePath(dir.Write(name, text).c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = g.Read();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        g.SetGeoRefOrigin(std::vector<double>{0, 0, 0}.data());
        return r;
    }
    std::string GetAt(Gutm& g, const char* x, const char* y) {
        std::vector<const char*> words = {"getat", x, y};
        EXPECT_EQ(TCL_OK, g.TellStrings(int(words.size()), words.data(), interp));
        return Tcl_GetStringResult(interp);
    }

    ScratchDir dir;
};

TEST_F(GutmHoles, GetatAnswersNoHeightOverAHole) {
    Gutm g;
    ASSERT_EQ(0, Read(g, "holed.gutm", kHoled));
    const char* const none = "-10000000.000000";
    struct Case { const char* what; const char* x; const char* y; const char* answer; } cases[] = {
        {"on a node", "0", "0", "10.000000"},
        {"between two nodes of terrain", "5", "0", "15.000000"},
        {"on the last column", "20", "10", "60.000000"},
        {"on a hole written as 0", "10", "10", none},
        {"in a cell with a hole", "15", "5", none},
        {"on the diagonal past the hole", "5", "15", none},
        {"near a hole written as -10000000", "18", "18", none},
        {"on the edge of a cell whose far nodes are holes", "0", "10", "40.000000"},
        {"off the grid", "-5", "0", none},
        {"past the last column", "25", "0", none},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, GetAt(g, c.x, c.y)) << c.what;
}

TEST_F(GutmHoles, AFusedHoleReadsAsNoHeightUntilRestored) {
    Gutm coarse, finer;
    ASSERT_EQ(0, Read(coarse, "coarse.gutm", kHoled));
    ASSERT_EQ(0, Read(finer, "finer.gutm", kFiner));
    ASSERT_EQ("20.000000", GetAt(coarse, "10", "0"));
    coarse.Fuse(&finer);
    EXPECT_EQ("-10000000.000000", GetAt(coarse, "10", "0"));
    EXPECT_EQ("10.000000", GetAt(coarse, "0", "0"));
    coarse.Restore();
    EXPECT_EQ("20.000000", GetAt(coarse, "10", "0"));
}

}  // namespace
