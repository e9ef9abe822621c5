// Lattice descriptions read, refused, written and printed, and the jitter
// drawn from the process-wide generator; no OpenGL context is needed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "textures/LatTexture.h"
#include "textures/RandomNumbers.h"
#include "textures/TextureFilter.h"

namespace {


// Loads "BEGIN LATTICE 1.0" and the body into texture; answers Load's status
// and leaves the error stream's text in err.
int LoadBody(LatTexture& texture, const std::string& body, std::string& err) {
    std::string path = TempPath("case.lat");
    // The temporary stream is flushed and closed at the end of this statement, so the whole
    // description is on disk before Load opens the path.
    std::ofstream(path) << "BEGIN LATTICE 1.0\n" << body;
    texture.SetFilePath(path.c_str());
    // The capture spans Load alone, so err holds what that one call said. It must be ended before
    // another capture of the same stream can begin.
    testing::internal::CaptureStderr();
    int status = texture.Load();
    err = testing::internal::GetCapturedStderr();
    return status;
}

// Compares four consecutive bytes, promoted to int, with whole numbers from 0 to 255; c must point
// at four readable bytes.
bool SameColour(const uint8_t* c, int r, int g, int b, int a) {
    return c[0] == r && c[1] == g && c[2] == b && c[3] == a;
}

}  // namespace

// Pins the state of a texture that has been constructed but has not loaded a description: one dot
// lattice on a 512 by 512 tile. The table below relies on this starting point, because an empty
// texture after Load differs from a new one.
TEST(LatTexture, DefaultDescription) {
    LatTexture t;
    EXPECT_EQ(t.GetKind(), TEXTURE_LATTICE);
    EXPECT_EQ(t.GetImageWidth(), 512);
    EXPECT_EQ(t.GetImageHeight(), 512);
    EXPECT_EQ(t.GetWorldWidth(), 100);
    EXPECT_EQ(t.GetWorldHeight(), 100);
    EXPECT_EQ(t.GetFilterKind(), FILTER_NONE);
    EXPECT_EQ(t.GetBackground()[0], 0);
    ASSERT_EQ(t.GetLatticeCount(), 1);
    const Lattice* l = t.GetLattice(0);
    EXPECT_EQ(l->rows, 10);
    EXPECT_EQ(l->cols, 10);
    EXPECT_EQ(l->style, LATTICE_DOT);
    EXPECT_FLOAT_EQ(l->param3, 0.1f);
    EXPECT_TRUE(SameColour(l->colour, 51, 51, 178, 178));
    EXPECT_EQ(t.GetTexels(), nullptr);
}

// Each keyword and state, accepted or refused with its message; a refused
// description leaves the program running and the texture empty.
TEST(LatTexture, DescriptionsAsATable) {
    // One row of the table: body goes after the header line that LoadBody writes, message is null
    // when nothing need be said, and check is empty when the status and message say enough.
    struct Case {
        const char* name;
        std::string body;
        int status;
        const char* message;
        std::function<void(const LatTexture&)> check;
    };
    const std::vector<Case> cases = {
        {"every keyword",
         "IMAGE WIDTH 256 HEIGHT 128 HSIZE 50 VSIZE 25\nCOLOR 1 0 0 1\nFILTER GAUSS 5\n"
         "LATTICE ROWS 4 COLS 5\nCOLOR 0 1 0 0.5\nPROBABILITY 0.5\nHJITTER NORMAL 1 2\n"
         "VJITTER UNIFORM 3 4\nRJITTER CONSTANT 5\nSTYLE LINE 45 8 1\n"
         "LATTICE STYLE DOT 2\nLATTICE STYLE GABOR 30 6 1.5\n",
         0, nullptr,
         [](const LatTexture& t) {
             EXPECT_EQ(t.GetImageWidth(), 256);
             EXPECT_EQ(t.GetImageHeight(), 128);
             EXPECT_EQ(t.GetWorldWidth(), 50);
             EXPECT_EQ(t.GetWorldHeight(), 25);
             // A COLOR that comes before the first LATTICE sets the background; the later COLOR
             // belongs to the lattice that is open by then.
             EXPECT_TRUE(SameColour(t.GetBackground(), 255, 0, 0, 255));
             EXPECT_EQ(t.GetFilterKind(), FILTER_GAUSS);
             EXPECT_EQ(t.GetFilterWidth(), 5);
             ASSERT_EQ(t.GetLatticeCount(), 3);
             const Lattice& a = *t.GetLattice(0);
             EXPECT_EQ(a.rows, 4);
             EXPECT_EQ(a.cols, 5);
             // The alpha of 0.5 gives 0.5 * 255 = 127.5 and is expected as 127, so the conversion
             // to bytes truncates and does not round.
             EXPECT_TRUE(SameColour(a.colour, 0, 255, 0, 127));
             EXPECT_FLOAT_EQ(a.probability, 0.5f);
             EXPECT_EQ(a.hjitter.kind, JITTER_NORMAL);
             EXPECT_FLOAT_EQ(a.hjitter.a, 1);
             EXPECT_FLOAT_EQ(a.hjitter.b, 2);
             EXPECT_EQ(a.vjitter.kind, JITTER_UNIFORM);
             EXPECT_FLOAT_EQ(a.vjitter.b, 4);
             EXPECT_EQ(a.rjitter.kind, JITTER_CONSTANT);
             EXPECT_FLOAT_EQ(a.rjitter.a, 5);
             EXPECT_EQ(a.style, LATTICE_LINE);
             // The three numbers after STYLE LINE land in param1, param2 and param3 in the order
             // they are written: 45, 8, 1.
             EXPECT_FLOAT_EQ(a.param1, 45);
             EXPECT_FLOAT_EQ(a.param2, 8);
             EXPECT_FLOAT_EQ(a.param3, 1);
             EXPECT_EQ(t.GetLattice(1)->style, LATTICE_DOT);
             // The single number of STYLE DOT goes to param3, the field that holds the third
             // number of LINE and GABOR.
             EXPECT_FLOAT_EQ(t.GetLattice(1)->param3, 2);
             EXPECT_FLOAT_EQ(t.GetLattice(1)->param1, 0);  // DOT sets the size only
             EXPECT_EQ(t.GetLattice(2)->style, LATTICE_GABOR);
             EXPECT_FLOAT_EQ(t.GetLattice(2)->param3, 1.5f);
         }},
        {"lower case, no filter", "image\nfilter nofilter\nlattice\n", 0, nullptr,
         [](const LatTexture& t) {
             EXPECT_EQ(t.GetFilterKind(), FILTER_NONE);
             // A LATTICE without any settings takes the same 10 rows as the lattice of a new
             // texture.
             EXPECT_EQ(t.GetLattice(0)->rows, 10);
         }},
        {"box filter", "FILTER BOX 3\n", 0, nullptr,
         [](const LatTexture& t) {
             EXPECT_EQ(t.GetFilterKind(), FILTER_BOX);
             EXPECT_EQ(t.GetFilterWidth(), 3);
             // A new texture has one lattice, so a count of 0 shows that Load drops the default
             // lattice when the description names none.
             EXPECT_EQ(t.GetLatticeCount(), 0);
             EXPECT_EQ(t.GetImageWidth(), 512);  // no size given: the default tile
         }},
        {"colour after FILTER without a lattice is the background", "FILTER COLOR 0 0 1 1\n", 0, nullptr,
         [](const LatTexture& t) { EXPECT_TRUE(SameColour(t.GetBackground(), 0, 0, 255, 255)); }},
        {"rows in the filter state once a lattice exists", "LATTICE IMAGE FILTER NOFILTER ROWS 3\n", 0, nullptr,
         [](const LatTexture& t) { EXPECT_EQ(t.GetLattice(0)->rows, 3); }},
        {"a number no keyword takes", "LATTICE\nROWS 10 20\nROWS 3\n", 1,
         "Invalid field 20 in texture description file: a number where a keyword belongs (ROWS takes no more)!",
         nullptr},
        {"an unknown first word", "LATTICE\nBOGUS 1\nLATTICE\n", 1, "Invalid field BOGUS in texture description file!",
         nullptr},
        {"the tile's size on the section's line", "IMAGE 128 128 2000 2000 0.9 0.9 0.8\n", 1,
         "Invalid field 128 in texture description file: a number where a keyword belongs (IMAGE takes no more)!",
         nullptr},
        {"width in a lattice", "LATTICE\nWIDTH 256\n", 1, "width and height only specified for an image!", nullptr},
        {"vsize in a lattice", "LATTICE VSIZE 5\n", 1, "hsize and vsize only specified for an image!", nullptr},
        {"filter in a lattice", "LATTICE FILTER\n", 1, "filter only specified for an image!", nullptr},
        {"gauss without filter", "GAUSS 4\n", 1, "nofilter gauss or box only specified for filter!", nullptr},
        {"rows in the image", "ROWS 4\n", 1, "rows, cols and probabilty only specified for lattice!", nullptr},
        {"rows after filter without lattice", "FILTER ROWS 4\n", 1,
         "rows, cols and probabilty only specified for lattice!", nullptr},
        {"jitter in the image", "HJITTER CONSTANT 1\n", 1, "jitter and style only specified for a lattice!",
         nullptr},
        {"style in the image", "STYLE DOT 1\n", 1, "jitter and style only specified for a lattice!", nullptr},
        {"constant outside a jitter", "LATTICE CONSTANT 1\n", 1,
         "constant, normal or uniform only specified for jitter!", nullptr},
        {"line outside a style", "LATTICE HJITTER LINE 1 2 3\n", 1, "line, dot or gabor only specified for style!",
         nullptr},
        {"an eleventh lattice",
         "LATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\nLATTICE\n", 1,
         "maximum of 10 lattices can be specified!", nullptr},
        {"an invalid field", "LATTICE ROWS 3 BOGUS\n", 1, "Invalid field BOGUS in texture description file!",
         nullptr},
        {"a Gaussian of width 0", "FILTER GAUSS 0\n", 1, "filter width 0 must lie between 1 and the tile's side 512!",
         nullptr},
        {"a box wider than the tile", "WIDTH 64 HEIGHT 32 FILTER BOX 33\n", 1,
         "filter width 33 must lie between 1 and the tile's side 32!", nullptr},
        {"a zero width", "WIDTH 0\n", 1, "width 0 must lie between 1 and 4096 texels!", nullptr},
        {"a huge height", "HEIGHT 100000\n", 1, "height 100000 must lie between 1 and 4096 texels!", nullptr},
        {"a zero hsize", "HSIZE 0\n", 1, "hsize 0 must lie between 1 and 1e+09 world units!", nullptr},
        {"no rows", "LATTICE ROWS 0\n", 1, "rows and cols must lie between 1 and 1000!", nullptr},
        {"a million columns", "LATTICE COLS 1000000\n", 1, "rows and cols must lie between 1 and 1000!", nullptr},
        {"a Gabor wavelength of 0", "LATTICE STYLE GABOR 0 0 1\n", 1,
         "gabor wavelength must lie above 0 and up to 4096 pixels!", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh texture for each row keeps the lattices and sizes of one description from
        // reaching the next.
        LatTexture t;
        std::string err;
        EXPECT_EQ(LoadBody(t, c.body, err), c.status);
        if (c.message) {
            // The added newline makes the match run to the end of the printed line, so a message
            // with further words after the expected ones fails. Text before the message is
            // allowed.
            EXPECT_NE(err.find(std::string(c.message) + "\n"), std::string::npos) << err;
        }
        if (c.status != 0) {
            // The count was 1 before Load, so 0 here proves that a refusal cleared the texture and
            // did not merely leave it as constructed.
            EXPECT_EQ(t.GetLatticeCount(), 0);
        }
        // An empty std::function tests false, and calling one would throw, hence the guard. An
        // ASSERT that fails inside a check leaves just that lambda, and the loop goes on to the
        // next row.
        if (c.check) c.check(t);
    }
}

TEST(LatTexture, WrongHeaderIsRefused) {
    std::string path = TempPath("grid-header.lat");
    // The second line would be accepted under the right header, which leaves the word GRID as the
    // reason for the refusal.
    std::ofstream(path) << "BEGIN GRID 1.0\nLATTICE\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(LatTexture::ReadDescriptionFile(path.c_str()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Incorrect file type! Expecting LATTICE"),
              std::string::npos);
    // A second capture can start here because reading the captured text above ended the first.
    testing::internal::CaptureStderr();
    // A file that cannot be opened gives the same status 1 as a wrong header. The case depends on
    // no test writing missing.lat under that path.
    EXPECT_EQ(LatTexture::ReadDescriptionFile(TempPath("missing.lat").c_str()), 1);
    // The text is dropped; the call is needed to end the capture and give the error stream back.
    testing::internal::GetCapturedStderr();
}

// What Save writes reads back as the same description, up to the two
// decimals of colours and probabilities.
TEST(LatTexture, SaveAndLoadAgain) {
    LatTexture t;
    std::string err;
    // The values are chosen to show what the file keeps: 0.333 has more decimals than are written,
    // -1 tests a sign, and the two lattices differ in style so that a mix-up of their order would
    // show.
    ASSERT_EQ(LoadBody(t, "WIDTH 200 HEIGHT 100 HSIZE 40 VSIZE 20 COLOR 0.5 0.25 1 0.5 FILTER BOX 3\n"
                          "LATTICE ROWS 3 COLS 7 COLOR 1 1 0 1 PROBABILITY 0.333\n"
                          "HJITTER NORMAL 0.5 1.5 VJITTER UNIFORM -1 2 RJITTER CONSTANT 10\n"
                          "STYLE GABOR 15 5 2\n"
                          "LATTICE STYLE LINE 90 4 0.5\n",
                       err),
              0)
        << err;
    std::string path = TempPath("saved.lat");
    ASSERT_EQ(t.Save(path.c_str()), 0);
    std::string text = ReadFile(path);
    // Calling rfind with position 0 can match at the very start and nowhere else, so this asks
    // whether the text begins with the header, the image section and the first lattice, in that
    // order. Save writes keywords in lower case, which Load accepts as well.
    EXPECT_EQ(text.rfind("begin lattice 1.0\n\nimage\nwidth 200\nheight 100\nhsize 40.000000\nvsize 20.000000\n"
                         "color  0.50  0.25  1.00  0.50\nfilter box 3\n\nlattice\nrows 3\ncols 7\n",
                         0),
              0u)
        << text;
    // The probability 0.333 is written as 0.33, while jitter and style numbers keep six decimals.
    EXPECT_NE(text.find("probability  0.33\nhjitter normal 0.500000 1.500000\nvjitter uniform -1.000000 2.000000\n"
                        "rjitter constant 10.000000\nstyle gabor 15.000000 5.000000 2.000000\n"),
              std::string::npos)
        << text;

    // A second object does the reading, so no value can be left over from the texture that was
    // saved.
    LatTexture back;
    back.SetFilePath(path.c_str());
    ASSERT_EQ(back.Load(), 0);
    EXPECT_EQ(back.GetImageWidth(), 200);
    EXPECT_EQ(back.GetWorldHeight(), 20);
    EXPECT_EQ(back.GetFilterKind(), FILTER_BOX);
    EXPECT_EQ(back.GetFilterWidth(), 3);
    ASSERT_EQ(back.GetLatticeCount(), 2);
    // The colour 0.50 0.25 1.00 0.50 is read back by truncation: 127.5 becomes 127 and 63.75
    // becomes 63.
    EXPECT_TRUE(SameColour(back.GetBackground(), 127, 63, 255, 127));
    const Lattice& a = *back.GetLattice(0);
    EXPECT_EQ(a.cols, 7);
    // The value is the rounded 0.33 of the file, not the 0.333 of the first description.
    EXPECT_FLOAT_EQ(a.probability, 0.33f);
    EXPECT_EQ(a.vjitter.kind, JITTER_UNIFORM);
    EXPECT_FLOAT_EQ(a.vjitter.a, -1);
    EXPECT_EQ(a.style, LATTICE_GABOR);
    EXPECT_EQ(back.GetLattice(1)->style, LATTICE_LINE);
    EXPECT_FLOAT_EQ(back.GetLattice(1)->param3, 0.5f);
}

TEST(LatTexture, Print) {
    LatTexture t;
    testing::internal::CaptureStdout();
    t.Print();
    // The whole output is compared, so a change to any word, space or line break of Print fails
    // here. The texture dimensions are 0 by 0 because no texels have been made, and the dot's
    // radius is the lattice's param3.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Lattice Texture\n"
              "image dimensions: [512, 512] texture dimensions: [0, 0] size: [100, 100] "
              "background color: [0, 230, 230, 255]\n"
              "filter type  - none\n"
              "lattice 0\n"
              "dimensions: [10, 10] color: [51, 51, 178, 178]\n"
              "probability: 1\n"
              "horiz jitter - constant: offset 0\n"
              "vert jitter - constant: offset 0\n"
              "rotational jitter - constant: offset 0\n"
              "drawing style - dot: radius 0.1\n");
}

// Jitter offsets follow the generator: uniform (2u - 1) b + a, normal by the
// table interpolation of one uniform draw, constant without a draw.
TEST(LatTexture, JitterSequencesFollowTheGenerator) {
    // Left to happen inside the loop, that first normal draw would restart the generator with
    // another seed, and the later offsets would no longer match the numbers recorded in u.
    LatTexture::JitterOffset(JITTER_NORMAL, 0, 1);  // the seeding of a first normal draw is behind us
    SeedRandom(2024);
    std::vector<double> u;
    for (int n = 0; n < 50; ++n) u.push_back(UniformRandom());
    // Seeding again with the same number replays the recorded sequence, so JitterOffset draws
    // u[0], u[1] and so on.
    SeedRandom(2024);
    // A pass uses two draws, u[n] for the uniform jitter and u[n + 1] for the normal one, so 25
    // passes use up the 50. If the constant or the unknown kind drew a number too, the normal
    // offset would be compared with the wrong one.
    for (int n = 0; n < 50; n += 2) {
        // With a = 3 and b = 2 the offsets lie around 3, from 1 to 5: a draw of 0.75 gives (1.5 -
        // 1) * 2 + 3 = 4.
        ASSERT_DOUBLE_EQ(LatTexture::JitterOffset(JITTER_UNIFORM, 3, 2), (2 * u[n] - 1) * 2 + 3) << n;
        ASSERT_EQ(LatTexture::JitterOffset(JITTER_CONSTANT, 7, 2), 7);
        // A kind that is none of the three yields 0, not the offset 7 that was passed in.
        ASSERT_EQ(LatTexture::JitterOffset(9, 7, 2), 0);
        ASSERT_DOUBLE_EQ(LatTexture::JitterOffset(JITTER_NORMAL, -1, 0.5), GaussianFromUniform(u[n + 1], -1, 0.5))
            << n;
    }
}

// The first normal jitter of a run seeds the generator with 111 (checked in
// a fresh process, whatever drew numbers before in this one).
TEST(LatTextureDeathTest, FirstNormalJitterSeedsWith111) {
    // The threadsafe style runs the test program anew for the child. A plain fork would inherit a
    // generator that earlier tests may already have seeded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code tells the outcomes apart: 2 when the seeding was no longer pending, 1
    // when the first offset differs from the one seed 111 gives, 0 when they agree.
    EXPECT_EXIT(
        {
            if (!GaussianSeedIsPending()) std::exit(2);
            UniformRandom();  // a uniform draw first seeds with 4357; the normal one restarts
            double first = LatTexture::JitterOffset(JITTER_NORMAL, 0, 1);
            SeedRandom(111);
            std::exit(first == GaussianFromUniform(UniformRandom(), 0, 1) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TextureFilter, GaussianTapsOfWidthFour) {
    std::vector<double> taps = FilterTaps(FILTER_GAUSS, 4);
    ASSERT_EQ(taps.size(), 4u);
    // Four taps sit 1.5, 0.5, 0.5 and 1.5 from the middle, and their weights are exp of minus the
    // squared distance. Divided by the sum 1.768 they come to about 0.060, 0.440, 0.440 and 0.060,
    // which add up to 1.
    const double sum = 2 * std::exp(-2.25) + 2 * std::exp(-0.25);
    EXPECT_DOUBLE_EQ(taps[0], std::exp(-2.25) / sum);
    EXPECT_DOUBLE_EQ(taps[1], std::exp(-0.25) / sum);
    EXPECT_DOUBLE_EQ(taps[2], std::exp(-0.25) / sum);
    EXPECT_DOUBLE_EQ(taps[3], std::exp(-2.25) / sum);
    std::vector<double> box = FilterTaps(FILTER_BOX, 5);
    ASSERT_EQ(box.size(), 5u);
    EXPECT_DOUBLE_EQ(box[4], 0.2);
    // No filter and a width of 0 both give an empty list, so a caller has to check the size before
    // it indexes the taps.
    EXPECT_TRUE(FilterTaps(FILTER_NONE, 4).empty());
    EXPECT_TRUE(FilterTaps(FILTER_GAUSS, 0).empty());
}

// One bright texel at the corner spreads over offsets -2 .. +1 of each axis,
// wrapping round the edges: tap i lands at x = x0 - i + 2.
TEST(TextureFilter, WidthFourSpreadsWithWrapAround) {
    // The sides differ so that an exchange of width and height, or of the two axes, would show.
    const int w = 8, h = 6;
    std::vector<uint8_t> texels(w * h * 4, 0);
    for (int c = 0; c < 4; ++c) texels[c] = 200;
    ASSERT_TRUE(FilterTexels(texels.data(), w, h, FILTER_GAUSS, 4));
    std::vector<double> taps = FilterTaps(FILTER_GAUSS, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Solves x = x0 - i + 2 for the tap i, with the side added to keep the remainder from
            // going negative. For w = 8, x = 7 gives 3, the last tap, x = 2 gives 0, and x = 3
            // gives 7, which is no tap.
            int ix = (0 - x + 2 + w) % w, iy = (0 - y + 2 + h) % h;
            // Both axes weight the texel: at the corner, taps 2 and 2 give 0.440 * 0.440 * 200,
            // about 38.8.
            double expected = ix < 4 && iy < 4 ? taps[iy] * (taps[ix] * 200) : 0;
            // The tolerance of one level leaves room for fractions lost when results are stored as
            // bytes.
            EXPECT_NEAR(texels[(y * w + x) * 4], static_cast<int>(expected), 1) << x << "," << y;
        }
    EXPECT_GT(texels[(0 * w + 7) * 4], 0);  // x = -1 wrapped to the right edge
    EXPECT_GT(texels[(6 - 1) * w * 4], 0);  // y = -1 wrapped to the top
    // Here ix is 7 and iy is 5, both past the last tap, so the bright texel does not reach this
    // place.
    EXPECT_EQ(texels[(3 * w + 3) * 4], 0);
}

TEST(TextureFilter, RefusesWidthsItCannotUse) {
    std::vector<uint8_t> texels(4 * 4 * 4, 9);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FilterTexels(texels.data(), 4, 4, FILTER_GAUSS, 0));
    EXPECT_FALSE(FilterTexels(texels.data(), 4, 4, FILTER_BOX, -3));
    EXPECT_FALSE(FilterTexels(texels.data(), 4, 4, FILTER_BOX, 5));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("filter width 0 must lie between 1 and the tile's side 4!"), std::string::npos);
    // A refusal has to come before any texel is written; the image is still all 9.
    EXPECT_EQ(texels, std::vector<uint8_t>(4 * 4 * 4, 9));
    // A box as wide as the tile averages every row and column.
    texels[0] = 73;
    // Width 4 equals the side, the largest width allowed. The first row averages (73 + 27) / 4 =
    // 25, and down the columns (25 + 27) / 4 = 13, so opposite corners end up equal.
    ASSERT_TRUE(FilterTexels(texels.data(), 4, 4, FILTER_BOX, 4));
    EXPECT_EQ(texels[0], texels[(3 * 4 + 3) * 4]);
}
