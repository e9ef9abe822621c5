// Data-set benchmark, run by hand (bench/geodata/run.sh): writes a .gdp of
// one million records and a .gdl of one million points (and the same
// columns as plain tables for GMT), then times loading, the interactive
// frame at the coarsest and a middle interactivity factor, and the
// progressive pass to full detail.  Prints one line per measurement, and
// then the viewer opening each file as a user does (korvel3d -f FILE, to
// its first frame and exit) against "gmt info" on the same columns, both
// whole processes through measure_run, five pairs taken in turn: medians
// with their range, the ratio pair by pair.
#include <GL/gl.h>
#include <GL/glut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../common/Pairs.h"
#include "../common/SpawnedRun.h"
#include "../common/ViewerRun.h"
#include "core/DrawContext.h"
#include "geodata/DataLines.h"
#include "geodata/DataPoints.h"

namespace {

constexpr int Width = 1024, Height = 768;
// A million records; --smoke (the smallest case, a run that only shows
// the benchmark still works) ten thousand.
int Records = 1000000;
constexpr int Lines = 100;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// x, y, z of record i: a field 20 km square with gentle relief.
void Point(int i, double& x, double& y, double& z) {
    x = (i % 1000) * 20.0;
    y = (i / 1000) * 20.0;
    z = 50.0 * double((static_cast<long long>(i) * 7919) % 97) / 97.0;
}

void WriteFiles(const std::string& dir) {
    FILE* gdp = std::fopen((dir + "/points.gdp").c_str(), "w");
    FILE* gdl = std::fopen((dir + "/lines.gdl").c_str(), "w");
    FILE* table = std::fopen((dir + "/table.txt").c_str(), "w");
    if (!gdp || !gdl || !table) std::exit(1);
    std::fprintf(gdp, "BEGIN DATA_POINTS 1.0\nN_RECORDS %d\nXYZ\nCOLOR CONSTANT CODE R\nSIZE CONSTANT 2\n"
                      "DEGRADATION NTH\nLOCAL_ORIGIN 0 0 0\n", Records);
    std::fprintf(gdl, "BEGIN DATA_LINES 1.0\nN_RECORDS %d\nXYZ\nCOLOR CONSTANT CODE Y\nSIZE CONSTANT 1\n"
                      "LOCAL_ORIGIN 0 0 0\n", Lines);
    for (int i = 0; i < Records; ++i) {
        double x, y, z;
        Point(i, x, y, z);
        if (i % (Records / Lines) == 0) std::fprintf(gdl, "NEW %d\n", Records / Lines);
        std::fprintf(gdp, "%.1f %.1f %.2f\n", x, y, z);
        std::fprintf(gdl, "%.1f %.1f %.2f\n", x, y, z);
        std::fprintf(table, "%.1f %.1f %.2f\n", x, y, z);
    }
    std::fclose(gdp);
    std::fclose(gdl);
    std::fclose(table);
}

template <class T>
T* Load(const std::string& path, double& seconds) {
    T* object = new T();
    object->SetFilePath(path.c_str());
    const double t0 = Now();
    if (object->Read() != 0) std::exit(1);
    seconds = Now() - t0;
    return object;
}

void Frame() {
    glViewport(0, 0, Width, Height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 20100, -100, 20100, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Median milliseconds of 30 frames, each cleared, drawn by draw and
// finished, after 10 untimed ones.
double MedianFrameMs(const std::function<void()>& draw) {
    std::vector<double> times;
    for (int i = 0; i < 40; ++i) {
        const double t0 = Now();
        Frame();
        draw();
        glFinish();
        glutSwapBuffers();
        if (i >= 10) times.push_back((Now() - t0) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median milliseconds of the interactive pass at factor, once the renderer
// has settled.  A view that starts to move has been drawn in full while it
// rested, and the software renderer keeps the memory such a frame needed:
// one full frame goes first, as it would in the viewer, since the thinned
// frames of a renderer that has never drawn the full set take a third longer
// while it gathers that memory.
double Interactive(Object& o, float factor) {
    DrawContext context;
    Frame();
    o.DrawInteractive(0.0f, context);
    glFinish();
    glutSwapBuffers();
    return MedianFrameMs([&] { o.DrawInteractive(factor, context); });
}

// Median milliseconds of a frame that draws the same strided segments as
// the lines' coarsest interactive pass, straight from their arrays: the
// renderer's own cost of those segments, for comparison.
double BareLines(DataLines& lines, int stride) {
    return MedianFrameMs([&] {
        glColor3f(1.0f, 1.0f, 0.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (int r = 0; r < lines.RecordCount() && lines.RecordPositions(r); ++r) {
            const int n = lines.RecordCount(r);
            glVertexPointer(3, GL_FLOAT, GLsizei(sizeof(float) * 3 * size_t(stride)), lines.RecordPositions(r));
            glDrawArrays(GL_LINE_STRIP, 0, (n - 1) / stride + 1);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
    });
}

// Steps of the progressive pass to full detail and the milliseconds of one
// step; the whole pass is extrapolated beyond maxSteps.
void Progressive(Object& o, long long maxSteps, long long& steps, double& stepMs) {
    DrawContext context;
    Frame();
    o.RestartDraw();
    steps = 0;
    const double t0 = Now();
    while (steps < maxSteps && !o.DrawProgressive(2, context)) ++steps;
    glFinish();
    stepMs = steps ? (Now() - t0) * 1000.0 / double(steps) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // geodata_bench [--smoke] [DIR]
    if (argc > 1 && std::string(argv[1]) == "--smoke") {
        Records = 10000;
        --argc;
        ++argv;
    }
    const std::string dir = argc > 1 ? argv[1] : "/tmp/kv_geodata_bench";
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    int gargc = 1;
    char* gargv[] = {argv[0], nullptr};
    glutInit(&gargc, gargv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(Width, Height);
    glutCreateWindow("data-set benchmark");
    glEnable(GL_DEPTH_TEST);
    std::printf("renderer: %s\n", (const char*)glGetString(GL_RENDERER));

    WriteFiles(dir);
    if (std::system(("cat '" + dir + "/points.gdp' '" + dir + "/lines.gdl' > /dev/null").c_str()) != 0) return 1;
    double loadPoints = 0, loadLines = 0;
    DataPoints* points = Load<DataPoints>(dir + "/points.gdp", loadPoints);
    DataLines* lines = Load<DataLines>(dir + "/lines.gdl", loadLines);
    std::printf("load points.gdp (%d records): %.3f s (%.0f records/s)\n", points->RecordCount(), loadPoints,
                Records / loadPoints);
    std::printf("load lines.gdl (%d points): %.3f s (%.0f points/s)\n", Records, loadLines, Records / loadLines);
    for (float factor : {1.0f, 0.5f, 0.001f}) {
        std::printf("points interactive frame, factor %.3f (stride %d): %.1f ms\n", factor, points->Stride(factor),
                    Interactive(*points, factor));
        std::printf("lines interactive frame, factor %.3f (stride %d): %.1f ms\n", factor, lines->Stride(factor),
                    Interactive(*lines, factor));
    }
    std::printf("bare GL line strips of the same segments (stride %d): %.1f ms\n", lines->Stride(1.0f),
                BareLines(*lines, lines->Stride(1.0f)));
    long long steps = 0;
    double stepMs = 0;
    Progressive(*points, 1000000, steps, stepMs);
    std::printf("points progressive: full detail after %lld step(s), %.1f ms a step\n", steps + 1, stepMs);
    Progressive(*lines, 20000, steps, stepMs);
    const long long segments = Records - Lines;
    std::printf("lines progressive: %.3f ms a step of 10 segments; full detail after %lld steps (%.0f s of steps)\n",
                stepMs, (segments + 9) / 10, stepMs * double((segments + 9) / 10) / 1000.0);
    delete points;
    delete lines;

    // Whole processes: the viewer as a user starts it, and GMT's reader of
    // the same columns; the empty viewer's start and exit beside them.
    const int rounds = Records < 1000000 ? 1 : 5;
    const std::string table = dir + "/table.txt";
    std::vector<double> empty;
    for (int i = 0; i < rounds; ++i) {
        const SpawnedRun run = RunViewer({}, dir);
        if (!run.ok) return 1;
        empty.push_back(run.seconds);
    }
    std::printf("\n| file | viewer -f FILE (whole process) | gmt info table.txt (whole process) | viewer / gmt info | "
                "viewer peak with its decoders | gmt info peak | the empty viewer |\n|---|---|---|---|---|---|---|\n");
    for (const char* name : {"points.gdp", "lines.gdl"}) {
        std::vector<double> viewerPeak, gmtPeak;
        const Pairs pairs = Pairs::Run(
            rounds,
            [&] {
                const SpawnedRun v = RunViewer({"-f", dir + "/" + name}, dir);
                viewerPeak.push_back(v.treePeakMiB);
                return v.ok ? v.seconds : -1.0;
            },
            [&] {
                const SpawnedRun g = SpawnedRun::Run({"gmt", "info", table}, dir, false);
                gmtPeak.push_back(g.peakMiB);
                return g.ok ? g.seconds : -1.0;
            });
        if (!pairs.ok) return 1;
        std::printf("| %s | %s | %s | %s | %.0f MiB | %.0f MiB | %s |\n", name, MedianRange(pairs.a, 2, "s").c_str(),
                    MedianRange(pairs.b, 2, "s").c_str(), MedianRange(pairs.ratio, 2, "").c_str(), Median(viewerPeak),
                    Median(gmtPeak), MedianRange(empty, 2, "s").c_str());
    }
    return 0;
}
