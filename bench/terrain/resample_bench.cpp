// Conversion-grid resampling benchmark (run by hand, see run.sh): one small
// geographic grid (5 x 4 nodes of 0.1 degree) resampled into UTM zone 19 at
// 3 m, the output of about a hundred million nodes, measured
//   - through the program's GUTM reader (Gutm::Read: the section, the
//     conversion on every core, the normals), and the resampling alone;
//   - with GDAL's gdalwarp -r bilinear -multi -wo NUM_THREADS=ALL_CPUS on
//     the same grid, written as an ESRI ASCII grid of node-centred cells.
// Arguments: work directory, then "single" to time one thread of each too.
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

// gdalwarp on the ASCII grid; seconds, and the output size from its header.
double RunGdalwarp(const std::string& asc, const std::string& dir, bool multi, const OutputBox& e, int& cols,
                   int& rows) {
    std::string out = dir + "/warp.bin";
    char box[160];
    // The same nodes as the viewer's: its box, its counts (so 3 m cells).
    std::snprintf(box, sizeof box, "-te %.3f %.3f %.3f %.3f -ts %d %d ", e.minX, e.minY, e.maxX, e.maxY, e.cols,
                  e.rows);
    std::string cmd = "gdalwarp -q -overwrite -r bilinear -s_srs EPSG:4326 -t_srs EPSG:32619 -of ENVI " +
                      std::string(box) +
                      std::string(multi ? "-multi -wo NUM_THREADS=ALL_CPUS " : "") + "'" + asc + "' '" + out + "'";
    double t0 = Now();
    int r = std::system(cmd.c_str());
    double t = Now() - t0;
    if (r != 0) {
        std::fprintf(stderr, "%s failed\n", cmd.c_str());
        return -1;
    }
    std::ifstream hdr(dir + "/warp.hdr");
    std::string line;
    while (std::getline(hdr, line)) {
        std::istringstream words(line);
        std::string key, eq;
        int n = 0;
        if (words >> key >> eq >> n) {
            if (key == "samples") cols = n;
            if (key == "lines") rows = n;
        }
    }
    std::remove(out.c_str());
    std::remove((dir + "/warp.hdr").c_str());
    std::remove((out + ".aux.xml").c_str());
    return t;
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
    const bool single = argc > 2 && std::string(argv[2]) == "single";
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    const std::string gutm = dir + "/geo.gutm", asc = dir + "/geo.asc";
    WriteInputs(gutm, asc);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());

    struct Row { const char* what; double seconds; int cols, rows; };
    std::vector<Row> rows;
    int c = 0, r = 0;
    OutputBox extent;
    double t = ResampleOnly(gutm, 0, extent);
    rows.push_back({"viewer, resampling alone, every core", t, 0, 0});
    t = LoadGutm(gutm, 0, c, r);
    rows.push_back({"viewer, whole GUTM load (resampling, normals), every core", t, c, r});
    rows[0].cols = c;
    rows[0].rows = r;
    if (single) {
        t = ResampleOnly(gutm, 1, extent);
        rows.push_back({"viewer, resampling alone, one thread", t, c, r});
    }
    int gc = 0, gr = 0;
    t = RunGdalwarp(asc, dir, true, extent, gc, gr);
    rows.push_back({"gdalwarp -r bilinear -multi -wo NUM_THREADS=ALL_CPUS", t, gc, gr});
    if (single) {
        t = RunGdalwarp(asc, dir, false, extent, gc, gr);
        rows.push_back({"gdalwarp -r bilinear, one thread", t, gc, gr});
    }
    std::printf("\n| run | output nodes | seconds | M nodes / s |\n|---|---|---|---|\n");
    for (const Row& row : rows) {
        double nodes = double(row.cols) * row.rows;
        std::printf("| %s | %d x %d | %.2f | %.1f |\n", row.what, row.cols, row.rows, row.seconds,
                    row.seconds > 0 ? nodes / row.seconds / 1e6 : 0.0);
    }
    return 0;
}
