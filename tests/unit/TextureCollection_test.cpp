// Texture collections: collection files as a table of lines and outcomes
// with each placement's corners worked out by hand, projected-size
// coordinates kept to the centimetre, the image words, picking a
// placeholder, a missing picture, and the 50-picture limit.  Pictures are
// PPM files made by ImageMagick; the pictures' OpenGL textures need a
// context (skipped without a display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestFiles.h"
#include "GlSuite.h"
#include "pose/PosableStateBase.h"
#include "scene/TextureCollection.h"

namespace {

// Loads small collection files and checks where their pictures are placed, how they answer words
// and clicks, and which are released at the limit. The suite shares one scratch directory and one
// green picture of 8 x 6, a.ppm, while each test gets its own Tcl interpreter. Read writes a text
// to case.img beside that picture, loads it and leaves the console text in out and err. Tell sends
// words to the collection and leaves the answer in the interpreter and the printed text in out,
// replacing what an earlier call left there.
class TextureCollectionTest : public GlSuite<32> {
protected:
    static void SetUpTestSuite() {
        GlSuite::SetUpTestSuite();
        scratch = new ScratchDir();
        dir = scratch->Path();
        // The status is 0 only when both the cd and convert succeed, so a missing tool shows up
        // here once and SetUp then skips each test.
        haveTools = std::system(("cd '" + dir + "' && convert -size 8x6 xc:green -depth 8 ppm:a.ppm").c_str()) == 0;
    }
    static void TearDownTestSuite() {
        GlSuite::TearDownTestSuite();
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        GlSuite::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be asked for
        // here before going on.
        if (IsSkipped()) return;
        if (!haveTools) GTEST_SKIP() << "ImageMagick is missing (scripts/setup.sh installs it)";
        interp = Tcl_CreateInterp();
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no interpreter was made.
        if (interp) Tcl_DeleteInterp(interp);
    }
    // Answers null when the collection does not load; err then says why. Each call overwrites the
    // file of the call before.
    std::unique_ptr<TextureCollection> Read(const std::string& text) {
        const std::string path = dir + "/case.img";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before ReadFile opens it.
        std::ofstream(path) << text;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        std::unique_ptr<TextureCollection> c = TextureCollection::ReadFile(path.c_str());
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return c;
    }
    // The collection's words; out holds standard output.
    int Tell(TextureCollection& c, std::initializer_list<const char*> words) {
        std::vector<const char*> w(words);
        // Clears the answer of the previous words, so that an empty result below really comes from
        // this call.
        Tcl_ResetResult(interp);
        testing::internal::CaptureStdout();
        const int r = c.TellStrings(static_cast<int>(w.size()), w.data(), interp);
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    std::string Result() const { return Tcl_GetStringResult(interp); }

    // Static because SetUpTestSuite runs before any test object exists.
    static ScratchDir* scratch;
    static std::string dir;
    static bool haveTools;
    Tcl_Interp* interp = nullptr;
    std::string out, err;
};
ScratchDir* TextureCollectionTest::scratch = nullptr;
std::string TextureCollectionTest::dir;
bool TextureCollectionTest::haveTools = false;

// One collection file and what must come of it. For a file that does not load, just loads and
// message are compared, so the remaining fields are left empty.
struct CollectionCase {
    const char* name;
    const char* text;
    bool loads;
    int count;
    // A part of the error output. The empty string is found in any text, so "" checks nothing.
    const char* message;
    // The first picture: position relative to the anchor, and q0, q3.
    double position[3];
    float q0[3], q3[3];
    // The anchor (the first picture's position, relative to the GeoRef).
    double anchor[2];
};

// The corners are expected unturned: "rov defaults" has 90 as its fourth number and still spans x
// from -1 to 1 at y 5. In "hover reversed" the pairs read as (0, 0), (10, 0), (10, 8), (0, 8) in
// x, y; the middle of the first and third, (5, 4), becomes the anchor, and q0 and q3 lie at (-5,
// -4) and (5, 4) from it.
TEST_F(TextureCollectionTest, FilesAsTableOfLinesAndOutcomes) {
    const CollectionCase cases[] = {
        {"no placement", "BEGIN IMAGEFILE 1.1\nLOCAL_ORIGIN 0 0 0\n1 2 3 0 a.ppm\n", false, 0,
         "Searching for: ROV, BILLBOARD, or HOVER after the BEGIN line", {}, {}, {}, {}},
        // ROV frames use the header's sizes (defaults 2, 1.5, 5); the first
        // position becomes the anchor; the GeoRef stays.
        {"rov defaults", "BEGIN IMAGEFILE 1.0\nROV\nLOCAL_ORIGIN 100 200 0\n10 20 -5 90 a.ppm\n12 20 -5 90 a.ppm\n", true,
         2, "", {0, 0, -5}, {-1, 5, -0.75f}, {1, 5, 0.75f}, {10, 20}},
        {"rov sizes", "BEGIN IMAGEFILE 1.1\nROV\nWIDTH 4\nHEIGHT 2\nDISTANCE 3\nLOCAL_ORIGIN 0 0 0\n0 0 0 0 a.ppm\n", true,
         1, "", {0, 0, 0}, {-2, 3, -1}, {2, 3, 1}, {0, 0}},
        // A board 4 wide and 3 high stands 6 in front of its position.
        {"billboard", "BEGIN IMAGEFILE 1.1\nBILLBOARD\nLOCAL_ORIGIN 0 0 0\n5 5 1 45 3 4 a.ppm\n", true, 1, "",
         {0, 0, 1}, {-2, 6, -1.5f}, {2, 6, 1.5f}, {5, 5}},
        // HOVER: the middle of P1 and P3; REVERSED_XY reads each pair y, x.
        {"hover reversed", "BEGIN IMAGEFILE 1.1\nHOVER\nREVERSED_XY\nLOCAL_ORIGIN 0 0 0\n0 0 0 10 8 10 8 0 -20 a.ppm\n",
         true, 1, "", {0, 0, -20}, {-5, -4, -20}, {5, 4, -20}, {5, 4}},
        {"short lines skipped",
         "BEGIN IMAGEFILE 1.1\nROV\nLOCAL_ORIGIN 0 0 0\n1 2 3 a.ppm\n1 2 3 0 a.ppm\nnan 2 3 0 a.ppm\n", true, 1,
         "Skipping incomplete line starting with 1", {0, 0, 3}, {-1, 5, -0.75f}, {1, 5, 0.75f}, {1, 2}},
        {"bad width", "BEGIN IMAGEFILE 1.1\nROV\nWIDTH -2\nLOCAL_ORIGIN 0 0 0\n", false, 0, "WIDTH needs a positive size",
         {}, {}, {}, {}},
    };
    for (const CollectionCase& c : cases) {
        std::unique_ptr<TextureCollection> col = Read(c.text);
        // Stops the test on a mismatch, so a null collection gets past here only where the case
        // expects one.
        ASSERT_EQ(col != nullptr, c.loads) << c.name << ": " << err << out;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        if (!col) continue;
        ASSERT_EQ(col->Textures()->Count(), c.count) << c.name;
        const Texture* t = col->Textures()->At(0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(t->Position()[k], static_cast<float>(c.position[k])) << c.name << " position " << k;
            EXPECT_FLOAT_EQ(t->Corners()[k], c.q0[k]) << c.name << " q0 " << k;
            // The corners lie one after another, three floats each, so q3 starts at 3 * 3 = 9.
            EXPECT_FLOAT_EQ(t->Corners()[9 + k], c.q3[k]) << c.name << " q3 " << k;
        }
        EXPECT_DOUBLE_EQ(col->Anchor()[0], c.anchor[0]) << c.name;
        EXPECT_DOUBLE_EQ(col->Anchor()[1], c.anchor[1]) << c.name;
        double g[3];
        col->GetGeoRef(g);
        // This case alone has a LOCAL_ORIGIN other than zero, 100 200 0. It is found by its name,
        // so a new name for the case must be repeated here.
        const bool moved = std::string(c.name) == "rov defaults";
        EXPECT_DOUBLE_EQ(g[0], moved ? 100 : 0) << c.name;
        EXPECT_DOUBLE_EQ(g[1], moved ? 200 : 0) << c.name;
        // The file says just a.ppm: the name is taken relative to the collection file's directory,
        // not the working one.
        EXPECT_EQ(t->Path(), dir + "/a.ppm");
    }
}

TEST_F(TextureCollectionTest, ProjectedSizeCoordinatesKeepTheirPrecision) {
    // Eastings and northings of millions of metres, 0.25 m apart: as single
    // floats they would fall on the same 0.5 m step.
    std::unique_ptr<TextureCollection> col =
        Read("BEGIN IMAGEFILE 1.1\nHOVER\nLOCAL_ORIGIN 0 0 0\n"
             "500000 7000000 500000 7000002 500002 7000002 500002 7000000 -10 a.ppm\n"
             "500000.25 7000000.25 500000.25 7000002.25 500002.25 7000002.25 500002.25 7000000.25 -10 a.ppm\n");
    ASSERT_TRUE(col) << err;
    double g[3];
    col->GetGeoRef(g);
    EXPECT_DOUBLE_EQ(g[0], 0.0);
    EXPECT_DOUBLE_EQ(g[1], 0.0);
    // The middle of P1 (500000, 7000000) and P3 (500002, 7000002) of the first picture.
    EXPECT_DOUBLE_EQ(col->Anchor()[0], 500001.0);
    EXPECT_DOUBLE_EQ(col->Anchor()[1], 7000001.0);
    // Placed against an origin near the pictures, the pose is exact: the
    // anchor is added in double precision before it becomes a float.
    const double origin[3] = {500000.5, 7000000.5, 0};
    col->SetGeoRefOrigin(origin);
    // The anchor less the origin: 500001 - 500000.5 = 0.5, and likewise for the northing.
    EXPECT_FLOAT_EQ(col->GetPosableState()->GetPosition(PoseCurrentPosition)[0], 0.5f);
    EXPECT_FLOAT_EQ(col->GetPosableState()->GetPosition(PoseCurrentPosition)[1], 0.5f);
    const Texture* second = col->Textures()->At(1);
    // The second picture's middle is 500001.25, which is 0.25 from the anchor.
    EXPECT_FLOAT_EQ(second->Position()[0], 0.25f);
    EXPECT_FLOAT_EQ(second->Position()[1], 0.25f);
    // Corners are measured from the shared anchor, not from the picture's own middle: 500000.25 -
    // 500001 = -0.75.
    EXPECT_FLOAT_EQ(second->Corners()[0], -0.75f);  // q0 = P1
    EXPECT_FLOAT_EQ(second->Corners()[1], -0.75f);
}

// The steps build on one another in a single collection: index 0 has its file, index 1 names a
// missing one, and 2 and 7 have no picture.
TEST_F(TextureCollectionTest, ImageWords) {
    std::unique_ptr<TextureCollection> col =
        Read("BEGIN IMAGEFILE 1.1\nROV\nLOCAL_ORIGIN 0 0 0\n0 0 0 0 a.ppm\n1 0 0 0 missing.ppm\n");
    ASSERT_TRUE(col) << err;
    const std::string usage =
        "Usage:\nimage activate <index>\nimage deactivate <index>\nimage reload <index>\nimage pyramid <index>\n"
        "image nopyramid <index>\n";
    EXPECT_EQ(Tell(*col, {"image"}), TCL_ERROR);
    EXPECT_EQ(Result(), usage);
    EXPECT_EQ(Tell(*col, {"image", "show", "0"}), TCL_ERROR);
    EXPECT_EQ(Result(), usage);
    // Without an index: the first picture.
    EXPECT_EQ(Tell(*col, {"image", "activate"}), TCL_OK);
    Texture* first = col->Textures()->At(0);
    EXPECT_TRUE(first->IsLoaded() && first->IsBuilt());
    EXPECT_EQ(first->displayMode, DisplayPicture);
    EXPECT_NE(out.find("INFO: Loading texture `"), std::string::npos) << out;
    EXPECT_EQ(Tell(*col, {"image", "deactivate", "0"}), TCL_OK);
    EXPECT_EQ(first->displayMode, DisplayOutline);
    EXPECT_EQ(Tell(*col, {"image", "reload", "0"}), TCL_OK);
    // Still one after activate, deactivate and reload: reading a picture again does not count it
    // twice.
    EXPECT_EQ(col->Textures()->LoadedCount(), 1);
    EXPECT_EQ(Tell(*col, {"image", "nopyramid", "0"}), TCL_OK);
    EXPECT_FALSE(first->pyramid);
    // A picture whose file is missing, and an index with no picture.
    EXPECT_EQ(Tell(*col, {"image", "activate", "1"}), TCL_ERROR);
    EXPECT_EQ(Result(), "Unable to load texture file for texture.");
    EXPECT_FALSE(col->Textures()->At(1)->IsLoaded());
    EXPECT_EQ(Tell(*col, {"image", "reload", "1"}), TCL_ERROR);
    EXPECT_EQ(Result(), "Unable to reload texture file for texture.");
    EXPECT_EQ(Tell(*col, {"image", "activate", "2"}), TCL_ERROR);
    EXPECT_EQ(Result(), "Unable to load texture file for texture.");
    for (const char* word : {"deactivate", "pyramid", "nopyramid"}) {
        // Unlike activate and reload, these words fail on a bad index without any message.
        EXPECT_EQ(Tell(*col, {"image", word, "7"}), TCL_ERROR) << word;
        EXPECT_EQ(Result(), "") << word;
    }
    Tcl_ResetResult(interp);
    col->ListCommands(interp);
    // Searching backwards from position 0 can match only there, so this asks whether the list
    // starts with these words.
    EXPECT_EQ(Result().rfind("image hide", 0), 0u);
}

TEST_F(TextureCollectionTest, ClicksLoadTogglePictureAndKeepPlaceholderOfMissingFile) {
    std::unique_ptr<TextureCollection> col =
        Read("BEGIN IMAGEFILE 1.1\nHOVER\nLOCAL_ORIGIN 0 0 0\n0 0 0 1 1 1 1 0 0 a.ppm\n0 0 0 1 1 1 1 0 0 gone.ppm\n");
    ASSERT_TRUE(col) << err;
    Texture* t = col->Textures()->At(0);
    // Picked prints to standard output, so one capture spans all the clicks up to the check of the
    // text.
    testing::internal::CaptureStdout();
    // The first click loads and shows the picture; further ones switch between outline and
    // picture.
    EXPECT_TRUE(t->Picked(1, nullptr, nullptr, 0));
    EXPECT_EQ(t->displayMode, DisplayPicture);
    EXPECT_TRUE(t->Picked(1, nullptr, nullptr, 0));
    EXPECT_EQ(t->displayMode, DisplayOutline);
    EXPECT_TRUE(t->Picked(1, nullptr, nullptr, 0));
    EXPECT_EQ(t->displayMode, DisplayPicture);
    Texture* gone = col->Textures()->At(1);
    EXPECT_FALSE(gone->Picked(1, nullptr, nullptr, 0));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(gone->displayMode, DisplayFailed);
    EXPECT_FALSE(gone->IsLoaded());
    // A failed load leaves the picture wanting one, which is what lets a later click try again.
    EXPECT_TRUE(gone->NeedsLoad());
    EXPECT_NE(out.find("INFO: Texture selected:\n      " + dir + "/a.ppm\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: CANNOT LOAD TEXTURE FILE!\n"), std::string::npos) << out;
    EXPECT_EQ(col->Textures()->LoadedCount(), 1);
    // The file mended, the next click shows the picture.
    {
        std::ifstream from(dir + "/a.ppm", std::ios::binary);
        std::ofstream to(dir + "/gone.ppm", std::ios::binary);
        // The braces around the copy close both files, so the picture is complete on disk before
        // the click reads it.
        to << from.rdbuf();
    }
    testing::internal::CaptureStdout();
    EXPECT_TRUE(gone->Picked(1, nullptr, nullptr, 0));
    testing::internal::GetCapturedStdout();
    // The directory is shared by the tests of the suite, so the copy must not stay behind.
    std::remove((dir + "/gone.ppm").c_str());
    EXPECT_EQ(gone->displayMode, DisplayPicture);
    EXPECT_EQ(col->Textures()->LoadedCount(), 2);
}

TEST_F(TextureCollectionTest, FiftyFirstPictureReleasesTheOldest) {
    std::string text = "BEGIN IMAGEFILE 1.1\nROV\nLOCAL_ORIGIN 0 0 0\n";
    // All 51 placements name the same file, yet each is a picture of its own and counts separately
    // towards the limit.
    for (int i = 0; i < 51; ++i) text += std::to_string(i) + " 0 0 0 a.ppm\n";
    std::unique_ptr<TextureCollection> col = Read(text);
    ASSERT_TRUE(col) << err;
    ASSERT_EQ(col->Textures()->Count(), 51);
    // The temporary string lives until the whole expression ends, so the pointer stays valid
    // throughout Tell.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Tell(*col, {"image", "activate", std::to_string(i).c_str()}), TCL_OK);
    // Tell replaces out each time, so this looks at the activation of index 49, the fiftieth
    // picture, which just fits.
    EXPECT_EQ(out.find("Maximum of"), std::string::npos);
    EXPECT_EQ(col->Textures()->LoadedCount(), 50);
    EXPECT_EQ(Tell(*col, {"image", "activate", "50"}), TCL_OK);
    EXPECT_NE(out.find("INFO: Maximum of 50 exceeded.\n"), std::string::npos) << out;
    EXPECT_EQ(col->Textures()->LoadedCount(), 50);
    Texture* oldest = col->Textures()->At(0);
    EXPECT_FALSE(oldest->IsLoaded());
    EXPECT_FALSE(oldest->IsBuilt());
    EXPECT_TRUE(oldest->NeedsLoad());
    // A released picture goes back to the placeholder, which tells it apart from one that was
    // deactivated (outline) or could not be read (failed).
    EXPECT_EQ(oldest->displayMode, DisplayPlaceholder);
    EXPECT_TRUE(col->Textures()->At(1)->IsLoaded());
    // Clicking it reads it again, and the next oldest gives way.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(oldest->Picked(1, nullptr, nullptr, 0));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(oldest->IsLoaded());
    // Pictures 1 to 50 were loaded, so reading 0 again exceeds the limit once more and 1, now
    // loaded longest, is released.
    EXPECT_FALSE(col->Textures()->At(1)->IsLoaded());
}

}  // namespace
