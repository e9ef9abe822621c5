// Sounding benchmark: inserts 1, 4 and 16 million soundings into the sounding
// quadtree with each aggregator ("s", "sa", "min", "swa") and grids the same
// soundings with GMT's blockmean and blockmedian at the same cell size; each
// size in ping order (as a survey arrives) and in random order (as merged or
// sorted data may: the tree's last-cell shortcut then seldom hits).
// Prints a Markdown report on standard output.
//
// Then draws the same soundings, in one sounding stream and spread over 8,
// through the streams' own passes in a 1280 x 1024 off-screen GL context,
// and reports the interactive frame time at the factor the frame governor
// settles on and the time of one full refinement to the base level.
//
// Usage: bench_soundings [--cell SIZE] [--gmt PATH] [--tmp DIR]
//                        [--no-frames | --frames-only] [MILLIONS ...]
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

// The soundings in a random order of their own (Fisher-Yates, fixed seed).
void Shuffle(std::vector<Sounding>& data)
{
    Random random(54321);
    for (size_t i = data.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(random.Uniform() * double(i)) % i;
        std::swap(data[i - 1], data[j]);
    }
}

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
    bool frames = true, gridding = true;
};

// Reads the command line; false after a message for an unusable one.
bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cell") && i + 1 < argc) o.cell = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--gmt") && i + 1 < argc) o.gmt = argv[++i];
        else if (!std::strcmp(argv[i], "--tmp") && i + 1 < argc) o.tmp = argv[++i];
        else if (!std::strcmp(argv[i], "--no-frames")) o.frames = false;
        else if (!std::strcmp(argv[i], "--frames-only")) o.gridding = false;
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

// Runs of each gridder, in turn: the figures are their median and the
// ratios' median and range over the pairs.
constexpr int Runs = 5;

void PrintGriddingHeader(const Options& o)
{
    std::printf("Cell size %g m; survey soundings at 4 per square metre (%g per cell); "
                "node record %zu bytes above the base level, base cell %zu bytes (blocks of four, %zu bytes).\n\n",
                o.cell, 4 * o.cell * o.cell, sizeof(QuadNode), sizeof(QuadCell), sizeof(QuadCellBlock));
    std::printf("Rates are soundings per second (ns per sounding in brackets), each the median of %d runs "
                "taken in turn (a run: every gridder once, one after another), and each ratio the median of the %d "
                "pairs of the same run, with their range in brackets.  \"random\" rows grid the same soundings in a "
                "random order.  Both sides are whole processes started with posix_spawn from a driver that "
                "holds no soundings, each through measure_run, a small program that starts it in turn (a child's peak "
                "memory counts that of the process it was started from), reading the same binary file of doubles in %s and timed from the spawn "
                "to the exit: grid_soundings, the benchmark's gridding program, which links only the tree and its records, gridding the file into the tree (every insertion "
                "and the final update of values and normals), and GMT's module (output discarded).  Memory "
                "is each process's whole peak resident set.\n\n",
                Runs, Runs, o.tmp.c_str());
    std::printf("| soundings | s (median) | sa (mean) | min | swa (radius %g) | blockmean | blockmedian | "
                "sa / blockmean | s / blockmedian |\n",
                o.cell);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
}

// The median of v (0 for none).
double MedianOf(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Every run of one gridder: seconds and peaks; ok when every run succeeded.
struct Series {
    std::vector<double> seconds, peaks;
    bool ok = true;
    void Add(const GmtRun& r)
    {
        ok = ok && r.ok;
        seconds.push_back(r.seconds);
        peaks.push_back(r.peakMiB);
    }
    double Seconds() const { return MedianOf(seconds); }
    double Peak() const { return MedianOf(peaks); }
};

// "MEDIAN (MIN-MAX)" of the ratios top[i] / bottom[i], pair by pair.
std::string RatioText(const Series& top, const Series& bottom)
{
    if (!top.ok || !bottom.ok || top.seconds.empty()) return "failed";
    std::vector<double> r;
    for (size_t i = 0; i < top.seconds.size() && i < bottom.seconds.size(); ++i)
        r.push_back(bottom.seconds[i] > 0 ? top.seconds[i] / bottom.seconds[i] : 0.0);
    char text[96];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", MedianOf(r), *std::min_element(r.begin(), r.end()),
                  *std::max_element(r.begin(), r.end()));
    return text;
}

// Grids one size with every handler and with GMT, from a file the --make
// child writes (in ping order, or in a random order when shuffled); prints
// the rate row and appends the memory row.
void GridSize(const Options& o, const std::string& self, const std::string& work, double m, bool shuffled,
              std::string& memoryTable)
{
    const std::string file = work + "/soundings.bin";
    char millions[64];
    std::snprintf(millions, sizeof millions, "%.17g", m);
    std::vector<std::string> make{self, "--make", file, millions};
    if (shuffled) make.push_back("random");
    const SpawnedRun made = SpawnedRun::Run(make, work);
    Bounds bounds;
    size_t n = 0;
    if (!made.ok || std::sscanf(made.output.c_str(), "%zu %lf %lf %lf %lf", &n, &bounds.x0, &bounds.y0, &bounds.x1,
                                &bounds.y1) != 5) {
        std::fprintf(stderr, "bench_soundings: cannot write %s\n", file.c_str());
        return;
    }
    const char* names[4] = {"s", "sa", "min", "swa"};
    // The machine is shared: the runs are taken in turn, tree and GMT
    // alike, so that a burst of other work weighs on both sides, and each
    // ratio is taken within a run.
    Series tree[4], mean, median;
    for (int run = 0; run < Runs; ++run) {
        for (int h = 0; h < 4; ++h) tree[h].Add(RunTree(self, names[h], file, o.cell, work));
        mean.Add(RunGmt(o.gmt, "blockmean", file, bounds, o.cell, work));
        median.Add(RunGmt(o.gmt, "blockmedian", file, bounds, o.cell, work));
    }
    std::remove(file.c_str());
    auto rate = [n](double seconds) { return seconds > 0 ? n / seconds : 0.0; };
    auto cellText = [&](bool ok, double seconds) {
        char text[64];
        if (!ok) std::snprintf(text, sizeof text, "failed");
        else std::snprintf(text, sizeof text, "%.2fM (%.0f ns)", rate(seconds) / 1e6, seconds / n * 1e9);
        return std::string(text);
    };
    const char* order = shuffled ? " random" : "";
    std::printf("| %gM%s | %s | %s | %s | %s | %s | %s | %s | %s |\n", m, order,
                cellText(tree[0].ok, tree[0].Seconds()).c_str(), cellText(tree[1].ok, tree[1].Seconds()).c_str(),
                cellText(tree[2].ok, tree[2].Seconds()).c_str(), cellText(tree[3].ok, tree[3].Seconds()).c_str(),
                cellText(mean.ok, mean.Seconds()).c_str(), cellText(median.ok, median.Seconds()).c_str(),
                RatioText(mean, tree[1]).c_str(), RatioText(median, tree[0]).c_str());
    std::fflush(stdout);
    char row[512];
    std::snprintf(row, sizeof row, "| %gM%s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.2f | %.2f |\n", m, order,
                  tree[0].Peak(), tree[1].Peak(), tree[2].Peak(), tree[3].Peak(), mean.Peak(), median.Peak(),
                  mean.Peak() > 0 ? tree[1].Peak() / mean.Peak() : 0.0,
                  median.Peak() > 0 ? tree[0].Peak() / median.Peak() : 0.0);
    memoryTable += row;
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
    // The child: --make FILE MILLIONS [random] writes the survey (in a
    // random order).
    if ((argc == 4 || (argc == 5 && !std::strcmp(argv[4], "random"))) && !std::strcmp(argv[1], "--make")) {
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
        for (double m : o.millions)
            for (bool shuffled : {false, true}) GridSize(o, self, work, m, shuffled, memoryTable);
        std::printf("\nPeak memory of each whole process (MiB):\n\n");
        std::printf("| soundings | s | sa | min | swa | blockmean | blockmedian | sa / blockmean | s / blockmedian |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|\n%s", memoryTable.c_str());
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
