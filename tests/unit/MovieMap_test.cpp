// The movie texture on movies that ffmpeg makes at test time: placement and
// sizing, play, pause, stop and loop through the texture's operations with
// frames that change in the texture, a file that is not a movie, and a
// movie with sound where there is no audio device.  Runs in an OpenGL
// context of the test's own (skipped without a display); SDL video uses the
// dummy driver.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "textures/MovieMap.h"
#include "helpers/movie/MpegSource.h"
#include "GlSuite.h"

namespace {

class MovieMapGl : public GlSuite<32> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UseBuiltMovieDecoder();
        GlSuite::SetUpTestSuite();
        scratch = new ScratchDir();
        dir = scratch->Path();
        // 352 x 240 at 25 frames a second: 1.2 s of pictures, and a second
        // movie of 160 x 120 with a tone.
        haveMovies = std::system(("cd '" + dir + "' && ffmpeg -loglevel error -f lavfi -i "
                                  "testsrc=size=352x240:rate=25 -t 1.2 -c:v mpeg1video -f mpeg1video clip.mpg && "
                                  "ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i "
                                  "sine=frequency=440 -t 1.2 -c:v mpeg1video -c:a mp2 -f mpeg sound.mpg && "
                                  // Still colour bars, as an elementary
                                  // stream, a system stream with and without
                                  // sound, and ffmpeg's own decode of them.
                                  "ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -t 2 "
                                  "-c:v mpeg1video -f mpeg1video bars.m1v && "
                                  "ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -t 2 "
                                  "-c:v mpeg1video -f mpeg bars.mpg && "
                                  "ffmpeg -loglevel error -f lavfi -i smptebars=size=176x144:rate=25 -f lavfi -i "
                                  "sine=frequency=440 -t 2 -c:v mpeg1video -c:a mp2 -f mpeg barsound.mpg && "
                                  "ffmpeg -loglevel error -i bars.mpg -frames:v 1 -f rawvideo -pix_fmt rgba bars.rgba && "
                                  "ffmpeg -loglevel error -f lavfi -i sine=frequency=440 -t 1 -c:a libmp3lame tone.mp3 && "
                                  "ffmpeg -loglevel error -f lavfi -i sine=frequency=440 -t 1 -c:a mp2 -f mpeg tone.mpg && "
                                  "ffmpeg -loglevel error -f lavfi -i testsrc=size=176x144:rate=25 -t 2 "
                                  "-c:v mpeg2video -f vob mpeg2.mpg")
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
        if (!haveMovies) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    static std::string Path(const std::string& name) { return dir + "/" + name; }

    int Load(MovieMap& movie, const std::string& name) {
        movie.SetFilePath(Path(name).c_str());
        testing::internal::CaptureStderr();
        const int result = movie.Load();
        err = testing::internal::GetCapturedStderr();
        return result;
    }
    // Loads name and builds its texture with a first binding, as a window
    // does when it first draws the movie.
    int LoadAndBuild(MovieMap& movie, const std::string& name) {
        const int result = Load(movie, name);
        movie.Bind();
        movie.Unbind();
        return result;
    }

    static ScratchDir* scratch;
    static std::string dir;
    static bool haveMovies;
    std::string err;
};
ScratchDir* MovieMapGl::scratch = nullptr;
std::string MovieMapGl::dir;
bool MovieMapGl::haveMovies = false;

// The texture's texels as RGBA.
std::vector<uint8_t> TextureOf(MovieMap& movie) {
    glBindTexture(GL_TEXTURE_2D, movie.GetTextureName());
    std::vector<uint8_t> texels(static_cast<size_t>(movie.GetTextureWidth()) * movie.GetTextureHeight() * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Idle passes of 20 ms until UpdateFrame uploads and the decoder has passed
// frame; false after two seconds.
bool UploadFrameAfter(MovieMap& movie, int frame) {
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (movie.UpdateFrame() && movie.CurrentFrame() > frame) return true;
    }
    return false;
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST_F(MovieMapGl, MovieGivenDirectlyIsSizedAndPlaced) {
    MovieMap movie;
    ASSERT_EQ(Load(movie, "clip.mpg"), 0) << err;
    EXPECT_NE(err.find("Allocating 352 x 240 surface\n"), std::string::npos) << err;
    EXPECT_FLOAT_EQ(movie.GetWorldWidth(), 352);
    EXPECT_FLOAT_EQ(movie.GetOriginX(), 0);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.UpdateFrame(), 0);
    movie.Bind();
    movie.Unbind();
    EXPECT_EQ(movie.GetTextureWidth(), 512);
    EXPECT_EQ(movie.GetTextureHeight(), 256);
    EXPECT_FLOAT_EQ(movie.GetScaleS(), 352.0f / 512);
    EXPECT_FLOAT_EQ(movie.GetScaleT(), 240.0f / 256);
    EXPECT_DOUBLE_EQ(movie.TexCoordT(0.25f), 0.25 * 240.0 / 256);
    EXPECT_EQ(TextureOf(movie)[0], 127);  // grey until the first frame
}

TEST_F(MovieMapGl, WorldFilePlacesTheMovie) {
    std::ofstream(Path("clip.mgw")) << "2 0 0 -2 100 900\nREPEAT\n";
    MovieMap movie;
    ASSERT_EQ(Load(movie, "clip.mgw"), 0) << err;
    EXPECT_TRUE(movie.GetRepeat());
    EXPECT_FLOAT_EQ(movie.GetWorldWidth(), 704);
    EXPECT_FLOAT_EQ(movie.GetWorldHeight(), 480);
    EXPECT_FLOAT_EQ(movie.GetOriginX(), 100);
    EXPECT_FLOAT_EQ(movie.GetOriginY(), 420);
    movie.Bind();
    movie.Unbind();
    EXPECT_EQ(movie.GetTextureWidth(), 512);
    EXPECT_EQ(movie.GetTextureHeight(), 256);
    // Draped, the frame's top edge (y 900) is t = 0 and its bottom edge
    // (y 420) t = scaleT: spanT = 256 / 240 * 480 = 512.
    const double geoRef[3] = {100, 420, 0};
    const float position[3] = {0, 0, 0};
    movie.BindWithTexGen(geoRef, position);
    GLdouble plane[4], matrix[16];
    glGetTexGendv(GL_T, GL_OBJECT_PLANE, plane);
    glGetDoublev(GL_TEXTURE_MATRIX, matrix);
    movie.Unbind();
    EXPECT_DOUBLE_EQ(plane[1], -1.0 / 512);
    EXPECT_NEAR(matrix[13], 480.0 / 512, 1e-9);
    EXPECT_NEAR(matrix[13] + plane[1] * 480, 0, 1e-9);
}

TEST_F(MovieMapGl, PlayPauseStopAndLoopThroughTheTexture) {
    MovieMap movie;
    ASSERT_EQ(LoadAndBuild(movie, "clip.mpg"), 0) << err;
    const std::vector<uint8_t> grey = TextureOf(movie);
    movie.Play();
    EXPECT_TRUE(movie.IsPlaying());
    ASSERT_TRUE(UploadFrameAfter(movie, 2));
    const std::vector<uint8_t> early = TextureOf(movie);
    EXPECT_NE(early, grey);
    ASSERT_TRUE(UploadFrameAfter(movie, movie.CurrentFrame() + 5));
    EXPECT_NE(TextureOf(movie), early);  // the frames change in the texture

    // Pause keeps the place; Play goes on from it.
    movie.Pause();
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.UpdateFrame(), 0);
    const int paused = movie.CurrentFrame();
    Wait(200);
    EXPECT_LE(movie.CurrentFrame(), paused + 1);
    movie.Play();
    ASSERT_TRUE(UploadFrameAfter(movie, paused));
    EXPECT_GE(movie.CurrentFrame(), paused);

    // Stop rewinds: the next Play starts from the first frames.
    movie.Stop();
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_LT(movie.CurrentFrame(), 3);
    movie.Play();
    ASSERT_TRUE(UploadFrameAfter(movie, 0));
    EXPECT_LT(movie.CurrentFrame(), paused);

    // A loaded movie loops: well past its 1.2 s it still plays.
    Wait(1500);
    EXPECT_EQ(movie.UpdateFrame(), 1);
    // Without looping it stops at its end, still marked as playing.
    movie.SetLoop(false);
    Wait(1800);
    EXPECT_EQ(movie.UpdateFrame(), 0);
    EXPECT_TRUE(movie.IsPlaying());
}

TEST_F(MovieMapGl, FileThatIsNotAMovieIsRefused) {
    std::ofstream(Path("text.mpg")) << "not a movie at all\n";
    MovieMap movie;
    EXPECT_EQ(Load(movie, "text.mpg"), 1);
    EXPECT_EQ(err, Path("text.mpg") + " is not an MPEG movie\n");
    EXPECT_FALSE(movie.HasMovie());
    EXPECT_EQ(Load(movie, "missing.mpg"), 1);
    EXPECT_EQ(err, "");
    // Empty, as a new one is: nothing plays, nothing binds.
    movie.Play();
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.UpdateFrame(), 0);
    movie.Bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    movie.Unbind();
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie.LoadOrCreateDefault(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Creating default image\n");
    EXPECT_EQ(movie.GetTextureWidth(), 512);
    EXPECT_FALSE(movie.HasMovie());
}

TEST_F(MovieMapGl, MovieWithSoundPlays) {
    MovieMap movie;
    ASSERT_EQ(Load(movie, "sound.mpg"), 0) << err;
    ASSERT_TRUE(movie.HasAudioDevice());
    movie.Bind();
    movie.Unbind();
    movie.Play();
    ASSERT_TRUE(UploadFrameAfter(movie, 3));
    movie.Stop();
}

TEST_F(MovieMapGl, WithoutAnAudioDeviceThePicturesStillPlay) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MovieMap movie;
    // The decoder process opens the device for a movie with sound.
    ASSERT_EQ(Load(movie, "sound.mpg"), 0) << err;
    EXPECT_NE(err.find("Unable to open audio!\n"), std::string::npos) << err;
    EXPECT_FALSE(movie.HasAudioDevice());
    movie.Bind();
    movie.Unbind();
    movie.Play();
    ASSERT_TRUE(UploadFrameAfter(movie, 3));
    movie.Stop();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The mean difference, per colour sample, of the frame in the texture (rows
// top first, as the surface holds them) and a top-first RGBA picture.
double MeanDifference(const std::vector<uint8_t>& texels, int textureWidth, const std::string& rgba, int w, int h) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(texels[(static_cast<size_t>(y) * textureWidth + x) * 4 + c]) -
                                int(static_cast<uint8_t>(rgba[(static_cast<size_t>(y) * w + x) * 4 + c])));
    return sum / (3.0 * w * h);
}

// The still colour bars, in every form ffmpeg writes MPEG-1 with, show the
// bars ffmpeg itself decodes, not the black or grey of a movie that plays
// no pictures.  The two decoders' colour conversions differ by about 12
// levels on average (SMPEG keeps video range); black differs by over 100.
TEST_F(MovieMapGl, EveryMpeg1FormShowsThePicturesFfmpegDecodes) {
    const std::string want = ReadAll(Path("bars.rgba"));
    ASSERT_EQ(want.size(), 176u * 144 * 4);
    for (const char* name : {"bars.m1v", "bars.mpg", "barsound.mpg"}) {
        MovieMap movie;
        ASSERT_EQ(Load(movie, name), 0) << name << ": " << err;
        movie.Bind();
        movie.Unbind();
        movie.Play();
        ASSERT_TRUE(UploadFrameAfter(movie, 3)) << name;
        const double difference = MeanDifference(TextureOf(movie), movie.GetTextureWidth(), want, 176, 144);
        EXPECT_LT(difference, 20) << name;
        movie.Stop();
    }
}

// Files that are no MPEG-1 movie are refused before the decoder opens
// them, with a message that says what plays.
TEST_F(MovieMapGl, AudioAndMpeg2AreRefusedSayingWhatPlays) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"tone.mp3", " is MPEG audio, without pictures: movie textures play MPEG-1 video: a system stream (.mpg) "
                     "or a video stream (.m1v, .mpv)\n"},
        {"tone.mpg", " holds no video stream: movie textures play MPEG-1 video: a system stream (.mpg) or a "
                     "video stream (.m1v, .mpv)\n"},
        {"mpeg2.mpg", " is an MPEG-2 program stream: movie textures play MPEG-1 video: a system stream (.mpg) or "
                      "a video stream (.m1v, .mpv)\n"},
    };
    for (const auto& c : cases) {
        MovieMap movie;
        EXPECT_EQ(Load(movie, c.name), 1) << c.name;
        EXPECT_EQ(err, Path(c.name) + c.message);
        EXPECT_FALSE(movie.HasMovie());
    }
}

// Movies cut short: those that hold no whole first picture are refused
// with a message; those cut later play to where their data ends and stop.
TEST_F(MovieMapGl, TruncatedMoviesAreRefusedOrStopWhereTheirDataEnds) {
    const std::string system = ReadAll(Path("bars.mpg")), video = ReadAll(Path("bars.m1v"));
    WriteAll(Path("start.mpg"), std::string("\0\0\1\xB3", 4));
    WriteAll(Path("cut.mpg"), system.substr(0, 870));
    std::ofstream(Path("cut.mgw")) << "1 0 0 -1 0 0\n";
    WriteAll(Path("cutvideo.mpg"), video.substr(0, 870));
    const struct {
        const char* name;
        const char* message;
    } refused[] = {
        {"start.mpg", " is cut short or damaged: it has no complete sequence header\n"},
        {"cut.mgw", " is cut short or damaged: it holds no complete picture\n"},
        {"cutvideo.mpg", " is cut short or damaged: it holds no complete picture\n"},
    };
    for (const auto& c : refused) {
        MovieMap movie;
        EXPECT_EQ(Load(movie, c.name), 1) << c.name;
        const std::string shown = std::string(c.name) == "cut.mgw" ? "cut.mpg" : c.name;
        EXPECT_NE(err.find(Path(shown) + c.message), std::string::npos) << err;
        EXPECT_FALSE(movie.HasMovie());
    }
    // Cut in the middle of a packet (with and without sound), and of a
    // picture header.
    size_t header = video.find(std::string("\0\0\1\0", 4), video.size() / 2);
    ASSERT_NE(header, std::string::npos);
    WriteAll(Path("half.mpg"), system.substr(0, system.size() / 2 + 100));
    WriteAll(Path("halfvideo.mpg"), video.substr(0, header + 6));
    const std::string withSound = ReadAll(Path("barsound.mpg"));
    WriteAll(Path("halfsound.mpg"), withSound.substr(0, withSound.size() / 2 + 100));
    for (const char* name : {"half.mpg", "halfvideo.mpg", "halfsound.mpg"}) {
        MovieMap movie;
        ASSERT_EQ(Load(movie, name), 0) << name << ": " << err;
        movie.Bind();
        movie.Unbind();
        movie.SetLoop(false);
        movie.Play();
        ASSERT_TRUE(UploadFrameAfter(movie, 2)) << name;
        bool stopped = false;
        for (int i = 0; i < 500 && !stopped; ++i) {
            Wait(20);
            stopped = movie.UpdateFrame() == 0;
        }
        EXPECT_TRUE(stopped) << name << " did not stop at the end of its data";
        movie.Stop();
    }
}

}  // namespace

namespace {

// The words after the file's name when the decoder crashed: the signal, or
// in a sanitizer build the sanitizer's report of it.
bool SaysDecoderCrashed(const std::string& text, const std::string& path) {
    return text.find(path + ": the movie decoder stopped on this file (SIGSEGV)") != std::string::npos ||
           text.find(path + ": the movie decoder stopped on this file (a sanitizer report)") != std::string::npos;
}

// Idle passes until UpdateFrame answers 0 (at most three seconds); what
// they wrote on the error stream.
std::string PassesUntilStopped(MovieMap& movie) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 150 && movie.UpdateFrame() != 0; ++i) Wait(20);
    return testing::internal::GetCapturedStderr();
}

// A decoder killed from outside while the movie plays: the texture keeps
// the last frame it had, the movie says once how its decoder stopped and
// says it again when told to play, and nothing plays any more.
TEST_F(MovieMapGl, ADecoderKilledFromOutsideLeavesItsLastFrameAndSaysSo) {
    MovieMap movie;
    ASSERT_EQ(LoadAndBuild(movie, "clip.mpg"), 0) << err;
    const std::vector<uint8_t> grey = TextureOf(movie);
    movie.Play();
    ASSERT_TRUE(UploadFrameAfter(movie, 3));
    ASSERT_GT(movie.DecoderPid(), 0);
    ASSERT_EQ(kill(movie.DecoderPid(), SIGSEGV), 0);
    const std::string said = PassesUntilStopped(movie);
    EXPECT_TRUE(SaysDecoderCrashed(said, Path("clip.mpg"))) << said;
    EXPECT_FALSE(movie.DecoderRunning());
    EXPECT_TRUE(SaysDecoderCrashed(movie.StoppedBecause(), Path("clip.mpg"))) << movie.StoppedBecause();
    const std::vector<uint8_t> last = TextureOf(movie);
    EXPECT_NE(last, grey);
    EXPECT_EQ(PassesUntilStopped(movie), "");  // said once
    EXPECT_EQ(TextureOf(movie), last);
    // Told to play: said again, nothing plays; the last frame still binds.
    testing::internal::CaptureStderr();
    movie.Play();
    EXPECT_TRUE(SaysDecoderCrashed(testing::internal::GetCapturedStderr(), Path("clip.mpg")));
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.UpdateFrame(), 0);
    movie.Bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    movie.Unbind();
    movie.Stop();
    movie.SetLoop(true);
    // A new load starts a new decoder.
    ASSERT_EQ(Load(movie, "clip.mpg"), 0) << err;
    EXPECT_TRUE(movie.DecoderRunning());
    EXPECT_EQ(movie.StoppedBecause(), "");
}

// A decoder that hangs (stopped from outside) is given a few seconds for
// each word and then ended: the word returns, and the movie says so.
TEST_F(MovieMapGl, ADecoderThatDoesNotAnswerIsEnded) {
    MovieMap movie;
    ASSERT_EQ(LoadAndBuild(movie, "clip.mpg"), 0) << err;
    movie.Play();
    ASSERT_TRUE(UploadFrameAfter(movie, 1));
    const pid_t pid = movie.DecoderPid();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    testing::internal::CaptureStderr();
    movie.Pause();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, Path("clip.mpg") + ": the movie decoder did not answer in 5 s\n");
    EXPECT_FALSE(movie.DecoderRunning());
    EXPECT_NE(kill(pid, 0), 0);  // ended and reaped
    EXPECT_FALSE(movie.IsPlaying());
}

// A folder of the test's own whose kv-movie is a script: movie textures
// start it in place of the real decoder while this lives.
class ScriptedDecoder {
public:
    explicit ScriptedDecoder(const std::string& folder) : folder(folder) {
        EXPECT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
        setenv("KV_HELPER_DIR", folder.c_str(), 1);
    }
    ~ScriptedDecoder() { UseBuiltMovieDecoder(); }
    // The script: a shell script's body after its first line.
    void Script(const std::string& body) {
        std::ofstream(folder + "/kv-movie") << "#!/bin/sh\n" << body;
        EXPECT_EQ(std::system(("chmod +x '" + folder + "/kv-movie'").c_str()), 0);
    }

private:
    std::string folder;
};

// Decoders that say what no decoder says, made up as scripts in place of
// kv-movie: each load is refused with a message naming the file.
TEST_F(MovieMapGl, ADecoderThatSaysNonsenseIsRefused) {
    ScriptedDecoder fake(Path("fake"));
    const struct {
        const char* says;  // what the script does after reading its request
        const char* message;
    } cases[] = {
        {"printf 'size 352 240\\n'; read -r frames; printf 'ready 999 999 0\\n'",
         ": the movie decoder said what no movie decoder says"},
        {"printf 'size 5000 240\\n'", ": the movie decoder said what no movie decoder says"},
        {"printf 'size 3000 3000\\n'", " holds no pictures of a size this texture shows"},
        {"printf 'size 352 240\\n'; read -r frames; kill -SEGV $$", ": the movie decoder stopped on this file (SIGSEGV)"},
        {"printf 'ready 352 240 7\\n'", ": the movie decoder said what no movie decoder says"},
        {"head -c 100000 /dev/zero | tr '\\0' x", ": the movie decoder said what no movie decoder says"},
        {"printf 'refused nopicture\\n'; exit 1", ": no picture of this movie could be decoded"},
        {"printf 'refused decoder \\033[31mred\\n'; exit 1", ": ?[31mred"},
        {"kill -SEGV $$", ": the movie decoder stopped on this file (SIGSEGV)"},
        {"exit 3", ": the movie decoder ended with exit code 3"},
        {"exit 0", ": the movie decoder ended by itself"},
    };
    for (const auto& c : cases) {
        fake.Script(std::string("head -n 1 >/dev/null\n") + c.says + "\nsleep 1\n");
        MovieMap movie;
        EXPECT_EQ(Load(movie, "clip.mpg"), 1) << c.says;
        EXPECT_NE(err.find(Path("clip.mpg") + c.message + "\n"), std::string::npos) << c.says << ": " << err;
        EXPECT_FALSE(movie.HasMovie());
    }
}

}  // namespace

namespace {

// The words each movie gives its decoder, written down by a script in the
// decoder's place that says it has a movie of the clip's size with sound:
// play, pause, stop and loop reach it as words, and only the movie played
// last is heard.
TEST_F(MovieMapGl, TheWordsReachTheDecoderAndTheMoviePlayedLastIsHeard) {
    const std::string folder = Path("listening");
    ScriptedDecoder fake(folder);
    fake.Script("head -n 1 >/dev/null\necho 'size 352 240'\nread -r frames\necho 'ready 352 240 1'\n"
                "while read -r word; do [ \"$word\" = quit ] && exit 0; echo \"$word\" >>'" +
                folder + "/words.'$$; echo ok; done\n");
    {
        MovieMap first, second;
        ASSERT_EQ(Load(first, "clip.mpg"), 0) << err;
        ASSERT_EQ(Load(second, "clip.mpg"), 0) << err;
        EXPECT_TRUE(first.HasAudioDevice());
        const std::string firstWords = folder + "/words." + std::to_string(first.DecoderPid());
        const std::string secondWords = folder + "/words." + std::to_string(second.DecoderPid());
        first.Play();
        first.SetLoop(false);
        first.Pause();
        first.Play();
        second.Play();  // heard now: the first is silenced
        second.Stop();
        first.Play();  // and heard again
        EXPECT_EQ(ReadAll(firstWords), "sound 1\nplay\nloop 0\npause\nplay\nsound 0\nsound 1\nplay\n");
        EXPECT_EQ(ReadAll(secondWords), "sound 1\nplay\nstop\nsound 0\n");
    }
}

}  // namespace

// A stop rewinds: after a stop, whether the movie had played to its end or
// was stopped half way, the next play shows every frame again, as many as
// the first play to the end showed.  (That the counter starts again from
// nought says nothing: it is the decoder's own count since the stop.)
TEST_F(MovieMapGl, AfterAStopThePlayShowsTheWholeMovieAgain) {
    MovieMap movie;
    ASSERT_EQ(LoadAndBuild(movie, "clip.mpg"), 0) << err;
    movie.SetLoop(false);
    // Plays from the start to the end; the frames the decoder showed.
    auto playToTheEnd = [&](int stopAfter) {
        movie.Play();
        if (!UploadFrameAfter(movie, stopAfter)) return -1;
        if (stopAfter > 0) return movie.CurrentFrame();
        for (int i = 0; i < 200 && movie.UpdateFrame() != 0; ++i) Wait(20);
        return movie.CurrentFrame();
    };
    const int whole = playToTheEnd(0);
    ASSERT_GE(whole, 25);  // 1.2 s at 25 frames a second
    movie.Stop();
    EXPECT_GE(playToTheEnd(0), whole - 1) << "after a stop at the end";
    movie.Stop();
    ASSERT_GE(playToTheEnd(whole / 2), whole / 2) << "half way";
    movie.Stop();
    EXPECT_GE(playToTheEnd(0), whole - 1) << "after a stop half way";
}
