// The GUTM scene object: files and their messages, bounds, commands,
// information lines, fusing through the scene.
#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geodata/Gutm.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "SceneFixture.h"
#include "TestFiles.h"

namespace {

// Loads small terrain grids from text written to a scratch directory and checks what the grid
// object then answers: bounds, heights, messages and Tcl replies. Some tests drive a Gutm standing
// alone, through Read and then Say. Others load through the scene, which then holds the object
// until TearDown purges it. Each Read replaces the captured out and err, and Result shows the
// interpreter's latest answer, so both are checked before the next call. HighResFlag is shared by
// the whole class and is therefore reset around each test.
const char* const kSmall =
    "BEGIN GUTM 1.1\n"
    "COLS_ROWS 3 2\n"
    "CELLSIZE 10\n"
    "SHAPE FULLGRID\n"
    "LOCAL_ORIGIN 1000 2000 -50\n"
    "1 2 3\n"
    "4 5 6\n";

class GutmFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Gutm::HighResFlag = false;
    }
    // The objects go while the scene still exists, so this loop must run before the base TearDown.
    // The head is fetched again after each purge because the old pointer may be gone; the loop
    // ends only if a purge really takes the marked head off the list.
    void TearDown() override {
        for (Object* o = First(); o; o = First()) {
            o->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        SceneFixture::TearDown();
        Gutm::HighResFlag = false;
    }
    Object* First() { return scene->Head() ? scene->Head()->object : nullptr; }
    std::string Write(const std::string& name, const std::string& text) { return dir.Write(name, text); }
    // Reads a file into g, capturing both streams.
    int Read(Gutm& g, const std::string& name, const std::string& text) {
        g.SetFilePath(Write(name, text).c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int r = g.Read();
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    // The words are passed as bare pointers, so they need to live only as long as the call; the
    // answer is left in the interpreter for Result.
    int Say(Object* o, std::vector<const char*> words) {
        return o->TellStrings(int(words.size()), words.data(), interp);
    }
    std::string Result() { return Tcl_GetStringResult(interp); }

    ScratchDir dir;
    std::string out, err;
};

}  // namespace

TEST_F(GutmFixture, FullGridLoadsWithBoundsAndProgressLines) {
    Gutm g;
    ASSERT_EQ(0, Read(g, "small.gutm", kSmall));
    double b[6];
    g.GetLocalBounds(b);
    // The larger bound of each pair comes first. The first pair spans the rows, 2 x 10 = 20, the
    // second the columns, 3 x 10 = 30, and the last holds the highest and lowest height, 6 and 1.
    const double expect[6] = {20, 0, 30, 0, 6, 1};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(expect[i], b[i]) << i;
    double geo[3];
    g.GetGeoRef(geo);
    EXPECT_DOUBLE_EQ(1000, geo[0]);
    EXPECT_DOUBLE_EQ(-50, geo[2]);
    EXPECT_EQ(3, g.Grid().cols) << out << "\n---\n" << err;
    EXPECT_EQ(2, g.Grid().rows);
    EXPECT_FLOAT_EQ(6, g.Grid().Height(1, 2));
    // The text is compared whole, so a changed space or an extra line fails here. The bottom it
    // reports is the lowest height, 1, the same as the last bound.
    EXPECT_EQ("Loading small.gutm ... \n\nDone loading.\nBottom  :1\nCalculating normals...Done.\n", out);
    EXPECT_EQ("", err);
    // The object is named after its file, with the dot turned into an underscore.
    EXPECT_STREQ("small_gutm", g.GetName());
}

// The lowest height here is -4, yet the bottom stays 0: negative heights do not pull it down. The
// upper bound is still the true highest value, -1, so it ends up below the lower one.
TEST_F(GutmFixture, AllHeightsNegativeKeepTheBottomAtZero) {
    Gutm g;
    ASSERT_EQ(0, Read(g, "neg.gutm",
                      "BEGIN GUTM 1.0\nCOLS_ROWS 2 2\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n-1 -2 -3 -4\n"));
    double b[6];
    g.GetLocalBounds(b);
    EXPECT_DOUBLE_EQ(-1, b[4]);
    EXPECT_DOUBLE_EQ(0, b[5]);
    EXPECT_NE(std::string::npos, out.find("Bottom  :0\n"));
}

// Without a SHAPE line a row starts with its column range. In "2 4 5.0 6.0" the values fill
// columns 2 and 3, the end column 4 is exclusive, and the nodes outside the range stay 0.
TEST_F(GutmFixture, PartialIsTheDefaultShape) {
    Gutm g;
    ASSERT_EQ(0, Read(g, "p.gutm", "BEGIN GUTM 1.1\nCOLS_ROWS 6 1\nCELLSIZE 1\nLOCAL_ORIGIN 0 0 0\n2 4 5.0 6.0\n"));
    const float expect[6] = {0, 0, 5, 6, 0, 0};
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(expect[c], g.Grid().Height(0, c));
    EXPECT_EQ(2, g.Grid().rowFirst[0]);
    EXPECT_EQ(4, g.Grid().rowEnd[0]);
}

// Several texts have more than one fault, so they also fix the order of the checks. The short
// FULLGRID block and the bad column range both lack a CELLSIZE but are reported for their nodes:
// the cell size is judged only after the node data has been read.
TEST_F(GutmFixture, EveryLoadMessage) {
    struct Case {
        const char* text;
        int result;
        const char* stream;  // "err" or "out"
        const char* message;
    } cases[] = {
        {"COLS_ROWS 3 2\n", 1, "err", "Unexpected end of file looking for BEGIN in bad.gutm!"},
        {"BEGIN GUTM 1.2\n", 1, "err", "Incorrect version or revision! Expecting 1.1 in bad.gutm!"},
        {"BEGIN DEM 1.0\n", 1, "err", "Incorrect file type! Expecting GUTM in bad.gutm!"},
        {"BEGIN\n", 1, "err", "Missing file type and/or version after BEGIN in bad.gutm!"},
        {"BEGIN GUTM 1.1\nPROJECT UTM\n", 1, "err",
         "Wrong format for PROJECT line.  Should be\nPROJECT <projection> <conversion-method> <args...>\n"},
        {"BEGIN GUTM 1.1\nFULLGRID\n", 1, "out", "Invalid keywordFULLGRID\n"},
        {"BEGIN GUTM 1.1\nSHAPE ROUND\n", 1, "err", "Unknown SHAPE ROUND in bad.gutm; should be FULLGRID or PARTIAL\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 0 3\nLOCAL_ORIGIN 0 0 0\n", 1, "err",
         "Bad grid size 0 x 3 in bad.gutm; COLS_ROWS needs two positive counts\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 4 -2\nLOCAL_ORIGIN 0 0 0\n", 1, "err",
         "Bad grid size 4 x -2 in bad.gutm; COLS_ROWS needs two positive counts\n"},
        {"BEGIN GUTM 1.1\nLOCAL_ORIGIN 0 0 0\n1 2 3\n", 1, "err",
         "Bad grid size 0 x 0 in bad.gutm; COLS_ROWS needs two positive counts\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 1 1\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1\n", 1, "err",
         "Bad CELLSIZE 0 in bad.gutm; it must be a positive number of metres\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 1 1\nCELLSIZE -5\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1\n", 1, "err",
         "Bad CELLSIZE -5 in bad.gutm; it must be a positive number of metres\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 100000 100000\nLOCAL_ORIGIN 0 0 0\n", 1, "err",
         "Can't allocate Normals array! Buy more ram!\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 2 1\nLOCAL_ORIGIN 0 0 0\n0 3 1 2 3\n", 1, "err",
         "Bad column range 0 3 in row 0 of bad.gutm (the grid has 2 columns)\n"},
        {"BEGIN GUTM 1.1\nCOLS_ROWS 2 2\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2\n", 1, "err",
         "The node data of bad.gutm end after 2 values, before the grid of 2 x 2 nodes is full\n"},
        {"BEGIN GUTM 1.1\nWIDTH 3\n", 1, "err", "Invalid keyword WIDTH in bad.gutm!"},
        {"BEGIN GUTM 1.1\nLOCAL_ORIGIN 0 0 0 IN NOWHERE\n", 1, "err", "Cannot find projection NOWHERE\n"},
    };
    for (const Case& c : cases) {
        Gutm g;
        EXPECT_EQ(c.result, Read(g, "bad.gutm", c.text)) << c.text;
        // The invalid keyword without a value is reported on stdout, the other failures on stderr.
        // Wrapping c.stream in a string compares its text and not its address.
        const std::string& stream = std::string(c.stream) == "err" ? err : out;
        // A search and not a comparison, because the streams can also hold progress lines.
        EXPECT_NE(std::string::npos, stream.find(c.message)) << c.text << "\n--- got:\n" << stream;
    }
}

TEST_F(GutmFixture, GetatAnswersHeightsAndUsage) {
    Gutm g;
    ASSERT_EQ(0, Read(g, "small.gutm", kSmall));
    // Standing alone at its GeoRef: position (1000, 2000, -50).
    double geo[3] = {0, 0, 0};
    g.GetGeoRef(geo);
    // The temporary vector lives to the end of this statement, which covers the call that reads
    // its pointer. With the origin at zero, getat takes coordinates in the file's own system.
    g.SetGeoRefOrigin(std::vector<double>{0, 0, 0}.data());
    // Here x runs along the columns and y along the rows. For x = 1005, y = 2000 the point lies
    // half way between heights 1 and 2, so the answer is 1.5 - 50 = -48.5.
    struct Case { const char* x; const char* y; const char* answer; } cases[] = {
        {"1010", "2010", "-45.000000"},      // node (1, 1): 5 - 50
        {"1020", "2010", "-44.000000"},      // the last column
        {"1005", "2000", "-48.500000"},      // between two nodes of row 0
        {"1031", "2000", "-10000000.000000"},  // outside
        {"999", "2000", "-10000000.000000"},
    };
    for (const Case& c : cases) {
        // A point off the grid is no error: the command succeeds and answers the large negative
        // number instead.
        ASSERT_EQ(TCL_OK, Say(&g, {"getat", c.x, c.y}));
        EXPECT_EQ(c.answer, Result()) << c.x << " " << c.y;
    }
    EXPECT_EQ(TCL_ERROR, Say(&g, {"getat", "1010"}));
    EXPECT_EQ("usage: getat <x> <y>", Result());
    // Words that are not numbers get the same usage line as a missing argument.
    EXPECT_EQ(TCL_ERROR, Say(&g, {"getat", "east", "north"}));
    EXPECT_EQ("usage: getat <x> <y>", Result());
}

// A number sets the window and also turns the shared flag on, while "on" and "off" touch only the
// flag.
TEST_F(GutmFixture, HighresSwitchesEveryGrid) {
    Gutm g;
    EXPECT_EQ(TCL_OK, Say(&g, {"highres", "50"}));
    EXPECT_EQ(50, g.Grid().highResWindow);
    EXPECT_TRUE(Gutm::HighResFlag);
    EXPECT_EQ(TCL_OK, Say(&g, {"highres", "off"}));
    EXPECT_FALSE(Gutm::HighResFlag);
    EXPECT_EQ(TCL_OK, Say(&g, {"highres", "on"}));
    EXPECT_TRUE(Gutm::HighResFlag);
    EXPECT_EQ(TCL_ERROR, Say(&g, {"highres", "lots"}));
    // The refused word left the window of 50 from the first command in place.
    EXPECT_EQ(50, g.Grid().highResWindow);
}

TEST_F(GutmFixture, ListsItsCommandsBeforeTheObjectOnes) {
    Gutm g;
    // Clears what earlier commands left behind, so that the comparison sees the list alone.
    Tcl_ResetResult(interp);
    g.ListCommands(interp);
    // The order counts as well as the names: the grid's four commands lead, and a new command has
    // to be added to this string.
    EXPECT_EQ("fuse restore highres getat hide show info reload delete wireframe list", Result());
}

// Node places are computed from the shown cell size: it keeps every digit
// the grid holds (9.99 for 9.99368 would move the 1000th node by 3.7 m).
TEST_F(GutmFixture, ExplainGivesTheCellSizeInFull) {
    // At least two decimals are shown, and more only where the value needs them: 0.5 becomes 0.50,
    // but 28.125 keeps its three.
    const struct {
        const char* cell;
        const char* shown;
    } cases[] = {{"10", "10.00"}, {"9.99368", "9.99368"}, {"0.5", "0.50"}, {"28.125", "28.125"}};
    for (const auto& c : cases) {
        std::string text = kSmall;
        // 11 is the length of "CELLSIZE 10", so the line break after it survives the replacement.
        text.replace(text.find("CELLSIZE 10"), 11, std::string("CELLSIZE ") + c.cell);
        Object* o = scene->LoadObject(Write("cell.gutm", text).c_str(), interp, nullptr);
        ASSERT_NE(nullptr, o) << c.cell;
        // Emptied for each case, so that text from the previous one cannot satisfy the search. It
        // also makes sure the variable exists: Tcl_GetVar gives null for an unset one, which must
        // not reach a std::string.
        Tcl_Eval(interp, "set ::info {}");
        ASSERT_EQ(TCL_OK, Say(o, {"info"}));
        const std::string info = Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
        EXPECT_NE(std::string::npos, info.find(std::string("Resolution: ") + c.shown + " m\n")) << info;
    }
}

TEST_F(GutmFixture, ExplainInsertsGridLinesAfterTheGeoRef) {
    Object* o = scene->LoadObject(Write("small.gutm", kSmall).c_str(), interp, nullptr);
    // The cast fails unless the scene picked the grid class for this file.
    ASSERT_NE(nullptr, dynamic_cast<Gutm*>(o));
    Tcl_Eval(interp, "set ::info {}");
    ASSERT_EQ(TCL_OK, Say(o, {"info"}));
    std::string info = Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
    // The search spans neighbouring lines, so it checks their order too. The area shows as 0.00
    // because 20 m x 30 m is only 0.0006 square kilometres.
    EXPECT_NE(std::string::npos,
              info.find("GeoRef:\t1000.000000, 2000.000000, -50.000000\nRow x Col:  2 x 3\nResolution: 10.00 m\n"
                        "Area:\t0.00 sq.km\nTexture:"))
        << info;
    EXPECT_EQ(0u, info.find("Type:\tGutm\n"));
}

TEST_F(GutmFixture, FuseThroughTheSceneAndRestore) {
    // A coarse 100 m grid, and a fine 10 m grid lying over its cells (1..2, 1..2).
    std::string coarse = "BEGIN GUTM 1.1\nCOLS_ROWS 5 5\nCELLSIZE 100\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n";
    for (int i = 0; i < 25; ++i) coarse += "50 ";
    std::string fine = "BEGIN GUTM 1.1\nCOLS_ROWS 11 11\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 100 100 0\n";
    for (int i = 0; i < 121; ++i) fine += "7 ";
    // The captures cover both loads and the fuse, so fuseLog holds the stderr text of all three.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Gutm* big = dynamic_cast<Gutm*>(scene->LoadObject(Write("coarse.gutm", coarse).c_str(), interp, nullptr));
    Gutm* small = dynamic_cast<Gutm*>(scene->LoadObject(Write("fine.gutm", fine).c_str(), interp, nullptr));
    ASSERT_TRUE(big && small);
    // The command goes to the fine grid, but it is the coarse grid that gets changed.
    Say(small, {"fuse"});
    testing::internal::GetCapturedStdout();
    std::string fuseLog = testing::internal::GetCapturedStderr();
    int holes = 0;
    for (float h : big->Grid().heights) holes += h < 0;
    // The fine grid spans 100 to 200 m both ways, 10 steps of 10 m. The coarse nodes at 100 and
    // 200 lie exactly on its edges and count as covered, which makes 2 x 2 = 4 holes.
    EXPECT_EQ(4, holes);
    // A hole is the height with its sign turned, so the value is kept and restore can bring it
    // back.
    EXPECT_FLOAT_EQ(-50, big->Grid().Height(2, 1));
    for (float h : small->Grid().heights) EXPECT_FLOAT_EQ(7, h);
    EXPECT_NE(std::string::npos, fuseLog.find("coarse.gutm")) << fuseLog;
    EXPECT_EQ(TCL_OK, Say(big, {"restore"}));
    for (float h : big->Grid().heights) EXPECT_FLOAT_EQ(50, h);
    // A second restore finds no holes and must leave the heights alone; flipping signs blindly
    // would give -50 again.
    EXPECT_EQ(TCL_OK, Say(big, {"restore"}));
    for (float h : big->Grid().heights) EXPECT_FLOAT_EQ(50, h);
}

// A 2 x 2 source on regular coordinates from (100, 200), one degree apart,
// through the identity projection: the output nodes a quarter degree apart
// blend the four values by hand.
TEST_F(GutmFixture, ConversionGridFillsTheGridByBilinearBlending) {
    const char* section =
        "BEGIN CONVERSION_GRID 1.0\nCOLS_ROWS 2 2\nCELLSIZE 1 1\nGRID_ORIGIN 100 200\nEND_HEADER\n0 1\n2 3\nEND\n";
    Gutm g;
    ASSERT_EQ(0, Read(g, "conv.gutm", std::string("BEGIN GUTM 1.1\nCELLSIZE 0.25\nPROJECT IDENTITY BILINEAR\n") + section))
        << out << err;
    const GutmGrid& grid = g.Grid();
    // No COLS_ROWS is given for the output. The source nodes span one degree, and 1 / 0.25 gives 4
    // nodes a side, at 0, 0.25, 0.5 and 0.75; the far edge at 1 gets none.
    ASSERT_EQ(4, grid.cols);
    ASSERT_EQ(4, grid.rows);
    // zOffset = 1 - lowest value (0).
    struct Node { int r, c; float h; } nodes[] = {
        {0, 0, 1.0f},                  // the first source value
        {0, 2, 1.5f},                  // half way to 1
        {2, 0, 2.0f},                  // half way to 2
        {2, 1, 2.25f},                 // 0.5 x (0.75 x 0 + 0.25 x 1) + 0.5 x (0.75 x 2 + 0.25 x 3) + 1
        {3, 3, 3.25f},                 // 0.25 x 0.75 + 0.75 x (0.25 x 2 + 0.75 x 3) + 1
    };
    for (const Node& n : nodes) EXPECT_FLOAT_EQ(n.h, grid.Height(n.r, n.c)) << n.r << "," << n.c;
    double geo[3], b[6];
    g.GetGeoRef(geo);
    EXPECT_DOUBLE_EQ(100, geo[0]);
    EXPECT_DOUBLE_EQ(200, geo[1]);
    // The GeoRef carries the offset with its sign turned, so node height plus GeoRef gives the
    // source value again: 1 + -1 = 0 at the first node.
    EXPECT_DOUBLE_EQ(-1, geo[2]);
    g.GetLocalBounds(b);
    EXPECT_DOUBLE_EQ(1, b[0]);  // 4 rows of 0.25
    EXPECT_DOUBLE_EQ(1, b[2]);
    // The bound follows the source values, not the nodes made from them, the highest of which
    // checked here is 3.25.
    EXPECT_DOUBLE_EQ(4, b[4]);  // highest value 3 + 1
    EXPECT_DOUBLE_EQ(1, b[5]);
    EXPECT_NE(std::string::npos, err.find("Converting to GUTM...\n"));
    EXPECT_NE(std::string::npos, out.find("Bottom  :1\n"));

    // A CENTER point gives the height offset instead.
    Gutm c;
    ASSERT_EQ(0, Read(c, "conv2.gutm",
                      std::string("BEGIN GUTM 1.1\nCELLSIZE 0.25\nPROJECT IDENTITY CENTER 100 200 5 BILINEAR\n") + section))
        << out << err;
    // The same node as before with the offset 1 exchanged for the given 5: 2.25 - 1 + 5 = 6.25.
    EXPECT_FLOAT_EQ(2.25f - 1.0f + 5.0f, c.Grid().Height(2, 1));
    c.GetGeoRef(geo);
    EXPECT_DOUBLE_EQ(-5, geo[2]);
}

// The first two texts have no CONVERSION_GRID section, so an unknown method or projection is
// refused before the section is missed. The third has good names and fails on its section's
// header.
TEST_F(GutmFixture, ConversionFailures) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"BEGIN GUTM 1.1\nCELLSIZE 1\nPROJECT IDENTITY NEAREST\n", "Cannot find conversion method NEAREST\n"},
        {"BEGIN GUTM 1.1\nCELLSIZE 1\nPROJECT NOWHERE BILINEAR\n", "Cannot find projection NOWHERE\n"},
        {"BEGIN GUTM 1.1\nCELLSIZE 1\nPROJECT IDENTITY BILINEAR\nBEGIN CONVERSION_GRID 1.0\nCOLS_ROWS 2 2\n"
         "CELLSIZE 1 1\nEND_HEADER\n0 1\n2 3\nEND\n",
         "Missing GRID_ORIGIN data."},
    };
    for (const Case& c : cases) {
        Gutm g;
        EXPECT_EQ(1, Read(g, "bad.gutm", c.text)) << c.text;
        EXPECT_NE(std::string::npos, err.find(c.message)) << c.text << "\n--- got:\n" << err;
    }
}

// The heights rise 10 m for each 10 m column, so the normal at the middle node leans back against
// the rise. Scale 0 flattens the grid and the normal points straight up, at the full 32767.
// Returning to 1 must give the first value again, which needs the stored heights to be unscaled.
TEST_F(GutmFixture, VerticalScaleRecomputesTheNormals) {
    Gutm g;
    ASSERT_EQ(0, Read(g, "slope.gutm",
                      "BEGIN GUTM 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n"
                      "10 20 30\n10 20 30\n10 20 30\n"));
    const int16_t before = g.Grid().Normal(1, 1)[0];
    EXPECT_LT(before, 0);
    g.SetVerticalScale(0.0f);
    EXPECT_EQ(0, g.Grid().Normal(1, 1)[0]);
    EXPECT_EQ(32767, g.Grid().Normal(1, 1)[2]);
    g.SetVerticalScale(1.0f);
    EXPECT_EQ(before, g.Grid().Normal(1, 1)[0]);
}

// A large node block is checked against what the file holds before the
// arrays are allocated: three values cannot fill 16384 x 16384 nodes.
TEST_F(GutmFixture, LargeBlockCheckedAgainstTheFileFirst) {
    // The least count depends on the shape. FULLGRID needs a number for each node, 16384 x 16384 =
    // 268435456; PARTIAL needs at least the two range numbers of each row, 2 x 16384 = 32768.
    struct Case { const char* shape; const char* message; } cases[] = {
        {"FULLGRID", "big.gutm: a grid of 16384 x 16384 nodes needs at least 268435456 numbers, but only 5 bytes"},
        {"PARTIAL", "big.gutm: a grid of 16384 x 16384 nodes needs at least 32768 numbers, but only 5 bytes"},
    };
    for (const Case& c : cases) {
        Gutm g;
        // The text ends without a line break, so exactly the 5 bytes of "1 2 3" remain after the
        // header.
        EXPECT_EQ(1, Read(g, "big.gutm", std::string("BEGIN GUTM 1.1\nCOLS_ROWS 16384 16384\nCELLSIZE 1\nSHAPE ") +
                                             c.shape + "\nLOCAL_ORIGIN 0 0 0\n1 2 3"));
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        // Empty arrays show that the refusal came before anything was allocated.
        EXPECT_TRUE(g.Grid().heights.empty());
        EXPECT_TRUE(g.Grid().rowFirst.empty());
    }
}
