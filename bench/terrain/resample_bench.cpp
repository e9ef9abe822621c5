// Conversion-grid resampling benchmark (run by hand, see run.sh): one small
// geographic grid (5 x 4 nodes of 0.1 degree) resampled into UTM zone 19 at
// 3 m, the output of about a hundred million nodes, measured
//   - through the program's GUTM reader (Gutm::Read: the section, the
//     conversion on every core, the normals), and the resampling alone;
//   - with GDAL's warper (GDALWarp, the library under gdalwarp) in this
//     process too, -r bilinear -multi -wo NUM_THREADS=ALL_CPUS, on the same
//     grid written as an ESRI ASCII grid of node-centred cells, into memory
//     (the MEM driver) as the viewer's resampling is.
// Five rounds taken in turn (the viewer's resampling, GDAL's, the whole
// GUTM load): medians with their range, each ratio taken within a round.
// Arguments: work directory, then "single" to time one thread of each too.
#include <gdal.h>
#include <gdal_utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "geodata/ConversionGrid.h"
#include "geodata/ConversionMethod.h"
#include "../common/Pairs.h"
#include "geodata/Gutm.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/ProjectionSpec.h"

namespace {

const int Cols = 5, Rows = 4;
const double West = -69.2, South = 30.0, Cell = 0.1;
const char* const Zone = "UTM.ZONE19";
// Output cell in metres: 3 m makes 12860 x 11087 nodes; --smoke (the
// smallest case, a run that only shows the benchmark still works) 300 m.
double OutCell = 3.0;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Value(int r, int c) { return float(100 + 37 * r + 11 * c + 5 * ((r * c) % 3)); }

void WriteInputs(const std::string& gutm, const std::string& asc) {
    std::ofstream g(gutm);
    g << "BEGIN GUTM 1.1\nCELLSIZE " << OutCell << "\nPROJECT " << Zone << " BILINEAR\n"
      << "BEGIN CONVERSION_GRID 1.0\nCOLS_ROWS " << Cols << " " << Rows << "\nCELLSIZE " << Cell << " " << Cell
      << "\nGRID_ORIGIN " << West << " " << South << "\nEND_HEADER\n";
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) g << Value(r, c) << " ";
        g << "\n";
    }
    g << "END\n";
    // The ASCII grid lists rows from the north.
    std::ofstream a(asc);
    a << "ncols " << Cols << "\nnrows " << Rows << "\nxllcenter " << West << "\nyllcenter " << South
      << "\ncellsize " << Cell << "\n";
    for (int r = Rows - 1; r >= 0; --r) {
        for (int c = 0; c < Cols; ++c) a << Value(r, c) << " ";
        a << "\n";
    }
}

// Loads the GUTM with the given thread count (0: every core); seconds, and
// the output size.
double LoadGutm(const std::string& path, int threads, int& cols, int& rows) {
    BilinearInterpolation::Instance().SetThreads(threads);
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
    cols = g->Grid().cols;
    rows = g->Grid().rows;
    delete g;
    BilinearInterpolation::Instance().SetThreads(0);
    return t;
}

// The resampling alone, into memory.
struct Memory : ConversionTarget {
    int cols = 0, rows = 0;
    std::vector<float> heights;
    int TargetColumns() const override { return cols; }
    int TargetRows() const override { return rows; }
    float TargetCellSize() const override { return float(OutCell); }
    bool HasHeightArrays() const override { return !heights.empty(); }
    int AllocateHeightArrays(int c, int r) override {
        cols = c;
        rows = r;
        heights.assign(size_t(c) * r, 0.0f);
        return 0;
    }
    float* HeightRow(int r) override { return &heights[size_t(r) * cols]; }
    bool CenterZ(double*) const override { return false; }
    double minX = 0, minY = 0;
    void TakeConversion(int, int, float, float, float, const double* geoRef) override {
        minX = geoRef[0];
        minY = geoRef[1];
    }
};

// The projected box of the viewer's output, for gdalwarp's -te.
struct OutputBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int cols = 0, rows = 0;
};

double ResampleOnly(const std::string& path, int threads, OutputBox& extent) {
    ConversionGrid grid;
    grid.SetFilePath(path.c_str());
    FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    // The section starts on the file's fourth line: skip the GUTM lines.
    std::string section = path + ".section";
    {
        std::ifstream in(path);
        std::ofstream out(section);
        std::string line;
        for (int i = 0; std::getline(in, line); ++i)
            if (i >= 3) out << line << "\n";
    }
    grid.SetFilePath(section.c_str());
    int loaded = grid.Load();
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec* zone = dynamic_cast<ProjectionSpec*>(ProjectionGroup()->FindAddressable(Zone));
    if (!zone) std::fprintf(stderr, "no projection %s\n", Zone);
    BilinearInterpolation::Instance().SetThreads(threads);
    Memory target;
    double t0 = Now();
    int r = loaded == 0 && zone ? BilinearInterpolation::Instance().Convert(target, grid, zone) : 1;
    double t = Now() - t0;
    BilinearInterpolation::Instance().SetThreads(0);
    std::fclose(stdout);
    stdout = saved;
    if (r != 0) {
        std::fprintf(stderr, "resampling %s failed\n", section.c_str());
        std::exit(1);
    }
    extent.cols = target.cols;
    extent.rows = target.rows;
    extent.minX = target.minX;
    extent.minY = target.minY;
    extent.maxX = target.minX + target.cols * OutCell;
    extent.maxY = target.minY + target.rows * OutCell;
    return t;
}

// GDAL's warper on the ASCII grid in this process, into memory; seconds
// (-1 when it fails), and the output size.  The open of the 5 x 4 grid
// and the closing of the output are outside the time, as the viewer's
// section load and its target's release are.
double WarpHere(const std::string& asc, bool multi, const OutputBox& e, int& cols, int& rows) {
    GDALDatasetH source = GDALOpen(asc.c_str(), GA_ReadOnly);
    if (!source) return -1;
    // The same nodes as the viewer's: its box, its counts (so 3 m cells).
    const std::string te[] = {std::to_string(e.minX), std::to_string(e.minY), std::to_string(e.maxX),
                              std::to_string(e.maxY)};
    const std::string ts[] = {std::to_string(e.cols), std::to_string(e.rows)};
    std::vector<const char*> words = {"-of", "MEM", "-ot", "Float32", "-r", "bilinear", "-s_srs", "EPSG:4326",
                                      "-t_srs", "EPSG:32619", "-te", te[0].c_str(), te[1].c_str(), te[2].c_str(),
                                      te[3].c_str(), "-ts", ts[0].c_str(), ts[1].c_str()};
    if (multi)
        for (const char* w : {"-multi", "-wo", "NUM_THREADS=ALL_CPUS"}) words.push_back(w);
    words.push_back(nullptr);
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(words.data()), nullptr);
    int usageError = 0;
    const double t0 = Now();
    GDALDatasetH warped = options ? GDALWarp("", nullptr, 1, &source, options, &usageError) : nullptr;
    const double t = Now() - t0;
    if (options) GDALWarpAppOptionsFree(options);
    if (warped) {
        cols = GDALGetRasterXSize(warped);
        rows = GDALGetRasterYSize(warped);
        GDALClose(warped);
    }
    GDALClose(source);
    if (!warped) std::fprintf(stderr, "GDALWarp on %s failed\n", asc.c_str());
    return warped ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // resample_bench [--smoke] [DIR [single]]
    if (argc > 1 && std::string(argv[1]) == "--smoke") {
        OutCell = 300.0;
        --argc;
        ++argv;
    }
    std::string dir = argc > 1 ? argv[1] : "/tmp/kv_resample_bench";
    const bool oneThread = argc > 2 && std::string(argv[2]) == "single";
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    const std::string gutm = dir + "/geo.gutm", asc = dir + "/geo.asc";
    WriteInputs(gutm, asc);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    GDALAllRegister();
    const int rounds = OutCell > 100 ? 1 : 5;
    int c = 0, r = 0, gc = 0, gr = 0;
    OutputBox extent;
    // The viewer's resampling against GDAL's, in turn; the whole GUTM load
    // (the same resampling, then the normals) in the same rounds.
    std::vector<double> load;
    const Pairs multi = Pairs::Run(
        rounds, [&] { return ResampleOnly(gutm, 0, extent); },
        [&] {
            load.push_back(LoadGutm(gutm, 0, c, r));
            return WarpHere(asc, true, extent, gc, gr);
        });
    Pairs single;
    if (oneThread) single = Pairs::Run(
        rounds, [&] { return ResampleOnly(gutm, 1, extent); }, [&] { return WarpHere(asc, false, extent, gc, gr); });
    if (!multi.ok || (oneThread && !single.ok)) return 1;
    // Against GDAL's warper: the viewer's seconds over GDAL's, pair by pair.
    std::vector<double> loadRatio;
    for (size_t i = 0; i < load.size() && i < multi.b.size(); ++i) loadRatio.push_back(load[i] / multi.b[i]);
    struct Row {
        const char* what;
        const std::vector<double>* seconds;
        const std::vector<double>* ratio;
        int cols, rows;
    };
    std::vector<Row> rows = {{"viewer, resampling alone, every core", &multi.a, &multi.ratio, c, r},
                             {"viewer, whole GUTM load (resampling, normals), every core", &load, &loadRatio, c, r},
                             {"GDALWarp -r bilinear -multi -wo NUM_THREADS=ALL_CPUS, in this process", &multi.b,
                              nullptr, gc, gr}};
    if (oneThread) {
        rows.push_back({"viewer, resampling alone, one thread", &single.a, &single.ratio, c, r});
        rows.push_back({"GDALWarp -r bilinear, one thread, in this process", &single.b, nullptr, gc, gr});
    }
    std::printf("\nmedians of %d rounds taken in turn, their range in brackets\n", rounds);
    std::printf("\n| run | output nodes | seconds | M nodes / s | seconds / GDALWarp's (pair by pair) |\n"
                "|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        const double nodes = double(row.cols) * row.rows, seconds = Median(*row.seconds);
        std::printf("| %s | %d x %d | %s | %.1f | %s |\n", row.what, row.cols, row.rows,
                    MedianRange(*row.seconds, 2, "").c_str(), seconds > 0 ? nodes / seconds / 1e6 : 0.0,
                    row.ratio ? MedianRange(*row.ratio, 2, "").c_str() : "-");
    }
    return 0;
}
