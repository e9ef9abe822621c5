// GUTM terrain benchmark (run by hand, see run.sh): writes GUTM grids of
// 512^2, 2048^2 and 4096^2 nodes and the same heights as ESRI ASCII grids
// and as float32 GeoTIFFs (gdal_translate from the ASCII grid), then
// measures
//   - the viewer opening the GUTM as a user does (korvel3d -f FILE to the
//     first frame, a whole process through measure_run) in turn with
//     gdal_translate -of ENVI reading the ASCII grid and the GeoTIFF, whole
//     processes too: five rounds of the three, medians, and each ratio's
//     median and range over the rounds;
//   - the load time of the GUTM through the program's reader in this
//     process (Gutm::Read: header, node block, normals), median of five,
//     for what the whole process adds;
//   - the interactive frame time of the level-of-detail drawing at one fixed
//     view, in an 800 x 600 GLUT window (Mesa's software renderer under Xvfb).
// All grids cover the same 40.96 km square, so the view sees the same terrain.
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/Pairs.h"
#include "../common/SpawnedRun.h"
#include "../common/ViewerRun.h"
#include "core/HeapRetention.h"
#include "core/ParallelFor.h"
#include "core/ProgressiveTick.h"
#include "geodata/Gutm.h"
#include "geodata/GutmLod.h"
#include "geodata/GutmLodGl.h"
#include "scene/Scene3D.h"

namespace {

const double Extent = 40960.0;  // metres
const int Width = 800, Height = 600;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Depth(double x, double y) {
    double u = x / Extent, v = y / Extent;
    double z = 2000.0 + 600.0 * u;
    double d = (u - 0.6 - 0.05 * std::sin(v * 5.0)) / 0.07;
    z += 1500.0 * std::exp(-d * d);
    double q = ((u - 0.3) * (u - 0.3) + (v - 0.7) * (v - 0.7)) / 0.0025;
    z += 1800.0 * std::exp(-q);
    z += 40.0 * std::sin(x / 900.0 + y / 1700.0) + 25.0 * std::sin(x / 310.0) * std::cos(y / 470.0);
    return float(z);
}

// Writes n x n heights as a GUTM and as an ASCII grid (rows north first, as
// the format has them); the values are the same text.
void WriteGrids(int n, const std::string& gutm, const std::string& asc) {
    const double cell = Extent / n;
    FILE* g = std::fopen(gutm.c_str(), "w");
    FILE* a = std::fopen(asc.c_str(), "w");
    if (!g || !a) {
        std::fprintf(stderr, "cannot write %s or %s\n", gutm.c_str(), asc.c_str());
        std::exit(1);
    }
    std::fprintf(g, "BEGIN GUTM 1.1\nCOLS_ROWS %d %d\nCELLSIZE %g\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -4000\n", n, n, cell);
    std::fprintf(a, "ncols %d\nnrows %d\nxllcorner 0\nyllcorner 0\ncellsize %g\nNODATA_value -9999\n", n, n, cell);
    std::vector<std::string> rows(static_cast<size_t>(n));
    char buf[32];
    for (int r = 0; r < n; ++r) {
        std::string& line = rows[size_t(r)];
        line.reserve(size_t(n) * 8);
        for (int c = 0; c < n; ++c) {
            int len = std::snprintf(buf, sizeof buf, "%.2f", Depth(c * cell, r * cell));
            if (c) line += ' ';
            line.append(buf, size_t(len));
        }
        line += '\n';
        std::fputs(line.c_str(), g);
    }
    for (int r = n - 1; r >= 0; --r) std::fputs(rows[size_t(r)].c_str(), a);
    std::fclose(g);
    std::fclose(a);
}

// Seconds of each of five loads in this process; out := the last grid.
std::vector<double> LoadGutm(const std::string& path, Gutm*& out) {
    std::vector<double> times;
    const int loads = 5;
    for (int i = 0; i < loads; ++i) {
        Gutm* g = new Gutm();
        g->SetFilePath(path.c_str());
        FILE* saved = stdout;
        stdout = std::fopen("/dev/null", "w");
        double t0 = Now();
        int r = g->Read();
        double t = Now() - t0;
        std::fclose(stdout);
        stdout = saved;
        if (r != 0) {
            std::fprintf(stderr, "loading %s failed\n", path.c_str());
            std::exit(1);
        }
        times.push_back(t);
        if (i == loads - 1) {
            out = g;
        } else {
            delete g;
        }
    }
    return times;
}

// The viewer and gdal_translate on the same heights, whole processes in
// turn: the viewer opening the GUTM, GDAL reading the ASCII grid and the
// GeoTIFF (each written as ENVI in outDir).
struct WholeRuns {
    std::vector<double> viewer, asc, tif, byAsc, byTif;
    bool ok = true;
};

WholeRuns RunWhole(const std::string& gutm, const std::string& asc, const std::string& tif,
                   const std::string& outDir) {
    WholeRuns w;
    const std::string out = outDir + "/gdal_out.bin";
    for (int i = 0; i < 5 && w.ok; ++i) {
        const SpawnedRun v = RunViewer({"-f", gutm}, outDir);
        const SpawnedRun a = SpawnedRun::Run({"gdal_translate", "-q", "-of", "ENVI", asc, out}, outDir, false);
        const SpawnedRun t = SpawnedRun::Run({"gdal_translate", "-q", "-of", "ENVI", tif, out}, outDir, false);
        w.ok = v.ok && a.ok && t.ok && a.seconds > 0 && t.seconds > 0;
        if (!w.ok) break;
        w.viewer.push_back(v.seconds);
        w.asc.push_back(a.seconds);
        w.tif.push_back(t.seconds);
        w.byAsc.push_back(v.seconds / a.seconds);
        w.byTif.push_back(v.seconds / t.seconds);
    }
    for (const char* end : {".bin", ".hdr", ".bin.aux.xml"}) std::remove((outDir + "/gdal_out" + end).c_str());
    return w;
}

// The fixed view: from above the southern edge, looking north and 35
// degrees down, at 12 km height.
struct Camera {
    double eye[3] = {Extent * 0.5, -6000.0, 12000.0};
    double pitch = 35.0, heading = 0.0;
    double fovy = 40.0;
    double nearPlane = 100.0, farPlane = 120000.0;
    double focus[3];
    double focusDistance;

    Camera() {
        // The centre of interest: where the view axis meets z = 0.
        double p = pitch * M_PI / 180.0;
        double dir[3] = {0.0, std::cos(p), -std::sin(p)};
        double t = eye[2] / std::sin(p);
        for (int k = 0; k < 3; ++k) focus[k] = eye[k] + t * dir[k];
        focusDistance = t;
    }
    void Apply() const {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(fovy, double(Width) / Height, nearPlane, farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], focus[0], focus[1], focus[2], 0, 0, 1);
    }
    // The view geometry as the window's view manager reports it.
    GutmLodView View() const {
        GutmLodView v;
        Apply();
        double mv[16], pr[16];
        int vp[4] = {0, 0, Width, Height};
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        const int win[4][2] = {{0, Height}, {0, 0}, {Width, Height}, {Width, 0}};
        for (int k = 0; k < 4; ++k)
            for (int d = 0; d < 2; ++d) {
                double* c = v.corners[2 * k + d];
                gluUnProject(win[k][0], Height - win[k][1], d, mv, pr, vp, &c[0], &c[1], &c[2]);
            }
        auto orient = [](const double* p, const double* q, const double* r) {
            return p[0] * (q[1] - r[1]) + q[0] * (r[1] - p[1]) + r[0] * (p[1] - q[1]);
        };
        v.determinantA = orient(v.corners[0], v.corners[1], v.corners[5]);
        v.determinantB = orient(v.corners[2], v.corners[6], v.corners[3]);
        for (int k = 0; k < 3; ++k) {
            v.eye[k] = eye[k];
            v.position[k] = focus[k];
        }
        // One pixel at the screen plane of the view model (1600 of 2100 units
        // from the eye to the centre of interest).
        v.pixelSize = 2.0 * focusDistance * (1600.0 / 2100.0) * std::tan(fovy * M_PI / 360.0) / Height;
        v.ratioB = focusDistance;
        v.pitch = pitch;
        v.heading = heading;
        v.widthPixels = Width;
        return v;
    }
};

struct FrameStats {
    double median = 0, worst = 0;
    int64_t vertices = 0;
};

FrameStats MeasureFrames(Gutm* g, float factor, int frames) {
    Camera cam;
    GutmLodView view = cam.View();
    const double position[3] = {0, 0, 0};
    std::vector<double> times;
    int64_t vertices = 0;
    for (int i = 0; i < frames + 3; ++i) {
        double t0 = Now();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        cam.Apply();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glEnable(GL_COLOR_MATERIAL);
        const float light[4] = {0.3f, -0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glShadeModel(GL_SMOOTH);
        vertices = g ? g->DrawWithView(factor, view, position) : 0;
        glFinish();
        glutSwapBuffers();
        double t = Now() - t0;
        if (i >= 3) times.push_back(t * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), vertices};
}

// What the window does after a view jump, timed from the jump until the
// picture has settled at full detail: one full redraw at the interactivity
// factor (into the back buffer, swapped), the idle tick that skips after it,
// then the progressive steps drawn into the front buffer as the idle pass
// schedules them (ProgressiveTick), each tick ending as the idle pass ends
// it (glFlush, then the frame tick's glFinish).
struct Settle {
    double seconds = 0;
    int ticks = 0;
    int64_t vertices = 0;
};

Settle MeasureSettle(Gutm* g, float factor) {
    Camera cam;
    GutmLodView view = cam.View();
    const double position[3] = {0, 0, 0};
    Settle s;
    const double t0 = Now();
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cam.Apply();
    s.vertices += g->DrawWithView(factor, view, position);
    glutSwapBuffers();
    glFinish();
    glDrawBuffer(GL_FRONT);
    glClear(GL_DEPTH_BUFFER_BIT);
    g->RestartDraw();
    bool done = false;
    while (!done) {
        cam.Apply();
        done = ProgressiveTick::Run([&]() {
            GutmGlStrips strips(g->Grid());
            const bool finished = g->Lod().DrawProgressive(g->Grid(), strips, view, position, 2, 2, 0.5, false);
            s.vertices += strips.VertexCount();
            return finished;
        });
        glFlush();
        glFinish();
        ++s.ticks;
    }
    glDrawBuffer(GL_BACK);
    s.seconds = Now() - t0;
    return s;
}

// A grid of n x n nodes over the benchmark's square, filled in memory on
// every core (the full-detail figures are about drawing, not reading).
Gutm* MakeGrid(int n) {
    Gutm* g = new Gutm();
    GutmGrid& grid = g->Grid();
    grid.cols = grid.rows = n;
    grid.cellSize = float(Extent / n);
    grid.shape = GutmGrid::FullGrid;
    if (g->AllocateArrays() != 0) std::exit(1);
    const double cell = Extent / n;
    ParallelFor::Run(size_t(n), 16, [&](size_t r0, size_t r1) {
        for (size_t r = r0; r < r1; ++r)
            for (int c = 0; c < n; ++c) grid.Height(int(r), c) = Depth(c * cell, double(r) * cell);
    });
    grid.minHeight = 1e8f;
    grid.maxHeight = -1e8f;
    for (float h : grid.heights) {
        grid.minHeight = std::min(grid.minHeight, h);
        grid.maxHeight = std::max(grid.maxHeight, h);
    }
    g->ComputeNormals(1.0f);
    return g;
}

// Full detail after a view jump at each size, at the pixel step and (up to
// everyUpTo nodes a side) at every node.  No peer is timed beside it: no
// tool a user would pick draws a grid progressively to the window's
// detail (gdaldem hillshade, timed here before, computes every node and
// writes a file, other work than a grid already in memory drawn).
int FullDetail(const std::vector<int>& sizes, int everyUpTo) {
    struct Row { int n; Settle pixel, every; };
    std::vector<Row> rows;
    for (int n : sizes) {
        Gutm* g = MakeGrid(n);
        Row row{n, {}, {}};
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            row.pixel = MeasureSettle(g, 0.5f);
            times.push_back(row.pixel.seconds);
        }
        std::sort(times.begin(), times.end());
        row.pixel.seconds = times[1];
        if (n <= everyUpTo) {
            g->Lod().everyNode = true;
            row.every = MeasureSettle(g, 0.5f);
            g->Lod().everyNode = false;
        }
        std::printf("%5d^2  full detail %.2f s (median of 3; %.2f to %.2f) %d ticks %lld vertices", n, times[1],
                    times[0], times[2], row.pixel.ticks, (long long)row.pixel.vertices);
        if (n <= everyUpTo)
            std::printf("  every node %.2f s %lld vertices", row.every.seconds, (long long)row.every.vertices);
        std::printf("\n");
        std::fflush(stdout);
        rows.push_back(row);
        delete g;
    }
    std::printf("\n| nodes | full detail | vertices | every node (before) |\n");
    std::printf("|---|---|---|---|\n");
    for (const Row& r : rows) {
        char every[64] = "not run";
        if (r.n <= everyUpTo) std::snprintf(every, sizeof every, "%.2f s", r.every.seconds);
        std::printf("| %d^2 | %.2f s | %lld | %s |\n", r.n, r.pixel.seconds, (long long)r.pixel.vertices, every);
    }
    if (rows.size() >= 2)
        std::printf("\nfull detail %d^2 / %d^2: %.2f\n", rows.back().n, rows.front().n,
                    rows.back().pixel.seconds / rows.front().pixel.seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // gutm_bench [--smoke] [--full-detail] DIR [sizes...]: --full-detail the
    // full-detail series only; --smoke settles on a small grid, not 10 M
    // nodes (with small sizes, the smallest case: a run that only shows the
    // benchmark still works).
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    if (smoke) {
        --argc;
        ++argv;
    }
    const bool fullDetail = argc > 1 && std::string(argv[1]) == "--full-detail";
    if (fullDetail) {
        --argc;
        ++argv;
    }
    std::string dir = argc > 1 ? argv[1] : "/tmp/kv_terrain_bench";
    std::vector<int> sizes = {512, 2048, 4096};
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    }
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;

    // As the program does at start-up.
    HeapRetention::Apply();
    int gargc = 1;
    char* gargv[] = {argv[0], nullptr};
    glutInit(&gargc, gargv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(Width, Height);
    glutCreateWindow("GUTM benchmark");
    std::printf("renderer: %s\n", (const char*)glGetString(GL_RENDERER));
    // How busy the machine was: the figures of a shared machine vary with it.
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("load average at the start: %s", text);
        std::fclose(load);
    }

    if (fullDetail) {
        std::vector<int> full = {2048, 4096, 8192, 16384};
        if (argc > 2) full = sizes;
        return FullDetail(full, 4096);
    }

    // What a frame costs with nothing in it: clear, finish, swap.
    const FrameStats empty = MeasureFrames(nullptr, 0.5f, 40);
    std::printf("empty frame: %.1f ms\n", empty.median);
    struct Row {
        int n;
        double mb;
        std::vector<double> load;
        WholeRuns whole;
        FrameStats start, coarse, fine;
    };
    std::vector<Row> rows;
    for (int n : sizes) {
        std::string gutm = dir + "/grid" + std::to_string(n) + ".gutm";
        std::string asc = dir + "/grid" + std::to_string(n) + ".asc";
        std::string tif = dir + "/grid" + std::to_string(n) + ".tif";
        WriteGrids(n, gutm, asc);
        if (std::system(("gdal_translate -q -ot Float32 '" + asc + "' '" + tif + "'").c_str()) != 0) return 1;
        // Warm the page cache for every file alike.
        if (std::system(("cat '" + gutm + "' '" + asc + "' '" + tif + "' > /dev/null").c_str()) != 0) return 1;
        FILE* f = std::fopen(gutm.c_str(), "r");
        std::fseek(f, 0, SEEK_END);
        double mb = std::ftell(f) / 1e6;
        std::fclose(f);
        const WholeRuns whole = RunWhole(gutm, asc, tif, dir);
        Gutm* g = nullptr;
        const std::vector<double> load = LoadGutm(gutm, g);
        FrameStats start = MeasureFrames(g, 1.0f, 40);
        FrameStats coarse = MeasureFrames(g, 0.5f, 40);
        FrameStats fine = MeasureFrames(g, 0.001f, 20);
        rows.push_back({n, mb, load, whole, start, coarse, fine});
        std::printf("%5d^2  %7.1f MB  viewer %s  gdal_translate AAIGrid %s  GeoTIFF %s  load here %.3f s  "
                    "frame(f=1) %.1f ms %lld vertices  frame(f=0.5) %.1f ms %lld vertices  frame(f=0.001) %.1f ms "
                    "%lld vertices\n",
                    n, mb, MedianRange(whole.viewer, 3, "s").c_str(), MedianRange(whole.asc, 3, "s").c_str(),
                    MedianRange(whole.tif, 3, "s").c_str(), Median(load), start.median, (long long)start.vertices,
                    coarse.median, (long long)coarse.vertices, fine.median, (long long)fine.vertices);
        std::fflush(stdout);
        delete g;
        std::remove(gutm.c_str());
        std::remove(asc.c_str());
        std::remove(tif.c_str());
    }
    std::printf("\n| nodes | file | viewer -f GUTM (whole process) | gdal_translate AAIGrid (whole process) | "
                "gdal_translate GeoTIFF (whole process) | viewer / AAIGrid | viewer / GeoTIFF | GUTM load in this "
                "process | frame, factor 1 (vertices) | frame, factor 0.5 (vertices) | frame, factor 0.001 (vertices) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %d^2 | %.0f MB | %s | %s | %s | %s | %s | %.2f s | %.1f ms (%lld) | %.1f ms (%lld) | %.1f ms "
                    "(%lld) |\n",
                    r.n, r.mb, MedianRange(r.whole.viewer, 2, "s").c_str(), MedianRange(r.whole.asc, 2, "s").c_str(),
                    MedianRange(r.whole.tif, 2, "s").c_str(), MedianRange(r.whole.byAsc, 2, "").c_str(),
                    MedianRange(r.whole.byTif, 2, "").c_str(), Median(r.load), r.start.median,
                    (long long)r.start.vertices, r.coarse.median, (long long)r.coarse.vertices, r.fine.median,
                    (long long)r.fine.vertices);
    std::printf("\nempty frame (clear, finish, swap): %.1f ms\n", empty.median);

    // The settle time after a view jump on a grid of 10 M nodes.
    {
        const int n = smoke ? 129 : 3163;
        std::string gutm = dir + "/settle" + std::to_string(n) + ".gutm";
        std::string asc = dir + "/settle" + std::to_string(n) + ".asc";
        WriteGrids(n, gutm, asc);
        Gutm* g = nullptr;
        LoadGutm(gutm, g);
        // Five jumps (one for a smoke run): no tool a user would pick does
        // this work, so there is no peer to take turns with.
        const int jumps = smoke ? 1 : 5;
        std::vector<double> times;
        Settle s;
        for (int i = 0; i < jumps; ++i) {
            s = MeasureSettle(g, 0.5f);
            times.push_back(s.seconds);
        }
        std::sort(times.begin(), times.end());
        std::printf("\nview jump on %d^2 (%.1f M nodes): settled at full detail after %.2f s (median of %d; %.2f to "
                    "%.2f), %d idle ticks, %lld vertices\n",
                    n, double(n) * n / 1e6, Median(times), jumps, times.front(), times.back(), s.ticks,
                    (long long)s.vertices);
        delete g;
        std::remove(gutm.c_str());
        std::remove(asc.c_str());
    }
    if (rows.size() >= 2) {
        const Row& a = rows.front();
        const Row& b = rows.back();
        std::printf("\nframe time %d^2 / %d^2 at factor 1: %.2f; at factor 0.5: %.2f; at factor 0.001: %.2f\n", b.n,
                    a.n, b.start.median / a.start.median, b.coarse.median / a.coarse.median,
                    b.fine.median / a.fine.median);
    }
    return 0;
}
