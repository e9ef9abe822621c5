// Texture screens: the rectangle worked out by hand for a table of
// placements, the refusals of degenerate orientations, screen files as a
// table of lines and outcomes (with pictures made by ImageMagick and movies
// by ffmpeg), the movie words and their announcements, a movie that ends by
// itself, and the right-eye movie of a mono view.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "GlSuite.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "scene/TextureScreen.h"
#include "shell/HackInteractor.h"
#include "textures/TextureMap.h"

namespace {

struct CornerCase {
    const char* name;
    double position[3], normal[3], up[3], pixelSize;
    int width, height;
    bool ok;
    double topLeft[3], bottomRight[3];
};

TEST(TextureScreenCorners, TableOfPlacements) {
    const double nan = std::nan("");
    const CornerCase cases[] = {
        // The defaults: the picture lies in the x-z plane, read from -y.
        {"defaults", {0, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1.0, 1, 1, true, {-0.5, 0, 0.5}, {0.5, 0, -0.5}},
        // 320 x 240 pixels of 0.5: a 160 x 120 rectangle around POSITION.
        {"movie half size", {10, 20, 30}, {0, -1, 0}, {0, 0, 1}, 0.5, 320, 240, true, {-70, 20, 90}, {90, 20, -30}},
        // Facing +x, up along z, lengths that are not 1: read from +x, the
        // picture's x axis is +y.
        {"facing east", {0, 0, 0}, {4, 0, 0}, {0, 0, 3}, 2.0, 10, 4, true, {0, -10, 4}, {0, 10, -4}},
        {"up along normal", {0, 0, 0}, {0, -1, 0}, {0, -2, 0}, 1.0, 4, 4, false, {}, {}},
        {"zero normal", {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1.0, 4, 4, false, {}, {}},
        {"zero up", {0, 0, 0}, {0, -1, 0}, {0, 0, 0}, 1.0, 4, 4, false, {}, {}},
        {"not finite", {nan, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1.0, 4, 4, false, {}, {}},
    };
    for (const CornerCase& c : cases) {
        double corners[4][3] = {};
        testing::internal::CaptureStderr();
        const bool ok = TextureScreen::ComputeCorners(c.position, c.normal, c.up, c.pixelSize, c.width, c.height,
                                                      corners);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(ok, c.ok) << c.name;
        if (!ok) continue;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(corners[TextureScreen::TopLeft][k], c.topLeft[k], 1e-9) << c.name << " axis " << k;
            EXPECT_NEAR(corners[TextureScreen::BottomRight][k], c.bottomRight[k], 1e-9) << c.name << " axis " << k;
            // The other two corners complete the rectangle.
            EXPECT_NEAR(corners[TextureScreen::BottomLeft][k] + corners[TextureScreen::TopRight][k],
                        corners[TextureScreen::TopLeft][k] + corners[TextureScreen::BottomRight][k], 1e-9);
        }
    }
}

// Records the user notices posted while it lives.
class NoticeRecorder : public Interactor {
public:
    NoticeRecorder() : Interactor(0) { UserEventMediator().Add(this, 0); }
    ~NoticeRecorder() override { UserEventMediator().Remove(this, -1); }
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        std::vector<std::string> w = HackInteractor::EventWords(code, event);
        if (!w.empty() && w[0] == "textureScreen") words.push_back(w[2]);
        return 0;
    }
    std::vector<std::string> words;
};

class TextureScreenGl : public GlSuite<64> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UseBuiltMovieDecoder();
        GlSuite::SetUpTestSuite();
        scratch = new ScratchDir();
        dir = scratch->Path();
        haveTools = std::system(("cd '" + dir + "' && convert -size 40x30 xc:red -type truecolor jpeg:red.jpg && "
                                 "convert -size 40x30 xc:blue -type truecolor jpeg:blue.jpg && "
                                 "ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 0.6 "
                                 "-c:v mpeg1video -f mpeg1video clip.mpg && cp clip.mpg right.mpg")
                                    .c_str()) == 0;
    }
    static void TearDownTestSuite() {
        GlSuite::TearDownTestSuite();
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        GlSuite::SetUp();
        if (IsSkipped()) return;
        if (!haveTools) GTEST_SKIP() << "ImageMagick or ffmpeg is missing (scripts/setup.sh installs them)";
    }
    // Writes a screen file and reads it; err holds the error stream.
    std::unique_ptr<TextureScreen> Read(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        testing::internal::CaptureStderr();
        std::unique_ptr<TextureScreen> screen = TextureScreen::ReadFile(path.c_str());
        err = testing::internal::GetCapturedStderr();
        return screen;
    }
    static ScratchDir* scratch;
    static std::string dir;
    static bool haveTools;
    std::string err;
};
ScratchDir* TextureScreenGl::scratch = nullptr;
std::string TextureScreenGl::dir;
bool TextureScreenGl::haveTools = false;

TEST_F(TextureScreenGl, ScreenFilesAsTableOfLinesAndOutcomes) {
    struct FileCase {
        const char* name;
        const char* text;
        bool loads;
        int width, height;  // the screen's picture size
        const char* message;
    };
    const FileCase cases[] = {
        {"picture", "BEGIN SCREEN 1.0\nPOSITION 1 2 3\nPIXEL_SIZE 0.5\nLOCAL_ORIGIN 0 0 0\nred.jpg\n", true, 40, 30,
         "TextureScreen: left texture filename: "},
        {"lower-case keywords and CRLF", "BEGIN SCREEN 1.0\r\nposition 1 2 3\r\nLOCAL_ORIGIN 0 0 0\r\nred.jpg\r\n",
         true, 40, 30, "TextureScreen: Creating 40 X 30"},
        {"missing picture", "BEGIN SCREEN 1.0\nLOCAL_ORIGIN 0 0 0\nnone.jpg\n", true, 1, 1,
         "Problem loading texture..."},
        {"no texture line", "BEGIN SCREEN 1.0\nLOCAL_ORIGIN 0 0 0\n", true, 1, 1, "Creating 1 X 1"},
        {"unknown keyword", "BEGIN SCREEN 1.0\nSCREEN_SIDE 1\nLOCAL_ORIGIN 0 0 0\nred.jpg\n", false, 0, 0,
         "Unexpected keyword SCREEN_SIDE."},
        {"up along the normal", "BEGIN SCREEN 1.0\nSCREEN_UP 0 -3 0\nLOCAL_ORIGIN 0 0 0\nred.jpg\n", false, 0, 0,
         "must be finite, of some length and not parallel"},
        {"zero pixel size", "BEGIN SCREEN 1.0\nPIXEL_SIZE 0\nLOCAL_ORIGIN 0 0 0\nred.jpg\n", false, 0, 0,
         "PIXEL_SIZE must be a positive number"},
        {"wrong header", "BEGIN IMAGEFILE 1.0\nLOCAL_ORIGIN 0 0 0\nred.jpg\n", false, 0, 0, ""},
    };
    for (const FileCase& c : cases) {
        std::unique_ptr<TextureScreen> screen = Read("case.screen", c.text);
        ASSERT_EQ(screen != nullptr, c.loads) << c.name << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        if (!screen) continue;
        EXPECT_EQ(screen->ImageWidth(), c.width) << c.name;
        EXPECT_EQ(screen->ImageHeight(), c.height) << c.name;
    }
    // The placed picture: 40 x 30 pixels of 0.5 around (1, 2, 3), in x-z.
    std::unique_ptr<TextureScreen> screen = Read("placed.screen", cases[0].text);
    ASSERT_TRUE(screen);
    EXPECT_DOUBLE_EQ(screen->Corner(TextureScreen::TopLeft)[0], -9.0);
    EXPECT_DOUBLE_EQ(screen->Corner(TextureScreen::TopLeft)[2], 10.5);
    EXPECT_DOUBLE_EQ(screen->Corner(TextureScreen::BottomRight)[0], 11.0);
    EXPECT_DOUBLE_EQ(screen->Corner(TextureScreen::BottomRight)[1], 2.0);
}

// The colour at the middle of a 64 x 64 frame drawn for eye.
std::vector<int> MiddleColour(TextureScreen& screen, int eye) {
    DrawContext context;
    context.eye = eye;
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-30, 30, -30, 30, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90, 1, 0, 0);  // look along +y: the screen's front faces us
    glDisable(GL_LIGHTING);
    screen.DrawInteractive(1.0f, context);
    glFinish();
    unsigned char rgba[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

TEST_F(TextureScreenGl, EachEyeSeesItsOwnTexture) {
    std::unique_ptr<TextureScreen> screen =
        Read("stereo.screen", "BEGIN SCREEN 1.0\nLOCAL_ORIGIN 0 0 0\nred.jpg\nblue.jpg\n");
    ASSERT_TRUE(screen) << err;
    ASSERT_TRUE(screen->RightTexture());
    EXPECT_NE(err.find("TextureScreen: right texture filename: "), std::string::npos);
    const std::vector<int> left = MiddleColour(*screen, 0), right = MiddleColour(*screen, 1),
                           mono = MiddleColour(*screen, 2);
    EXPECT_GT(left[0], 150) << "left eye: red";
    EXPECT_LT(left[2], 100);
    EXPECT_GT(right[2], 150) << "right eye: blue";
    EXPECT_LT(right[0], 100);
    EXPECT_EQ(mono, left) << "mono shows the left texture";
}

// Idle passes of 20 ms (drawing for eye, then Update) until done() or
// three seconds passed.
template <typename Done>
bool IdleUntil(TextureScreen& screen, int eye, Done done) {
    for (int i = 0; i < 150; ++i) {
        MiddleColour(screen, eye);
        screen.Update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(TextureScreenGl, MovieWordsAreAnnouncedAndAnEndedMovieStops) {
    std::unique_ptr<TextureScreen> screen = Read("clip.screen", "BEGIN SCREEN 1.0\nLOCAL_ORIGIN 0 0 0\nclip.mpg\n");
    ASSERT_TRUE(screen) << err;
    TextureMap* movie = screen->LeftTexture();
    ASSERT_TRUE(movie);
    NoticeRecorder notices;
    Tcl_Interp* interp = Tcl_CreateInterp();
    const char* play[] = {"play"};
    const char* pause[] = {"pause"};
    const char* stop[] = {"stop"};
    const char* loopOff[] = {"loop", "0"};
    const char* loopOn[] = {"loop"};
    EXPECT_EQ(screen->TellStrings(1, play, interp), TCL_OK);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(screen->TellStrings(1, pause, interp), TCL_OK);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(screen->TellStrings(1, stop, interp), TCL_OK);
    EXPECT_EQ(notices.words, (std::vector<std::string>{"play", "pause", "stop"}));

    // "loop" alone turns looping on: the 0.6 s movie is still playing
    // after a second and a half.
    EXPECT_EQ(screen->TellStrings(1, loopOn, interp), TCL_OK);
    screen->TellStrings(1, play, interp);
    int passes = 0;
    IdleUntil(*screen, 2, [&] { return ++passes >= 75; });
    EXPECT_TRUE(movie->IsPlaying());
    // Looping off: the movie ends, the screen stops by itself and says so.
    EXPECT_EQ(screen->TellStrings(2, loopOff, interp), TCL_OK);
    notices.words.clear();
    EXPECT_TRUE(IdleUntil(*screen, 2, [&] { return !movie->IsPlaying(); }));
    EXPECT_EQ(notices.words, (std::vector<std::string>{"stop"}));
    Tcl_ResetResult(interp);
    screen->ListCommands(interp);
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).rfind("play stop pause loop hide", 0), 0u);
    Tcl_DeleteInterp(interp);
}

TEST_F(TextureScreenGl, MonoViewKeepsTheRightEyeMoviePlaying) {
    std::unique_ptr<TextureScreen> screen =
        Read("pair.screen", "BEGIN SCREEN 1.0\nLOCAL_ORIGIN 0 0 0\nclip.mpg\nright.mpg\n");
    ASSERT_TRUE(screen) << err;
    ASSERT_TRUE(screen->RightTexture());
    NoticeRecorder notices;
    Tcl_Interp* interp = Tcl_CreateInterp();
    const char* play[] = {"play"};
    screen->TellStrings(1, play, interp);
    // Mono passes never bind the right-eye texture; the screen keeps
    // playing while its left movie has frames.
    int passes = 0;
    IdleUntil(*screen, 2, [&] { return ++passes >= 10; });
    EXPECT_TRUE(screen->LeftTexture()->IsPlaying());
    EXPECT_EQ(notices.words, (std::vector<std::string>{"play"}));
    Tcl_DeleteInterp(interp);
}

}  // namespace
