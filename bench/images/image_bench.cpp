// Image and movie texture benchmark (run by hand, see run.sh).
//
//   image_bench DIR
//
// DIR holds what run.sh made with ImageMagick and ffmpeg: big.jpg and
// big.tif (8192 x 8192) and movie.mpg (MPEG-1, 640 x 480, 30 frames a
// second).  It measures:
//   - the viewer showing each picture as a user does (korvel3d -f on a
//     texture screen of the picture, a whole process through measure_run:
//     start, the picture read by kv-decode and loaded as a texture with its
//     mipmaps, the first frame drawn, exit; a picture given alone with -f
//     is only listed, not decoded, until something shows it) in turn with
//     the fastest tool that decodes it, a whole process too (djpeg for the
//     JPEG, tifftopnm for the TIFF, output discarded), five pairs, and the
//     viewer opening nothing beside them; medians and ranges;
//   - in an 800 x 600 GLUT window of this process, loading each picture as
//     a texture (ImageMap: decode, fit to the largest texture OpenGL takes,
//     level 0 and mipmaps uploaded), median of five, and, beside it, the
//     renderer alone making a store of that size with every level from
//     texels in memory (the least any picture of that size can take here);
//   - a movie texture playing for its whole length while every pass of the
//     loop uploads the new frame (UpdateFrame, as the idle pass does) and
//     draws the textured quad with a 256 x 256 lit grid behind it: the frames
//     the decoder showed and the frames that reached the texture, each as a
//     ratio of the movie's 30 frames a second.
#include <GL/freeglut.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../common/MeasuredHelper.h"
#include "../common/Pairs.h"
#include "../common/SpawnedRun.h"
#include "../common/ViewerRun.h"
#include "core/HeapRetention.h"
#include "helpers/HelperProcess.h"
#include "helpers/DecoderClient.h"
#include "textures/ImageMap.h"
#include "textures/MovieMap.h"
#include "textures/pictures/LibraryPictures.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Pairs of runs of each side.
constexpr int Rounds = 5;

// Seconds of each of Rounds loads as a texture, ending with the upload;
// side := the texture's width.
std::vector<double> LoadTexture(const std::string& path, int& side) {
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        ImageMap map;
        map.SetFilePath(path.c_str());
        const double t0 = Now();
        if (map.Load() != 0) {
            std::fprintf(stderr, "cannot load %s as a texture\n", path.c_str());
            std::exit(1);
        }
        map.Build();
        glFinish();
        side = map.GetTextureWidth();
        times.push_back(Now() - t0);
    }
    return times;
}

// Seconds of each of Rounds uploads of a side x side texture with every
// mipmap level, from texels already in memory and in the order the viewer
// uses (the filter first, level 0, then each level): what the renderer
// alone takes to make the store, with no decode, fit or averaging.  The
// texels' values do not matter to the renderer's time.
std::vector<double> StoreAlone(int side) {
    std::vector<double> times;
    const size_t bytes = static_cast<size_t>(side) * side * 4;
    std::unique_ptr<uint8_t[]> texels(new uint8_t[bytes]);
    for (size_t i = 0; i < bytes; ++i) texels[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    for (int i = 0; i < Rounds; ++i) {
        GLuint name = 0;
        glGenTextures(1, &name);
        const double t0 = Now();
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        int level = 0;
        for (int s = side; s >= 1; s /= 2, ++level)
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
        // One textured quad makes the renderer finish the store.
        glEnable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
        times.push_back(Now() - t0);
        glDeleteTextures(1, &name);
    }
    return times;
}

// The child of --drape: memory of one picture loaded as a texture, in KiB:
// resident before the load (after a small texture has brought in what the
// renderer keeps for textures), the peak during load and upload, resident
// after, and the GL store of every level; then the load's seconds and the
// peak of the largest decoder process it ran that has ended (0 when none).
// throughDecoder: the picture is read by kv-decode, as the viewer reads
// JPEG and TIFF files, else by the reader in this process.  The peak is
// this whole process's (VmHWM): the decoder's shared memory counts in it
// once mapped here, and what the decoder has written and this process not
// yet mapped counts in the decoder's peak.  The decoders start through
// measure_run (MeasuredHelper): started from this process, which holds GL
// and, for a replacement, the picture, a decoder's peak would count this
// process's.
int DrapeMemory(const char* path, bool throughDecoder) {
    MeasuredHelper measured;
    if (throughDecoder) {
        const std::string decoder = HelperProcess::FindExecutable("kv-decode");
        char* here = getcwd(nullptr, 0);
        const std::string dir = here ? here : "";
        std::free(here);
        if (decoder.empty() || dir.empty() ||
            !measured.Prepare(SpawnedRun::StarterBesideThisProgram(), {decoder}, dir))
            return 1;
        DecoderClient::Instance().Use(measured.Executable(), HelperLimits::FromEnvironment());
        // As the viewer does once its window is up.
        DecoderClient::Instance().StartAhead();
    }
    {
        ImageMap warm;  // the built-in default picture, built at once
        glFinish();
    }
    const long before = OwnStatusKiB("VmRSS");
    const double t0 = Now();
    ImageMap map;
    map.SetFilePath(path);
    if (map.Load() != 0) return 1;
    map.Build();
    glFinish();
    const double seconds = Now() - t0;
    const long after = OwnStatusKiB("VmRSS"), peak = OwnStatusKiB("VmHWM");
    if (!map.IsBuilt() || map.GetTexels() || map.GetTextureWidth() < 2) return 1;
    double store = 0;
    for (int level = 0; level <= map.GetMipLevels(); ++level)
        store += double(std::max(1, map.GetTextureWidth() >> level)) * std::max(1, map.GetTextureHeight() >> level) * 4;
    const long decoderPeak = std::max(0L, measured.LargestPeakKiB());
    // The decoders started ahead of need, waiting: their memory is the
    // viewer's too.
    const long waiting = DescendantsStatusKiB("VmHWM");
    // The decoders still waiting end before their folder goes.
    DecoderClient::Instance().Stop();
    std::printf("%ld %ld %ld %.0f %.3f %ld %ld\n", before, peak, after, store / 1024.0, seconds, decoderPeak, waiting);
    return 0;
}

// Seconds of one whole-process run (negative when it failed).
double Seconds(const SpawnedRun& run) { return run.ok ? run.seconds : -1.0; }

// A texture screen of the picture at path, one unit a pixel at the origin,
// written beside it; its path.
std::string ScreenOf(const std::string& path) {
    const std::string screen = path + ".screen";
    if (FILE* f = std::fopen(screen.c_str(), "w")) {
        std::fprintf(f, "BEGIN SCREEN 1.0\nPOSITION 0 0 0\nPIXEL_SIZE 1\nLOCAL_ORIGIN 0 0 0\n%s\n", path.c_str());
        std::fclose(f);
    }
    return screen;
}

// A lit 256 x 256 grid of quads, standing in for the scene behind a screen.
void DrawScene() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glColor3f(0.6f, 0.7f, 0.8f);
    for (int j = 0; j < 256; ++j) {
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= 256; ++i) {
            for (int k = 0; k < 2; ++k) {
                const float x = i / 128.0f - 1.0f, y = (j + k) / 128.0f - 1.0f;
                const float z = 0.1f * std::sin(6 * x) * std::cos(5 * y);
                glNormal3f(-0.6f * std::cos(6 * x) * std::cos(5 * y), 0.5f * std::sin(6 * x) * std::sin(5 * y), 1);
                glVertex3f(x, y, z - 0.5f);
            }
        }
        glEnd();
    }
    glDisable(GL_LIGHTING);
}

void PlayMovie(const std::string& path) {
    MovieMap movie;
    movie.SetFilePath(path.c_str());
    if (movie.Load() != 0) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        std::exit(1);
    }
    movie.SetLoop(false);
    movie.Play();
    int lastFrame = -1, reached = 0, passes = 0;
    const double t0 = Now();
    double passTime = 0;
    while (movie.IsPlaying()) {
        const double p0 = Now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -0.75, 0.75, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -2.5f);
        glRotatef(-30, 1, 0, 0);
        DrawScene();
        const int frame = movie.CurrentFrame();
        if (movie.UpdateFrame() == 0 && movie.IsBuilt()) break;  // the movie ended
        if (frame != lastFrame) {
            ++reached;
            lastFrame = frame;
        }
        movie.Bind();
        glBegin(GL_QUADS);
        glTexCoord2d(0, movie.TexCoordT(1));
        glVertex3f(-0.8f, 0, -0.6f);
        glTexCoord2d(movie.GetScaleS(), movie.TexCoordT(1));
        glVertex3f(0.8f, 0, -0.6f);
        glTexCoord2d(movie.GetScaleS(), movie.TexCoordT(0));
        glVertex3f(0.8f, 0, 0.6f);
        glTexCoord2d(0, movie.TexCoordT(0));
        glVertex3f(-0.8f, 0, 0.6f);
        glEnd();
        movie.Unbind();
        glutSwapBuffers();
        glFinish();
        glutMainLoopEvent();
        passTime += Now() - p0;
        ++passes;
    }
    const double seconds = Now() - t0;
    const int shown = movie.CurrentFrame() > lastFrame ? movie.CurrentFrame() : lastFrame;
    std::printf("\nmovie %s: %.2f s, %d passes (%.1f ms a pass)\n\n", path.c_str(), seconds, passes,
                passes ? 1000.0 * passTime / passes : 0.0);
    std::printf("| movie 640 x 480, 30 fps | frames | frames a second | ratio to the movie's rate |\n");
    std::printf("|---|---|---|---|\n");
    std::printf("| decoded | %d | %.1f | %.2f |\n", shown, shown / seconds, shown / seconds / 30.0);
    std::printf("| reached the texture while drawn | %d | %.1f | %.2f |\n", reached, reached / seconds,
                reached / seconds / 30.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: image_bench DIR\n");
        return 64;
    }
    const bool drape = argc == 3 && (std::string(argv[1]) == "--drape" || std::string(argv[1]) == "--drape-decoder");
    std::string dir = argv[1];
    // The drape children run in the work directory: its path is made whole.
    if (!drape) {
        char* whole = realpath(argv[1], nullptr);
        if (!whole) return 64;
        dir = whole;
        std::free(whole);
    }
    // As the program does at start-up.
    HeapRetention::Apply();
    // The pictures read in this process (as a texture here, and --drape)
    // need the JPEG and TIFF readers, which the viewer itself leaves to
    // kv-decode.
    LibraryPictures::Install();
    int gargc = 1;
    char* gargv[] = {argv[0], nullptr};
    glutInit(&gargc, gargv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(800, 600);
    glutCreateWindow("image benchmark");
    glutDisplayFunc([] {});
    glEnable(GL_DEPTH_TEST);
    if (drape) return DrapeMemory(argv[2], std::string(argv[1]) == "--drape-decoder");
    // How busy the machine was: the figures of a shared machine vary with it.
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("load average at the start: %s", text);
        std::fclose(load);
    }

    // The viewer and the peer, each a whole process, in turn.
    std::printf("| file | viewer showing it (whole process) | peer | peer's decode (whole process) | viewer / peer | "
                "the empty viewer | as a texture in this process (texture side) | "
                "the renderer's store alone (every level, from memory) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const char* name : {"big.jpg", "big.tif"}) {
        const std::string path = dir + "/" + name;
        const bool jpeg = std::string(name) == "big.jpg";
        const std::vector<std::string> peer =
            jpeg ? std::vector<std::string>{"djpeg", path} : std::vector<std::string>{"tifftopnm", path};
        const std::string screen = ScreenOf(path);
        const Pairs pairs = Pairs::Run(
            Rounds, [&] { return Seconds(RunViewer({"-f", screen}, dir)); },
            [&] { return Seconds(SpawnedRun::Run(peer, dir, false)); });
        std::vector<double> empty;
        for (int i = 0; i < Rounds; ++i) empty.push_back(Seconds(RunViewer({}, dir)));
        std::remove(screen.c_str());
        int side = 0;
        const std::vector<double> texture = LoadTexture(path, side);
        if (!pairs.ok) {
            std::printf("| %s | failed | %s | | | | | |\n", name, peer[0].c_str());
            continue;
        }
        const std::vector<double> store = StoreAlone(side);
        std::printf("| %s | %s | %s | %s | %s | %s | %s (%d) | %s |\n", name, MedianRange(pairs.a, 2, "s").c_str(),
                    peer[0].c_str(), MedianRange(pairs.b, 2, "s").c_str(), MedianRange(pairs.ratio, 2, "").c_str(),
                    MedianRange(empty, 2, "s").c_str(), MedianRange(texture, 2, "s").c_str(), side,
                    MedianRange(store, 2, "s").c_str());
        std::fflush(stdout);
    }
    // Memory of each picture as a drape, in a process of its own: read by
    // the decoder process, as the viewer reads JPEG and TIFF pictures, and
    // by the reader in the process (tests, and files without a decoder).
    std::printf("\n| file | read by | GL store (every level) | added at the peak | peak / store | added after the load "
                "| after / store | load | decoder's peak | decoders waiting ahead (their peaks) | peak with them / store |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const char* name : {"big.jpg", "big.tif"}) {
        for (const char* mode : {"--drape-decoder", "--drape"}) {
            const bool decoder = std::string(mode) == "--drape-decoder";
            const char* by = decoder ? "kv-decode (the viewer's way)" : "this process";
            const SpawnedRun run = SpawnedRun::Run({"/proc/self/exe", mode, dir + "/" + name}, dir);
            long before = 0, peak = 0, after = 0, decoderPeak = 0, waiting = 0;
            double store = 0, seconds = 0;
            if (!run.ok || std::sscanf(run.output.c_str(), "%ld %ld %ld %lf %lf %ld %ld", &before, &peak, &after,
                                       &store, &seconds, &decoderPeak, &waiting) != 7 || store <= 0) {
                std::printf("| %s | %s | failed | | | | | | | | |\n", name, by);
                continue;
            }
            std::printf("| %s | %s | %.0f MiB | %.0f MiB | %.2f | %.0f MiB | %.2f | %.2f s | %s | %.0f MiB | %.2f |\n",
                        name, by, store / 1024.0, (peak - before) / 1024.0, (peak - before) / store,
                        (after - before) / 1024.0, (after - before) / store, seconds,
                        decoder ? (std::to_string(decoderPeak / 1024) + " MiB").c_str() : "-", waiting / 1024.0,
                        (peak - before + waiting) / store);
            std::fflush(stdout);
        }
    }
    PlayMovie(dir + "/movie.mpg");
    return 0;
}
