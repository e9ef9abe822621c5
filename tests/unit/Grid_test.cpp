// Grid descriptions and the tile they draw, texel for texel; the tile is
// drawn on the CPU, so no OpenGL context is needed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/Messages.h"
#include "textures/Grid.h"

namespace {

// Passes text through a real file, as Load reads from a path, and returns Load's status: 0 when
// the description was accepted. Whatever Load wrote to stderr is left in err, so a test can match
// the message or show it when a load fails unexpectedly.
int LoadText(Grid& grid, const std::string& text, std::string& err) {
    std::string path = TempPath("case.grid");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path) << text;
    grid.SetFilePath(path.c_str());
    testing::internal::CaptureStderr();
    int status = grid.Load();
    err = testing::internal::GetCapturedStderr();
    return status;
}

// The tile as rows of letters, top row first: '.' background, 'M' main grid,
// 'a', 'b' the first and second subgrid (told apart by their red).
std::string Picture(const Grid& grid) {
    std::string out;
    const uint8_t* t = grid.GetTexels();
    // Texel row 0 is the bottom of the tile, so the rows are walked downwards to put the top one
    // first.
    for (int y = grid.GetImageHeight() - 1; y >= 0; --y) {
        for (int x = 0; x < grid.GetImageWidth(); ++x) {
            const uint8_t* p = t + (y * grid.GetImageWidth() + x) * 4;
            // Colour fractions become bytes by cutting off: 0.3 x 255 = 76.5 gives 76 and 0.5 x
            // 255 = 127.5 gives 127. Only red is looked at, so a test's colours must differ there,
            // and an unexpected red shows as '?'.
            out += p[0] == 0 ? '.' : p[0] == 76 ? 'M' : p[0] == 255 ? 'a' : p[0] == 127 ? 'b' : '?';
        }
        out += '\n';
    }
    return out;
}

// The rows (or columns) of a large tile that hold colour red, as ranges.
std::string Rows(const Grid& grid, int red, bool columns) {
    std::string out;
    int n = columns ? grid.GetImageWidth() : grid.GetImageHeight();
    int start = -1;
    // Runs one step past the last texel, where on stays false, so that a range touching the far
    // edge is still closed and written, such as 507-511 on a tile of 512.
    for (int i = 0; i <= n; ++i) {
        bool on = false;
        if (i < n) {
            // Samples along one line at 200, so the tile must be larger than that and 200 must not
            // fall within a band running along the line. With four divisions of 512 it lies
            // between the bands at 126-130 and 254-258.
            int x = columns ? i : 200, y = columns ? 200 : i;
            on = grid.GetTexels()[(y * grid.GetImageWidth() + x) * 4] == red;
        }
        if (on && start < 0) start = i;
        if (!on && start >= 0) {
            out += std::to_string(start) + "-" + std::to_string(i - 1) + " ";
            start = -1;
        }
    }
    return out;
}

}  // namespace

TEST(Grid, DefaultTileIsItsBorder) {
    Grid grid;
    EXPECT_EQ(grid.GetKind(), TEXTURE_GRID);
    EXPECT_EQ(grid.GetSubgridCount(), 0);
    EXPECT_EQ(grid.GetMainGrid().lineWidth, 10);
    grid.Render(512, 512);
    ASSERT_NE(grid.GetTexels(), nullptr);
    // The border's width of 10 is split over opposite edges, five texels at each: 0-4 and 507-511.
    EXPECT_EQ(Rows(grid, 76, false), "0-4 507-511 ");
    EXPECT_EQ(Rows(grid, 76, true), "0-4 507-511 ");
    const uint8_t* inside = grid.GetTexels() + (256 * 512 + 256) * 4;
    EXPECT_EQ(inside[0], 0);  // the background's red
    const uint8_t* border = grid.GetTexels();
    // The corner texel gives the whole border colour: 0.3, 0.3, 0.9 and 0.7 times 255, cut to
    // whole numbers.
    EXPECT_EQ(std::vector<int>(border, border + 4), (std::vector<int>{76, 76, 229, 178}));
}

// hdivs 4, vdivs 4, width 5 on 512: bands at k x 128 - 2.
TEST(Grid, SubgridBandsOnALargeTile) {
    Grid grid;
    std::string err;
    ASSERT_EQ(LoadText(grid, "BEGIN GRID 1.0\nMAINGRID LINEWIDTH 7 COLOR 0.3 0.3 0.9 0.7\n"
                             "SUBGRID HDIVS 4 VDIVS 4 LINEWIDTH 5 COLOR 1 1 1 1\n", err),
              0)
        << err;
    grid.Render(512, 512);
    // Four divisions give three bands, around 128, 256 and 384; the tile's own edges show only the
    // border.
    EXPECT_EQ(Rows(grid, 255, false), "126-130 254-258 382-386 ");
    EXPECT_EQ(Rows(grid, 255, true), "126-130 254-258 382-386 ");
    // A width of 7: four texels at the bottom and left, three at the top and right.
    EXPECT_EQ(Rows(grid, 76, false), "0-3 509-511 ");
    EXPECT_EQ(Rows(grid, 76, true), "0-3 509-511 ");
}

// A small tile compared texel for texel: the first subgrid lies on top of
// the second, the border on top of both, bands cut at the edges.
TEST(Grid, SmallTileExactTexels) {
    Grid grid;
    std::string err;
    // Keywords are in lower case here and in upper case elsewhere, and both must load. The third
    // subgrid has one division each way, hence no inner boundary: were its width of 4 drawn at the
    // edges, it would show at column 10, just inside the right border.
    ASSERT_EQ(LoadText(grid, "begin grid 1.0\nimage width 12 height 8 color 0 0 0 1\n"
                             "maingrid linewidth 3 color 0.3 0.3 0.9 1\n"
                             "subgrid hdivs 3 vdivs 2 linewidth 1 color 1 0 0 1\n"
                             "subgrid hdivs 2 vdivs 1 linewidth 3 color 0.5 0 0 1\n"
                             "subgrid hdivs 1 vdivs 1 linewidth 4 color 0.5 0 0 1\n",
                       err),
              0)
        << err;
    grid.Render(grid.GetImageWidth(), grid.GetImageHeight());
    // Columns 4 and 8 are the first subgrid's (12 / 3), as is row 4 counted from the bottom (8 /
    // 2). The second subgrid's band is centred on column 6 and covers 5 to 7. The border of 3
    // takes two texels at the left and bottom, one at the right and top.
    EXPECT_EQ(Picture(grid),
              "MMMMMMMMMMMM\n"
              "MM..abbba..M\n"
              "MM..abbba..M\n"
              "MMaaaaaaaaaM\n"
              "MM..abbba..M\n"
              "MM..abbba..M\n"
              "MMMMMMMMMMMM\n"
              "MMMMMMMMMMMM\n");
}

TEST(Grid, DescriptionsAsATable) {
    struct Case {
        const char* name;
        const char* text;
        int status;
        // Text that must occur somewhere in stderr, or null when no message is checked.
        const char* message;
    };
    const Case cases[] = {
        {"colour before any grid is the background", "BEGIN GRID 1.0\nCOLOR 1 0 0 1\n", 0, nullptr},
        {"an eleventh subgrid",
         "BEGIN GRID 1.0\nSUBGRID\nSUBGRID\nSUBGRID\nSUBGRID\nSUBGRID\nSUBGRID\nSUBGRID\nSUBGRID\nSUBGRID\n"
         "SUBGRID\nSUBGRID\n",
         1, "maximum of 10 subgrids can be specified!"},
        {"linewidth before a grid", "BEGIN GRID 1.0\nLINEWIDTH 3\n", 1,
         "linewidth and color only specified for a grid!"},
        {"width in the main grid", "BEGIN GRID 1.0\nMAINGRID WIDTH 64\n", 1,
         "width and height only specified for image!"},
        {"hsize in the image", "BEGIN GRID 1.0\nHSIZE 50\n", 1, "hsize and vsize only specified for main grid!"},
        {"hdivs in the main grid", "BEGIN GRID 1.0\nMAINGRID HDIVS 4\n", 1,
         "hdivs and vdivs only specified for a subgrid!"},
        {"an invalid field", "BEGIN GRID 1.0\nSUBGRID HDIVS 2 FOO\n", 1, "Invalid field FOO in grid description file!"},
        {"no divisions", "BEGIN GRID 1.0\nSUBGRID VDIVS 0\n", 1, "hdivs and vdivs must lie between 1 and 1024!"},
        {"a million divisions", "BEGIN GRID 1.0\nSUBGRID HDIVS 1000000\n", 1,
         "hdivs and vdivs must lie between 1 and 1024!"},
        {"a negative line width", "BEGIN GRID 1.0\nMAINGRID LINEWIDTH -2\n", 1,
         "linewidth -2 must lie between 0 and 4096 texels!"},
        {"a huge tile", "BEGIN GRID 1.0\nWIDTH 70000\n", 1, "width 70000 must lie between 1 and 4096 texels!"},
        {"a zero vsize", "BEGIN GRID 1.0\nMAINGRID VSIZE 0\n", 1,
         "vsize 0 must lie between 1 and 1e+09 world units!"},
        {"another type", "BEGIN LATTICE 1.0\n", 1, "Incorrect file type! Expecting GRID"},
        // Files a reader could not use, which once loaded silently as the
        // default grid: numbers on the section's line, a colour of five
        // numbers, a misspelt first word, a line of too many fields.
        {"numbers after a section keyword", "BEGIN GRID 1.0\nIMAGE 128 128 0.9 0.9 0.8\n", 1,
         "Invalid field 128 in grid description file: a number where a keyword belongs (IMAGE takes no more)!\n"},
        {"a colour of five numbers", "BEGIN GRID 1.0\nCOLOR 1 1 1 1 0.5\n", 1,
         "Invalid field 0.5 in grid description file: a number where a keyword belongs (COLOR takes no more)!\n"},
        {"a number opening a line", "BEGIN GRID 1.0\n2000 2000\n", 1,
         "Invalid field 2000 in grid description file: a number where a keyword belongs!\n"},
        {"a misspelt first word", "BEGIN GRID 1.0\nMAINGRIDS\nHSIZE 50\n", 1,
         "Invalid field MAINGRIDS in grid description file!\n"},
        {"a line of too many fields", "BEGIN GRID 1.0\nIMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE "
                                      "IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE IMAGE\n",
         1, "Invalid line in grid description file!\n"},
    };
    // A new Grid for each case keeps settings of one description from reaching the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        std::string err;
        EXPECT_EQ(LoadText(grid, c.text, err), c.status);
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
    // Loads the first case again by its index, so that entry must stay at the head of the table.
    // Its COLOR stands before any grid section and must set the background, while the width keeps
    // its default of 512.
    Grid grid;
    std::string err;
    ASSERT_EQ(LoadText(grid, cases[0].text, err), 0);
    EXPECT_EQ(grid.GetBackground()[0], 255);
    EXPECT_EQ(grid.GetImageWidth(), 512);
}

// A refused description reaches the asker through the message log as a
// refusal, which the window shows as "Load failed: ...".
TEST(Grid, StrayNumberIsReportedAsARefusal) {
    // The scope must be open while the load runs for Take to return the message logged under it.
    Messages::Scope scope("bad.grid");
    Grid grid;
    std::string err;
    EXPECT_EQ(LoadText(grid, "BEGIN GRID 1.0\nMAINGRID 2000 2000 4 0.1 0.1 0.5\n", err), 1);
    std::vector<Messages::Message> taken = scope.Take();
    // Six stray numbers follow MAINGRID, yet one message is expected, naming the first: reading
    // stops there.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, Messages::Kind::Refusal);
    EXPECT_NE(taken[0].text.find("Invalid field 2000"), std::string::npos) << taken[0].text;
}

TEST(Grid, SaveLoadAndPrint) {
    Grid grid;
    std::string err;
    ASSERT_EQ(LoadText(grid, "BEGIN GRID 1.0\nIMAGE WIDTH 64 HEIGHT 32 COLOR 0 0 0 0.5\n"
                             "MAINGRID HSIZE 250 VSIZE 125 LINEWIDTH 2 COLOR 1 1 0 1\n"
                             "SUBGRID HDIVS 5 VDIVS 3 LINEWIDTH 1 COLOR 0 1 0 1\n",
                       err),
              0)
        << err;
    std::string path = TempPath("saved.grid");
    ASSERT_EQ(grid.Save(path.c_str()), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Colours are written with two decimals, which is enough for this round trip: the alpha of 0.5
    // is saved as 0.50 and comes back as 127 in the printout below.
    EXPECT_EQ(text.str(),
              "begin grid 1.0\n\nimage\nwidth 64\nheight 32\ncolor  0.00  0.00  0.00  0.50\n"
              "\nmaingrid\nhsize 250.000000\nvsize 125.000000\nlinewidth 2\ncolor  1.00  1.00  0.00  1.00\n"
              "\nsubgrid\nhdivs 5\nvdivs 3\nlinewidth 1\ncolor  0.00  1.00  0.00  1.00\n");
    Grid back;
    // Loads the saved file directly, because LoadText would write a file of its own.
    back.SetFilePath(path.c_str());
    ASSERT_EQ(back.Load(), 0);
    EXPECT_EQ(back.GetWorldWidth(), 250);
    ASSERT_EQ(back.GetSubgridCount(), 1);
    EXPECT_EQ(back.GetSubgrid(0)->vdivs, 3);
    back.Render(back.GetImageWidth(), back.GetImageHeight());
    grid.Render(grid.GetImageWidth(), grid.GetImageHeight());
    // Both tiles were drawn at the size given in the file, so all 64 x 32 texels of four bytes can
    // be compared.
    EXPECT_EQ(std::vector<uint8_t>(back.GetTexels(), back.GetTexels() + 64 * 32 * 4),
              std::vector<uint8_t>(grid.GetTexels(), grid.GetTexels() + 64 * 32 * 4));

    testing::internal::CaptureStdout();
    back.Print();
    // Dimensions and size are printed vertical first ([32, 64] for width 64 and height 32), but
    // divisions horizontal first ([5, 3]). The texture dimensions are still 0 although Render has
    // run.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Grid Texture\nimage dimensions: [32, 64] texture dimensions: [0, 0] size: [125, 250] "
              "background color: [0, 0, 0, 127]\n"
              "main grid\ndivisions: [1, 1] linewidth: 2 color: [255, 255, 0, 255]\n"
              "subgrid 0\ndivisions: [5, 3] linewidth: 1 color: [0, 255, 0, 255]\n");
}
