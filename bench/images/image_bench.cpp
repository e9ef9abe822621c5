// Image and movie texture benchmark (run by hand, see run.sh).
//
//   image_bench DIR
//
// DIR holds what run.sh made with ImageMagick and ffmpeg: big.jpg and
// big.tif (8192 x 8192) and movie.mpg (MPEG-1, 640 x 480, 30 frames a
// second).  It measures, in an 800 x 600 GLUT window:
//   - decoding each image through the program's reader (Zb_Raster), and
//     loading it as a texture (ImageMap: decode, fit to the largest texture
//     OpenGL takes, level 0 and mipmaps uploaded), best of two;
//   - ImageMagick's convert decoding the same file to RGBA bytes, best of two;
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../common/MeasuredHelper.h"
#include "../common/SpawnedRun.h"
#include "core/HeapRetention.h"
#include "helpers/HelperProcess.h"
#include "helpers/DecoderClient.h"
#include "textures/ImageMap.h"
#include "textures/MovieMap.h"
#include "textures/Zb_Raster.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Seconds of the faster of two decodes through the program's reader.
double DecodeRaster(const std::string& path) {
    double best = 1e30;
    for (int i = 0; i < 2; ++i) {
        Zb_Raster raster;
        const double t0 = Now();
        if (raster.LoadFromFile(path.c_str(), 0) != 0) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            std::exit(1);
        }
        best = std::fmin(best, Now() - t0);
    }
    return best;
}

// Seconds of the faster of two loads as a texture, ending with the upload;
// side := the texture's width.
double LoadTexture(const std::string& path, int& side) {
    double best = 1e30;
    for (int i = 0; i < 2; ++i) {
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
        best = std::fmin(best, Now() - t0);
    }
    return best;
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
    // The decoders still waiting end before their folder goes.
    DecoderClient::Instance().Stop();
    std::printf("%ld %ld %ld %.0f %.3f %ld\n", before, peak, after, store / 1024.0, seconds, decoderPeak);
    return 0;
}

// The median of values (which it sorts).
double Median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A picture draped the viewer's way (read by kv-decode, every level on the
// card) against the quickest decoders of its format writing its pixels,
// each a whole process timed from its spawn to its exit, in Pairs
// interleaved rounds; medians.  The drape's process also starts OpenGL and
// a window, which the decoders do not: its own load (decoder start to the
// last level) is given beside it.
void WholeProcessPairs(const std::string& dir, const std::string& name) {
    const int Pairs = 7;
    const std::string path = dir + "/" + name;
    const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    struct Peer {
        const char* label;
        std::vector<std::string> argv;
        std::vector<double> seconds;
    };
    std::vector<Peer> peers;
    if (jpeg) {
        peers.push_back({"djpeg", {"djpeg", "-outfile", "/dev/null", path}, {}});
    } else {
        peers.push_back({"tiffcp", {"tiffcp", "-c", "none", path, dir + "/peer-copy.tif"}, {}});
        peers.push_back({"convert", {"convert", path, "-depth", "8", "rgba:/dev/null"}, {}});
    }
    std::vector<double> drape, load;
    for (int i = 0; i < Pairs; ++i) {
        const SpawnedRun run = SpawnedRun::Run({"/proc/self/exe", "--drape-decoder", path}, dir);
        long before = 0, peak = 0, after = 0, decoderPeak = 0;
        double store = 0, seconds = 0;
        if (!run.ok || std::sscanf(run.output.c_str(), "%ld %ld %ld %lf %lf %ld", &before, &peak, &after, &store,
                                   &seconds, &decoderPeak) != 6) {
            std::printf("| %s | the drape failed | | | | |\n", name.c_str());
            return;
        }
        drape.push_back(run.seconds);
        load.push_back(seconds);
        for (Peer& peer : peers) {
            const SpawnedRun other = SpawnedRun::Run(peer.argv, dir, false);
            if (!other.ok) {
                std::printf("| %s | %s failed | | | | |\n", name.c_str(), peer.label);
                return;
            }
            peer.seconds.push_back(other.seconds);
        }
    }
    std::remove((dir + "/peer-copy.tif").c_str());
    const Peer* fastest = nullptr;
    double fastestSeconds = 1e30;
    for (Peer& peer : peers) {
        const double m = Median(peer.seconds);
        if (m < fastestSeconds) fastestSeconds = m, fastest = &peer;
    }
    const double whole = Median(drape), own = Median(load);
    std::printf("| %s | %.3f s | %.3f s | %s %.3f s | %.2f | %.2f |\n", name.c_str(), whole, own, fastest->label,
                fastestSeconds, whole / fastestSeconds, own / fastestSeconds);
    std::fflush(stdout);
}

// Seconds of the faster of two runs of ImageMagick decoding to RGBA bytes.
double ImageMagick(const std::string& path) {
    const std::string command = "convert '" + path + "' -depth 8 rgba:/dev/null";
    double best = 1e30;
    for (int i = 0; i < 2; ++i) {
        const double t0 = Now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "convert failed on %s\n", path.c_str());
            std::exit(1);
        }
        best = std::fmin(best, Now() - t0);
    }
    return best;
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
    std::printf("movie %s: %.2f s, %d passes (%.1f ms a pass)\n", path.c_str(), seconds, passes,
                passes ? 1000.0 * passTime / passes : 0.0);
    std::printf("  decoder: %d frames, %.1f a second, %.2f of 30\n", shown, shown / seconds, shown / seconds / 30.0);
    std::printf("  reached the texture: %d frames, %.1f a second, %.2f of 30\n", reached, reached / seconds,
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

    std::printf("| file | reader decode | as texture (texture side) | ImageMagick | ImageMagick / reader | ImageMagick / texture |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const char* name : {"big.jpg", "big.tif"}) {
        const std::string path = dir + "/" + name;
        const double decode = DecodeRaster(path);
        int side = 0;
        const double texture = LoadTexture(path, side);
        const double magick = ImageMagick(path);
        std::printf("| %s | %.2f s | %.2f s (%d) | %.2f s | %.2f | %.2f |\n", name, decode, texture, side, magick,
                    magick / decode, magick / texture);
        std::fflush(stdout);
    }
    // Memory of each picture as a drape, in a process of its own: read by
    // the decoder process, as the viewer reads JPEG and TIFF pictures, and
    // by the reader in the process (tests, and files without a decoder).
    std::printf("\n| file | read by | GL store (every level) | added at the peak | peak / store | added after the load "
                "| after / store | load | decoder's peak |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const char* name : {"big.jpg", "big.tif"}) {
        for (const char* mode : {"--drape-decoder", "--drape"}) {
            const bool decoder = std::string(mode) == "--drape-decoder";
            const char* by = decoder ? "kv-decode (the viewer's way)" : "this process";
            const SpawnedRun run = SpawnedRun::Run({"/proc/self/exe", mode, dir + "/" + name}, dir);
            long before = 0, peak = 0, after = 0, decoderPeak = 0;
            double store = 0, seconds = 0;
            if (!run.ok || std::sscanf(run.output.c_str(), "%ld %ld %ld %lf %lf %ld", &before, &peak, &after, &store,
                                       &seconds, &decoderPeak) != 6 || store <= 0) {
                std::printf("| %s | %s | failed | | | | | | |\n", name, by);
                continue;
            }
            std::printf("| %s | %s | %.0f MiB | %.0f MiB | %.2f | %.0f MiB | %.2f | %.2f s | %s |\n", name, by,
                        store / 1024.0, (peak - before) / 1024.0, (peak - before) / store, (after - before) / 1024.0,
                        (after - before) / store, seconds,
                        decoder ? (std::to_string(decoderPeak / 1024) + " MiB").c_str() : "-");
            std::fflush(stdout);
        }
    }
    std::printf("\n| file | drape, whole process (median of 7) | its load | fastest decoder, whole process (median of 7) "
                "| drape / decoder | load / decoder |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const char* name : {"big.jpg", "big.tif"}) WholeProcessPairs(dir, name);
    PlayMovie(dir + "/movie.mpg");
    return 0;
}
