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
//                        [--no-frames | --frames-only] [MILLIONS ...]
//
// The soundings imitate a multibeam survey: lawnmower lines along x, a ping
// every 0.5 m with 128 beams 0.5 m apart across a 64 m swath, so 4 soundings
// per square metre over a square area that grows with the count; heights are
// a smooth sea floor with noise.  Each aggregator runs in a child process of
// its own so that its memory is measured alone.
#include <sys/resource.h>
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

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Resident set of this process in bytes.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

struct Measure {
    double seconds = 0;
    double bytes = 0;  // memory added by the gridding
    bool ok = false;
};

// Inserts every sounding with the handler's record class (in a child process)
// and returns the time and the resident memory it added.
Measure RunTree(const std::vector<Sounding>& data, const std::string& handler, double cell)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        volatile double touch = 0;
        for (const Sounding& s : data) touch = touch + s.z;  // the input is resident before we count
        const long before = ResidentBytes();
        const double t0 = Now();
        {
            auto* tree = new ZEB_QuadTree(cell);
            if (handler == "s") {
                for (const Sounding& s : data) {
                    TERN_LAB::XYZPoint r(s.x, s.y, s.z);
                    tree->Insert(&r, s.x, s.y);
                }
            } else if (handler == "sa") {
                for (const Sounding& s : data) {
                    XYZPointAvg r(s.x, s.y, s.z);
                    tree->Insert(&r, s.x, s.y);
                }
            } else if (handler == "min") {
                for (const Sounding& s : data) {
                    XYZPointMin r(s.x, s.y, s.z);
                    tree->Insert(&r, s.x, s.y);
                }
            } else {
                const double radius = cell;  // the streams' default radius
                for (const Sounding& s : data) {
                    XYZPointWA r(s.x, s.y, s.z, radius);
                    tree->InsertArea(&r, s.x - radius, s.y - radius, s.x + radius, s.y + radius);
                }
            }
            tree->UpdateValues();  // values and normals ready to draw
            Measure m;
            m.seconds = Now() - t0;
            m.bytes = static_cast<double>(ResidentBytes() - before);
            m.ok = true;
            if (write(fds[1], &m, sizeof m) != sizeof m) _exit(1);
            _exit(0);  // the tree is not freed: the process ends
        }
    }
    close(fds[1]);
    Measure m;
    if (pid < 0 || read(fds[0], &m, sizeof m) != sizeof m) m.ok = false;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return m;
}

struct GmtRun {
    double seconds = 0;
    long maxRssKb = 0;
    bool ok = false;
};

// Runs "gmt MODULE -bi3d -bo3d -R... -I<cell> -r FILE" with its output
// discarded; returns its wall time and peak resident set.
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
    const double t0 = Now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(127);
        FILE* devnull = std::fopen("/dev/null", "w");
        if (devnull) dup2(fileno(devnull), 1);
        execlp(gmt.c_str(), gmt.c_str(), module, "-bi3d", "-bo3d", region, increment, "-r", file.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    GmtRun run;
    if (pid < 0) return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) < 0) return run;
    run.seconds = Now() - t0;
    run.maxRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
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

// GMT's own footprint, measured on a tiny input, to be taken off its peaks.
void GmtBaseline(const Options& o, const std::string& work, long& mean, long& median)
{
    Bounds tinyBounds;
    const std::vector<Sounding> tiny = MakeSurvey(1000, tinyBounds);
    const std::string tinyFile = work + "/tiny.bin";
    mean = median = 0;
    if (WriteBinary(tinyFile, tiny)) {
        const GmtRun m = RunGmt(o.gmt, "blockmean", tinyFile, tinyBounds, o.cell, work);
        const GmtRun d = RunGmt(o.gmt, "blockmedian", tinyFile, tinyBounds, o.cell, work);
        if (!m.ok || !d.ok) std::fprintf(stderr, "bench_soundings: gmt failed on the small input\n");
        mean = m.ok ? m.maxRssKb : 0;
        median = d.ok ? d.maxRssKb : 0;
    }
    std::remove(tinyFile.c_str());
}

constexpr int Runs = 5;  // of each gridding, the fastest counts

void PrintGriddingHeader(const Options& o, long gmtBaseMean, long gmtBaseMedian)
{
    std::printf("Cell size %g m; survey soundings at 4 per square metre (%g per cell); "
                "node record %zu bytes.\n\n",
                o.cell, 4 * o.cell * o.cell, sizeof(QuadNode));
    std::printf("Rates are soundings per second (ns per sounding in brackets), each the fastest of %d runs "
                "taken in turn; memory is resident bytes added per sounding in that run.  The tree's time "
                "covers every insertion and the final update of values and normals, from soundings in memory; GMT's covers the whole run of the module on a binary "
                "file of doubles in %s (reading included, output discarded); GMT memory is its peak resident "
                "set less its peak on a 1000-sounding input (%ld KB for blockmean, %ld KB for blockmedian).\n\n",
                Runs, o.tmp.c_str(), gmtBaseMean, gmtBaseMedian);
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

// Grids one size with every handler and with GMT; prints the rate row and
// appends the memory row.
void GridSize(const Options& o, const std::string& work, double m, const std::vector<Sounding>& data,
              const Bounds& bounds, long gmtBaseMean, long gmtBaseMedian, std::string& memoryTable)
{
    const size_t n = data.size();
    const char* names[4] = {"s", "sa", "min", "swa"};
    // The machine is shared: each figure is the fastest of Runs runs, taken
    // in turn, tree and GMT alike, so that a burst of other work weighs on
    // neither side alone.
    Measure tree[4];
    GmtRun mean, median;
    const std::string file = work + "/soundings.bin";
    const bool written = WriteBinary(file, data);
    for (int run = 0; run < Runs; ++run) {
        for (int h = 0; h < 4; ++h) tree[h] = Faster(tree[h], RunTree(data, names[h], o.cell));
        if (written) {
            mean = Faster(mean, RunGmt(o.gmt, "blockmean", file, bounds, o.cell, work));
            median = Faster(median, RunGmt(o.gmt, "blockmedian", file, bounds, o.cell, work));
        }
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
    std::snprintf(row, sizeof row, "| %gM | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f |\n", m,
                  tree[0].bytes / n, tree[1].bytes / n, tree[2].bytes / n, tree[3].bytes / n,
                  mean.ok ? (mean.maxRssKb - gmtBaseMean) * 1024.0 / n : 0.0,
                  median.ok ? (median.maxRssKb - gmtBaseMedian) * 1024.0 / n : 0.0,
                  median.ok && median.maxRssKb > gmtBaseMedian
                      ? tree[0].bytes / ((median.maxRssKb - gmtBaseMedian) * 1024.0)
                      : 0.0);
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
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    char dirTemplate[4096];
    std::snprintf(dirTemplate, sizeof dirTemplate, "%s/kv-bench-XXXXXX", o.tmp.c_str());
    if (!mkdtemp(dirTemplate)) {
        std::perror("bench_soundings: mkdtemp");
        return 2;
    }
    const std::string work = dirTemplate;
    long gmtBaseMean = 0, gmtBaseMedian = 0;
    if (o.gridding) GmtBaseline(o, work, gmtBaseMean, gmtBaseMedian);

    std::printf("# Sounding quadtree benchmark\n\n");
    if (o.gridding) PrintGriddingHeader(o, gmtBaseMean, gmtBaseMedian);
    std::string memoryTable, frameTable, renderer;
    for (double m : o.millions) {
        Bounds bounds;
        const std::vector<Sounding> data = MakeSurvey(static_cast<size_t>(m * 1e6), bounds);
        if (o.gridding) GridSize(o, work, m, data, bounds, gmtBaseMean, gmtBaseMedian, memoryTable);
        if (o.frames) FrameSize(m, data, frameTable, renderer);
    }
    if (o.gridding) {
        std::printf("\nMemory per sounding (bytes):\n\n");
        std::printf("| soundings | s | sa | min | swa | blockmean | blockmedian | s / blockmedian |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n%s", memoryTable.c_str());
    }
    if (o.frames) PrintFrameTable(frameTable, renderer);
    // GMT leaves files of its own there (gmt.history): the folder goes as a whole.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
