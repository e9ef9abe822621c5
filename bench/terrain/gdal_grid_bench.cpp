// Terrain through GDAL, as whole processes (run by hand, see run.sh): writes
// float32 UTM GeoTIFFs of n x n nodes (gdal_translate makes them from raw
// heights), then for each starts, through measure_run from this small
// driver,
//   - the viewer as a user starts it, korvel3d -f FILE, to its first frame
//     and exit (ViewerRun), in turn with
//   - gdal_translate -of ENVI on the same file, GDAL's own read and write of
//     the heights,
// five pairs, the medians and the ratio's median and range over the pairs
// (the headline); and then this same program with --open FILE, which opens
// a window, notes its resident memory (an empty viewer), loads the GeoTIFF
// as the viewer does (GdalGrid: read, value scan, heights, normals) and
// draws the first frame, then reports its peak memory: what the terrain
// costs a node, and where the time of a load goes, median of three.
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textures/gdal/GdalInProcess.h"
#include "../common/Pairs.h"
#include "../common/SpawnedRun.h"
#include "../common/ViewerRun.h"
#include "core/DrawContext.h"
#include "core/HeapRetention.h"
#include "helpers/HelperProcess.h"
#include "geodata/GdalGrid.h"
#include "helpers/DecoderClient.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One frame of the grid as a new window draws it (no view yet, factor 1).
void DrawFirstFrame(Gutm& grid) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    DrawContext context;
    grid.DrawInteractive(1.0f, context);
    glutSwapBuffers();
    glFinish();
}

// The child: the viewer's load and first frame of one file; through the
// decoder process beside the benchmark (KV_HELPER_DIR) as the viewer reads
// files, unless inProcess.
int Open(const char* path, bool inProcess) {
    HeapRetention::Apply();
    if (!inProcess) {
        const std::string decoder = HelperProcess::FindExecutable("kv-decode");
        if (decoder.empty()) {
            std::fprintf(stderr, "kv-decode is not in KV_HELPER_DIR\n");
            return 1;
        }
        DecoderClient::Instance().Use(decoder, HelperLimits::FromEnvironment());
    }
    int argc = 1;
    char name[] = "gdal_grid_bench";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(800, 600);
    glutCreateWindow("GDAL grid benchmark");
    // The empty viewer has drawn frames already: a small grid drawn once
    // brings in what the renderer keeps for drawing terrain (its compiled
    // shaders), which is no part of what a large grid costs.
    {
        Gutm small;
        GutmGrid& g = small.Grid();
        g.cols = g.rows = 64;
        g.cellSize = 10.0f;
        if (small.AllocateArrays() != 0) return 1;
        for (float& h : g.heights) h = 100.0f;
        g.minHeight = g.maxHeight = 100.0f;
        small.ComputeNormals(1.0f);
        DrawFirstFrame(small);
    }
    const long empty = OwnStatusKiB("VmRSS");
    const double t0 = Now();
    GdalGrid* grid = new GdalGrid();
    grid->SetFilePath(path);
    FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    const int status = grid->Read();
    std::fclose(stdout);
    stdout = saved;
    if (status != 0) return 1;
    const double loaded = Now();
    DrawFirstFrame(*grid);
    const double frame = Now();
    const GutmGrid& g = grid->Grid();
    // The decoders started ahead of need and waiting: the viewer's memory
    // counts them too.
    std::printf("%ld %ld %.3f %.3f %lld %ld\n", empty, OwnStatusKiB("VmHWM"), loaded - t0, frame - t0,
                (long long)g.rows * g.cols, DescendantsStatusKiB("VmHWM"));
    return 0;
}

// n x n heights of 10 m cells as a float32 GeoTIFF in UTM zone 19, made by
// gdal_translate from raw rows written here (north row first).
bool WriteGeoTiff(int n, const std::string& dir, const std::string& tif) {
    const std::string raw = dir + "/heights.bin", hdr = dir + "/heights.hdr";
    FILE* f = std::fopen(raw.c_str(), "wb");
    if (!f) return false;
    std::vector<float> row(static_cast<size_t>(n));
    for (int r = n - 1; r >= 0; --r) {
        for (int c = 0; c < n; ++c) {
            const double u = double(c) / n, v = double(r) / n;
            row[size_t(c)] = float(-3000.0 + 1500.0 * u + 400.0 * std::sin(u * 9.0) * std::cos(v * 7.0) +
                                   20.0 * std::sin(c / 17.0) * std::cos(r / 23.0));
        }
        if (std::fwrite(row.data(), sizeof(float), row.size(), f) != row.size()) return false;
    }
    std::fclose(f);
    FILE* h = std::fopen(hdr.c_str(), "w");
    if (!h) return false;
    std::fprintf(h, "ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                    "data type = 4\ninterleave = bsq\nbyte order = 0\n", n, n);
    std::fclose(h);
    const std::string cmd = "gdal_translate -q -a_srs EPSG:32619 -a_ullr 400000 " + std::to_string(4500000 + 10 * n) +
                            " " + std::to_string(400000 + 10 * n) + " 4500000 '" + raw + "' '" + tif + "'";
    const bool ok = std::system(cmd.c_str()) == 0;
    std::remove(raw.c_str());
    std::remove(hdr.c_str());
    return ok;
}

// What one viewer child reported.
struct Child {
    SpawnedRun run;
    long empty = 0, peak = 0, waiting = 0;  // KiB; waiting: the decoders started ahead
    double load = 0, frame = 0;
    long long nodes = 0;
    double AboveMiB() const { return (peak - empty) / 1024.0; }
    double BytesPerNode() const { return nodes ? (peak - empty) * 1024.0 / nodes : 0.0; }
};

// The median (by its load and first frame) of three runs of this program's
// loader child.
Child RunChild(const std::string& tif, const std::string& dir, bool inProcess = false) {
    std::vector<Child> runs;
    for (int i = 0; i < 3; ++i) {
        Child c;
        c.run = SpawnedRun::Run({"/proc/self/exe", inProcess ? "--open-here" : "--open", tif}, dir);
        std::sscanf(c.run.output.c_str(), "%ld %ld %lf %lf %lld %ld", &c.empty, &c.peak, &c.load, &c.frame, &c.nodes,
                    &c.waiting);
        runs.push_back(c);
    }
    std::sort(runs.begin(), runs.end(), [](const Child& a, const Child& b) { return a.frame < b.frame; });
    return runs[1];
}

struct Row {
    int n = 0;
    double fileMiB = 0;
    Pairs whole;              // the viewer (a) and gdal_translate (b)
    std::vector<double> viewerPeakMiB;
    // The viewer's peak with those of the decoders it started (each its
    // own, summed), and gdal_translate's: the memory figures compared.
    std::vector<double> viewerTreeMiB, gdalPeakMiB;
    Child viewer, bounded, here;
};

}  // namespace

int main(int argc, char** argv) {
    // Reads without a decoder go through the GDAL adapter in this process.
    GdalInProcess::Install();
    if (argc == 3 && std::string(argv[1]) == "--open") return Open(argv[2], false);
    if (argc == 3 && std::string(argv[1]) == "--open-here") return Open(argv[2], true);
    std::string dir = argc > 1 ? argv[1] : "/tmp/kv_gdal_grid_bench";
    std::vector<int> sizes = {2048, 4096, 8192, 16384};
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    }
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    // The children run in the work directory: every path they get is whole.
    char* whole = realpath(dir.c_str(), nullptr);
    if (!whole) return 1;
    dir = whole;
    std::free(whole);
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("load average at the start: %s", text);
        std::fclose(load);
    }
    std::vector<Row> rows;
    for (int n : sizes) {
        Row row;
        row.n = n;
        const std::string tif = dir + "/grid" + std::to_string(n) + ".tif";
        if (!WriteGeoTiff(n, dir, tif)) {
            std::fprintf(stderr, "cannot write %s\n", tif.c_str());
            return 1;
        }
        if (std::system(("cat '" + tif + "' > /dev/null").c_str()) != 0) return 1;
        if (FILE* f = std::fopen(tif.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            row.fileMiB = std::ftell(f) / 1048576.0;
            std::fclose(f);
        }
        const std::string out = dir + "/gdal_out.bin";
        row.whole = Pairs::Run(
            5,
            [&] {
                const SpawnedRun v = RunViewer({"-f", tif}, dir);
                row.viewerPeakMiB.push_back(v.peakMiB);
                row.viewerTreeMiB.push_back(v.treePeakMiB);
                return v.ok ? v.seconds : -1.0;
            },
            [&] {
                const SpawnedRun g = SpawnedRun::Run({"gdal_translate", "-q", "-of", "ENVI", tif, out}, dir, false);
                row.gdalPeakMiB.push_back(g.peakMiB);
                return g.ok ? g.seconds : -1.0;
            });
        std::remove(out.c_str());
        std::remove((dir + "/gdal_out.hdr").c_str());
        std::remove((out + ".aux.xml").c_str());
        row.viewer = RunChild(tif, dir);
        // GDAL in the loader's own process: what the decoder process costs.
        row.here = RunChild(tif, dir, true);
        // The same with GDAL's block cache bounded to 1 MB: what the terrain
        // itself holds once the reader reads blocks straight into the heights.
        setenv("GDAL_CACHEMAX", "1", 1);
        row.bounded = RunChild(tif, dir);
        unsetenv("GDAL_CACHEMAX");
        std::remove(tif.c_str());
        const Child& v = row.viewer;
        std::printf("%5d^2  file %.0f MiB  viewer -f FILE (whole process) %s, peak %.0f MiB  gdal_translate -of ENVI "
                    "(whole process) %s  viewer / gdal_translate %s  loader: open to first frame %.2f s (loaded "
                    "%.2f s), %.0f MiB above its empty window (%.1f bytes a node); with GDAL's cache bounded %.1f "
                    "bytes a node; GDAL in the loader's process %.2f s; peak with its decoders %.0f MiB, gdal_translate's "
                    "peak %.0f MiB\n",
                    n, row.fileMiB, MedianRange(row.whole.a, 2, "s").c_str(), Median(row.viewerPeakMiB),
                    MedianRange(row.whole.b, 2, "s").c_str(), MedianRange(row.whole.ratio, 2, "").c_str(), v.frame,
                    v.load, v.AboveMiB(), v.BytesPerNode(), row.bounded.BytesPerNode(), row.here.frame,
                    Median(row.viewerTreeMiB), Median(row.gdalPeakMiB));
        std::fflush(stdout);
        rows.push_back(row);
    }
    std::printf("\n| nodes | file | viewer -f FILE to the first frame (whole process) | gdal_translate -of ENVI "
                "(whole process) | viewer / gdal_translate | viewer peak | loader: open to first frame | loader: "
                "above its empty window | bytes a node | bytes a node, GDAL's cache bounded | GDAL in the loader's "
                "process, open to first frame | decoders waiting ahead (their peaks) | viewer peak with its decoders | "
                "gdal_translate peak | viewer with its decoders / gdal_translate (peak) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        const Child& v = r.viewer;
        // The memory ratio pair by pair, as the times'.
        std::vector<double> memory;
        for (size_t i = 0; i < r.viewerTreeMiB.size() && i < r.gdalPeakMiB.size(); ++i)
            if (r.gdalPeakMiB[i] > 0) memory.push_back(r.viewerTreeMiB[i] / r.gdalPeakMiB[i]);
        std::printf("| %d^2 | %.0f MiB | %s | %s | %s | %.0f MiB | %.2f s | %.0f MiB | %.1f | %.1f | %.2f s | %.0f MiB | "
                    "%.0f MiB | %.0f MiB | %s |\n",
                    r.n, r.fileMiB, MedianRange(r.whole.a, 2, "s").c_str(), MedianRange(r.whole.b, 2, "s").c_str(),
                    MedianRange(r.whole.ratio, 2, "").c_str(), Median(r.viewerPeakMiB), v.frame, v.AboveMiB(),
                    v.BytesPerNode(), r.bounded.BytesPerNode(), r.here.frame, v.waiting / 1024.0, Median(r.viewerTreeMiB),
                    Median(r.gdalPeakMiB), MedianRange(memory, 2, "").c_str());
    }
    return 0;
}
