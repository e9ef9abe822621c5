// Sounding benchmark: inserts 1, 4 and 16 million soundings into the sounding
// quadtree with each aggregator ("s", "sa", "min", "swa") and grids the same
// soundings with GMT's blockmean and blockmedian at the same cell size.
// Prints a Markdown report on standard output.
//
// Then draws the same soundings, in one sounding stream and spread over 8,
// through the streams' own passes in a 1280 x 1024 off-screen GL context,
// and reports the interactive frame time at the factor the frame governor
// settles on and the time of one full refinement to the base level.
//
// Usage: bench_soundings [--cell SIZE] [--gmt PATH] [--tmp DIR]
//                        [--no-frames | --frames-only | --orders-only] [MILLIONS ...]
//
// Gridding is measured as whole processes on both sides, each started with
// posix_spawn while this driver holds no soundings, through measure_run, a
// small program of its own (a child's peak memory counts the memory of the
// process it was started from, and this driver carries the GL libraries):
// this same program with --make writes the soundings as a binary file of
// doubles, and then grid_soundings (built beside it, linking only what
// gridding needs) and GMT's modules each read that file and grid it; both
// are timed from the spawn to the exit.
//
// The soundings imitate a multibeam survey: lawnmower lines along x, a ping
// every 0.5 m with 128 beams 0.5 m apart across a 64 m swath, so 4 soundings
// per square metre over a square area that grows with the count; heights are
// a smooth sea floor with noise.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/SpawnedRun.h"
#include "FrameBench.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

using Sounding = BenchSounding;

struct Bounds {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

// A small deterministic generator (xorshift64*), so every run grids the same data.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    double Uniform()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double>((state * 2685821657736338717ULL) >> 11) / 9007199254740992.0;
    }
};

std::vector<Sounding> MakeSurvey(size_t n, Bounds& bounds)
{
    const int beams = 128;
    const double spacing = 0.5, swath = beams * spacing;
    const double side = std::sqrt(n / 4.0);
    const size_t pingsPerLine = static_cast<size_t>(std::ceil(side / spacing));
    std::vector<Sounding> out;
    out.reserve(n);
    Random random(12345);
    for (size_t line = 0; out.size() < n; ++line) {
        const double yc = line * swath + swath / 2;
        const bool forward = line % 2 == 0;
        for (size_t ping = 0; ping < pingsPerLine && out.size() < n; ++ping) {
            const double along = (forward ? ping : pingsPerLine - 1 - ping) * spacing;
            for (int b = 0; b < beams && out.size() < n; ++b) {
                const double x = along + (random.Uniform() - 0.5) * 0.3;
                const double y = yc + (b - beams / 2 + 0.5) * spacing + (random.Uniform() - 0.5) * 0.3;
                const double z = -50 + 10 * std::sin(x / 100) * std::cos(y / 80) + (random.Uniform() - 0.5) * 0.4;
                Sounding s{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
                bounds.x0 = std::min(bounds.x0, double(s.x));
                bounds.x1 = std::max(bounds.x1, double(s.x));
                bounds.y0 = std::min(bounds.y0, double(s.y));
                bounds.y1 = std::max(bounds.y1, double(s.y));
                out.push_back(s);
            }
        }
    }
    return out;
}

// Puts the soundings in random order (Fisher-Yates with the generator
// above, so every run grids the same order).
void Shuffle(std::vector<Sounding>& data)
{
    Random random(777);
    for (size_t i = data.size(); i > 1; --i) {
        const size_t j = std::min(i - 1, static_cast<size_t>(random.Uniform() * double(i)));
        std::swap(data[i - 1], data[j]);
    }
}

// A gridding run, tree or GMT: whole-process seconds and peak memory.
struct GmtRun {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs argv as a whole process (SpawnedRun: through measure_run, so that
// its peak memory is its own and not this driver's), with its standard
// output discarded.
GmtRun Measured(const std::vector<std::string>& argv, const std::string& workDir)
{
    const SpawnedRun run = SpawnedRun::Run(argv, workDir, false);
    GmtRun g;
    g.seconds = run.seconds;
    g.peakMiB = run.peakMiB;
    g.ok = run.ok;
    return g;
}

// grid_soundings (beside this program) gridding file with handler, as a
// process of its own.
GmtRun RunTree(const std::string& self, const std::string& handler, const std::string& file, double cell,
               const std::string& workDir)
{
    char cellText[64];
    std::snprintf(cellText, sizeof cellText, "%.17g", cell);
    const std::string gridder = std::filesystem::read_symlink(self).parent_path() / "grid_soundings";
    return Measured({gridder, handler, file, cellText}, workDir);
}

// Runs "gmt MODULE -bi3d -bo3d -R... -I<cell> -r FILE" with its output
// discarded, as a process of its own.
GmtRun RunGmt(const std::string& gmt, const char* module, const std::string& file, const Bounds& b, double cell,
              const std::string& workDir)
{
    // A region of whole cells around the data, as GMT requires.
    const double x0 = std::floor(b.x0 / cell) * cell, y0 = std::floor(b.y0 / cell) * cell;
    const double x1 = x0 + (std::floor((b.x1 - x0) / cell) + 1) * cell;
    const double y1 = y0 + (std::floor((b.y1 - y0) / cell) + 1) * cell;
    char region[256], increment[64];
    std::snprintf(region, sizeof region, "-R%.6f/%.6f/%.6f/%.6f", x0, x1, y0, y1);
    std::snprintf(increment, sizeof increment, "-I%g", cell);
    return Measured({gmt, module, "-bi3d", "-bo3d", region, increment, "-r", file}, workDir);
}

bool WriteBinary(const std::string& path, const std::vector<Sounding>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<double> buffer;
    buffer.reserve(3 * 65536);
    bool ok = true;
    for (size_t i = 0; i < data.size() && ok; i += 65536) {
        buffer.clear();
        for (size_t j = i; j < data.size() && j < i + 65536; ++j) {
            buffer.push_back(data[j].x);
            buffer.push_back(data[j].y);
            buffer.push_back(data[j].z);
        }
        ok = std::fwrite(buffer.data(), sizeof(double), buffer.size(), f) == buffer.size();
    }
    return std::fclose(f) == 0 && ok;
}

struct Options {
    double cell = 2.0;
    std::string gmt = "gmt", tmp = "/dev/shm";
    std::vector<double> millions;
    bool frames = true, gridding = true, orders = true;
};

// Reads the command line; false after a message for an unusable one.
bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cell") && i + 1 < argc) o.cell = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--gmt") && i + 1 < argc) o.gmt = argv[++i];
        else if (!std::strcmp(argv[i], "--tmp") && i + 1 < argc) o.tmp = argv[++i];
        else if (!std::strcmp(argv[i], "--no-frames")) o.frames = false;
        else if (!std::strcmp(argv[i], "--frames-only")) o.gridding = o.orders = false;
        else if (!std::strcmp(argv[i], "--orders-only")) o.gridding = o.frames = false;
        else o.millions.push_back(std::atof(argv[i]));
    }
    if (o.millions.empty()) o.millions = {1, 4, 16};
    for (double m : o.millions)
        if (!(m > 0 && m <= 256)) {
            std::fprintf(stderr, "bench_soundings: sizes are millions of soundings, from above 0 to 256\n");
            return false;
        }
    if (!(o.cell > 0)) {
        std::fprintf(stderr, "bench_soundings: the cell size must be positive\n");
        return false;
    }
    return true;
}

constexpr int Runs = 5;  // of each gridding, the fastest counts

void PrintGriddingHeader(const Options& o)
{
    std::printf("Cell size %g m; survey soundings at 4 per square metre (%g per cell); "
                "node record %zu bytes above the base level, base cell %zu bytes (blocks of four, %zu bytes).\n\n",
                o.cell, 4 * o.cell * o.cell, sizeof(QuadNode), sizeof(QuadCell), sizeof(QuadCellBlock));
    std::printf("Rates are soundings per second (ns per sounding in brackets), each the fastest of %d runs "
                "taken in turn.  Both sides are whole processes started with posix_spawn from a driver that "
                "holds no soundings, each through measure_run, a small program that starts it in turn (a child's peak "
                "memory counts that of the process it was started from), reading the same binary file of doubles in %s and timed from the spawn "
                "to the exit: grid_soundings, the benchmark's gridding program, which links only the tree and its records, gridding the file into the tree (every insertion "
                "and the final update of values and normals), and GMT's module (output discarded).  Memory "
                "is each process's whole peak resident set.\n\n",
                Runs, o.tmp.c_str());
    std::printf("| soundings | s (median) | sa (mean) | min | swa (radius %g) | blockmean | blockmedian | "
                "sa / blockmean | s / blockmedian |\n",
                o.cell);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
}

// The better of two runs: the faster that succeeded.
template <class Run>
Run Faster(const Run& a, const Run& b)
{
    if (!a.ok) return b;
    if (!b.ok) return a;
    return b.seconds < a.seconds ? b : a;
}

// Grids one size with every handler and with GMT, from a file the --make
// child writes; prints the rate row and appends the memory row.
void GridSize(const Options& o, const std::string& self, const std::string& work, double m, std::string& memoryTable)
{
    const std::string file = work + "/soundings.bin";
    char millions[64];
    std::snprintf(millions, sizeof millions, "%.17g", m);
    const SpawnedRun made = SpawnedRun::Run({self, "--make", file, millions}, work);
    Bounds bounds;
    size_t n = 0;
    if (!made.ok || std::sscanf(made.output.c_str(), "%zu %lf %lf %lf %lf", &n, &bounds.x0, &bounds.y0, &bounds.x1,
                                &bounds.y1) != 5) {
        std::fprintf(stderr, "bench_soundings: cannot write %s\n", file.c_str());
        return;
    }
    const char* names[4] = {"s", "sa", "min", "swa"};
    // The machine is shared: each figure is the fastest of Runs runs, taken
    // in turn, tree and GMT alike, so that a burst of other work weighs on
    // neither side alone.
    GmtRun tree[4], mean, median;
    for (int run = 0; run < Runs; ++run) {
        for (int h = 0; h < 4; ++h) tree[h] = Faster(tree[h], RunTree(self, names[h], file, o.cell, work));
        mean = Faster(mean, RunGmt(o.gmt, "blockmean", file, bounds, o.cell, work));
        median = Faster(median, RunGmt(o.gmt, "blockmedian", file, bounds, o.cell, work));
    }
    std::remove(file.c_str());
    auto rate = [n](double seconds) { return seconds > 0 ? n / seconds : 0.0; };
    auto cellText = [&](bool ok, double seconds) {
        char text[64];
        if (!ok) std::snprintf(text, sizeof text, "failed");
        else std::snprintf(text, sizeof text, "%.2fM (%.0f ns)", rate(seconds) / 1e6, seconds / n * 1e9);
        return std::string(text);
    };
    std::printf("| %gM | %s | %s | %s | %s | %s | %s | %.2f | %.2f |\n", m,
                cellText(tree[0].ok, tree[0].seconds).c_str(), cellText(tree[1].ok, tree[1].seconds).c_str(),
                cellText(tree[2].ok, tree[2].seconds).c_str(), cellText(tree[3].ok, tree[3].seconds).c_str(),
                cellText(mean.ok, mean.seconds).c_str(), cellText(median.ok, median.seconds).c_str(),
                mean.ok && tree[1].ok ? mean.seconds / tree[1].seconds : 0.0,
                median.ok && tree[0].ok ? median.seconds / tree[0].seconds : 0.0);
    std::fflush(stdout);
    char row[512];
    std::snprintf(row, sizeof row, "| %gM | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.2f | %.2f |\n", m,
                  tree[0].peakMiB, tree[1].peakMiB, tree[2].peakMiB, tree[3].peakMiB, mean.peakMiB, median.peakMiB,
                  mean.peakMiB > 0 ? tree[1].peakMiB / mean.peakMiB : 0.0,
                  median.peakMiB > 0 ? tree[0].peakMiB / median.peakMiB : 0.0);
    memoryTable += row;
}

// The median of some figures (0 for none).
double Median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

constexpr int OrderPairs = 5;  // interleaved runs of each side, the median counts

// Grids one size in ping order and shuffled with "s" and "sa", beside
// blockmedian and blockmean on the shuffled file, each figure the median of
// OrderPairs runs taken in turn; appends a row to the table.
void GridOrders(const Options& o, const std::string& self, const std::string& work, double m, std::string& table)
{
    const std::string ping = work + "/ping.bin", shuffled = work + "/shuffled.bin";
    char millions[64];
    std::snprintf(millions, sizeof millions, "%.17g", m);
    Bounds bounds;
    size_t n = 0;
    const SpawnedRun made = SpawnedRun::Run({self, "--make", ping, millions}, work);
    const SpawnedRun madeShuffled = SpawnedRun::Run({self, "--make", shuffled, millions, "shuffled"}, work);
    if (!made.ok || !madeShuffled.ok ||
        std::sscanf(madeShuffled.output.c_str(), "%zu %lf %lf %lf %lf", &n, &bounds.x0, &bounds.y0, &bounds.x1,
                    &bounds.y1) != 5) {
        std::fprintf(stderr, "bench_soundings: cannot write %s\n", shuffled.c_str());
        return;
    }
    // seconds and peak MiB of: s ping, s shuffled, blockmedian, sa ping, sa shuffled, blockmean
    std::vector<double> seconds[6], peak[6];
    bool ok = true;
    auto take = [&](int i, const GmtRun& r) {
        ok = ok && r.ok;
        seconds[i].push_back(r.seconds);
        peak[i].push_back(r.peakMiB);
    };
    for (int run = 0; run < OrderPairs; ++run) {
        take(0, RunTree(self, "s", ping, o.cell, work));
        take(1, RunTree(self, "s", shuffled, o.cell, work));
        take(2, RunGmt(o.gmt, "blockmedian", shuffled, bounds, o.cell, work));
        take(3, RunTree(self, "sa", ping, o.cell, work));
        take(4, RunTree(self, "sa", shuffled, o.cell, work));
        take(5, RunGmt(o.gmt, "blockmean", shuffled, bounds, o.cell, work));
    }
    std::remove(ping.c_str());
    std::remove(shuffled.c_str());
    char row[768];
    if (!ok) {
        std::snprintf(row, sizeof row, "| %gM | failed | | | | | | | | | | | | | | | |\n", m);
    } else {
        double t[6], mem[6];
        for (int i = 0; i < 6; ++i) t[i] = Median(seconds[i]), mem[i] = Median(peak[i]);
        std::snprintf(row, sizeof row,
                      "| %gM | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f | %.0f | %.0f | "
                      "%.0f | %.0f | %.0f |\n",
                      m, t[0], t[1], t[1] / t[0], t[2], t[2] / t[1], t[3], t[4], t[4] / t[3], t[5], t[5] / t[4],
                      mem[0], mem[1], mem[2], mem[3], mem[4], mem[5]);
    }
    std::fprintf(stderr, "%s", row);
    table += row;
}

void PrintOrderTable(const std::string& table)
{
    std::printf("\nSoundings in random order: the same survey shuffled (one fixed order), gridded by \"s\" and "
                "\"sa\" beside the same gridder on the file in ping order and GMT's blockmedian and blockmean on "
                "the shuffled file.  Seconds from the spawn to the exit and whole-process peak memory (MiB), each "
                "the median of %d runs of every side taken in turn.\n\n",
                OrderPairs);
    std::printf("| soundings | s ping | s random | random / ping | blockmedian | blockmedian / s random | sa ping | "
                "sa random | random / ping | blockmean | blockmean / sa random | s ping MiB | s random MiB | "
                "blockmedian MiB | sa ping MiB | sa random MiB | blockmean MiB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n%s", table.c_str());
}

constexpr int FrameWidth = 1280, FrameHeight = 1024;
constexpr double FrameBudgetMs = 30.0;

// Draws one size in one stream and in eight; appends a row for each.
void FrameSize(double m, const std::vector<Sounding>& data, std::string& frameTable, std::string& renderer)
{
    for (int streams : {1, 8}) {
        const FrameFigures f = RunFrames(data, streams, FrameWidth, FrameHeight);
        char row[512];
        if (!f.ok)
            std::snprintf(row, sizeof row, "| %gM | %d | failed (no display or pbuffer) | | | | | | |\n", m, streams);
        else
            std::snprintf(row, sizeof row, "| %gM | %d | %.3f | %d | %.1f | %.1f | %.1f | %s | %.0f (%d passes) |\n", m,
                          streams, f.factor, f.level, f.medianMs, f.p95Ms, f.maxMs,
                          f.p95Ms <= FrameBudgetMs ? "yes" : "no", f.fullMs, f.progressivePasses);
        if (f.ok && renderer.empty()) renderer = f.renderer;
        std::fprintf(stderr, "%s", row);
        frameTable += row;
    }
}

void PrintFrameTable(const std::string& frameTable, const std::string& renderer)
{
    std::printf("\nFrame times (ms) of the sounding surface (\"s\", 2 m cells) drawn through the streams' own "
                "interactive and progressive passes in a %d x %d off-screen GLX context on %s.  The frame "
                "governor's factor starts at 1 and follows each frame's time as the scene's frame tick does; "
                "the figures are the last %d interactive frames (clear, every stream's pass, glFinish) after "
                "at least that many more; full is one interactive pass and every progressive pass to the base "
                "level at the settled factor.  Inside the budget means 95 in 100 settled frames took no longer; the "
                "maximum shows the odd frame the machine's other work delayed.\n\n",
                FrameWidth, FrameHeight, renderer.empty() ? "no renderer" : renderer.c_str(), 100);
    std::printf("| soundings | streams | settled factor | level | interactive median | 95th | max | inside %.0f ms | "
                "full |\n",
                FrameBudgetMs);
    std::printf("|---|---|---|---|---|---|---|---|---|\n%s", frameTable.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // The child: --make FILE MILLIONS [shuffled] writes the survey, in ping
    // order or shuffled.
    if ((argc == 4 || (argc == 5 && !std::strcmp(argv[4], "shuffled"))) && !std::strcmp(argv[1], "--make")) {
        Bounds bounds;
        const double m = std::atof(argv[3]);
        if (!(m > 0 && m <= 256)) return 2;
        std::vector<Sounding> data = MakeSurvey(static_cast<size_t>(m * 1e6), bounds);
        if (argc == 5) Shuffle(data);
        if (!WriteBinary(argv[2], data)) return 1;
        std::printf("%zu %.17g %.17g %.17g %.17g\n", data.size(), bounds.x0, bounds.y0, bounds.x1, bounds.y1);
        return 0;
    }
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    char dirTemplate[4096];
    std::snprintf(dirTemplate, sizeof dirTemplate, "%s/kv-bench-XXXXXX", o.tmp.c_str());
    if (!mkdtemp(dirTemplate)) {
        std::perror("bench_soundings: mkdtemp");
        return 2;
    }
    // The children run in the work directory, so its path is made whole.
    char* whole = realpath(dirTemplate, nullptr);
    if (!whole) return 2;
    const std::string work = whole;
    std::free(whole);
    const std::string self = "/proc/self/exe";
    std::printf("# Sounding quadtree benchmark\n\n");
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("Load average at the start: %s\n", text);
        std::fclose(load);
    }
    std::string memoryTable, frameTable, renderer;
    // Gridding first, while this driver holds no soundings.
    if (o.gridding) {
        PrintGriddingHeader(o);
        for (double m : o.millions) GridSize(o, self, work, m, memoryTable);
        std::printf("\nPeak memory of each whole process (MiB):\n\n");
        std::printf("| soundings | s | sa | min | swa | blockmean | blockmedian | sa / blockmean | s / blockmedian |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|\n%s", memoryTable.c_str());
    }
    if (o.orders) {
        std::string orderTable;
        for (double m : o.millions) GridOrders(o, self, work, m, orderTable);
        PrintOrderTable(orderTable);
    }
    for (double m : o.millions) {
        if (!o.frames) break;
        Bounds bounds;
        const std::vector<Sounding> data = MakeSurvey(static_cast<size_t>(m * 1e6), bounds);
        FrameSize(m, data, frameTable, renderer);
    }
    if (o.frames) PrintFrameTable(frameTable, renderer);
    // GMT leaves files of its own there (gmt.history): the folder goes as a whole.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
