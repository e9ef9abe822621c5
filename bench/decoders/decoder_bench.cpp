// Decoder process benchmark (run by hand, see run.sh).
//
//   decoder_bench [--smoke] DIR KV-DECODE
//
// (--smoke: one round, short pauses: a run that only shows the benchmark
// still works.)
// DIR holds what run.sh made: grid.tif (a 4096 x 4096 GeoTIFF of float
// heights in UTM), grid.flt (the same as an ESRI .hdr labelled grid) and
// big.jpg (an 8192 x 8192 JPEG).  Each file is opened
// the way the viewer opens it, once with the libraries in this process (the
// peer) and once through the decoder process KV-DECODE, in turn, several
// rounds, and the medians compared:
//   - grid.tif: the reader's file test (is it a grid?) and opening it for
//     the grid reader, its cells read (RasterFiles::HoldsGrid, OpenGrid,
//     ReadCells), then one pass over the cells;
//   - grid.flt: the same, a raw-binary grid whose rows the decoder
//     describes and the viewer reads itself, as the GeoTIFF's strips;
//   - grid.tif as terrain: the texture and grid file tests the viewer asks
//     of a ".tif" and the whole load of the terrain grid (GdalGrid::Read:
//     read, heights, normals, levels of detail);
//   - big.jpg: the picture reader (Zb_Raster::LoadFromFile), then one pass
//     over its pixels.
// The pass over the samples is there because a mapping of the decoder's
// memory is paid for when it is first touched, as new[] memory is when it
// is first written.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/Pairs.h"
#include "textures/gdal/GdalInProcess.h"
#include "textures/pictures/LibraryPictures.h"
#include "helpers/HelperProcess.h"
#include "geodata/GdalGrid.h"
#include "helpers/DecoderClient.h"
#include "textures/RasterFiles.h"
#include "textures/Zb_Raster.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One pass over the bytes, so that every page is touched.
unsigned Touch(const uint8_t* p, size_t n) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; i += 64) sum += p[i];
    return sum;
}

double OpenGrid(const std::string& path, unsigned& sum) {
    const double t0 = Now();
    RasterSource source;
    source.path = path;
    RasterSurvey survey;
    GridCells cells;
    std::string reason;
    if (!RasterFiles::HoldsGrid(path) || !RasterFiles::Survey(source, survey, &reason) ||
        !RasterFiles::ReadGrid(source, RasterFrame(), 1, int64_t(1) << 28, cells, &reason)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
        std::exit(1);
    }
    sum += Touch(reinterpret_cast<const uint8_t*>(cells.values.data()), cells.values.size() * sizeof(float));
    return Now() - t0;
}

double OpenTerrain(const std::string& path, unsigned& sum) {
    const double t0 = Now();
    if (!RasterFiles::HoldsTerrain(path) || !RasterFiles::HoldsWideSamples(path)) std::exit(1);
    GdalGrid grid;
    grid.SetFilePath(path.c_str());
    if (grid.Read() != 0) std::exit(1);
    sum += unsigned(grid.Grid().heights[12345]);
    return Now() - t0;
}

double OpenPicture(const std::string& path, unsigned& sum) {
    const double t0 = Now();
    Zb_Raster raster;
    if (raster.LoadFromFile(path.c_str(), 0) != 0) std::exit(1);
    sum += Touch(raster.GetData(), size_t(raster.GetWidth()) * raster.GetHeight() * 4);
    return Now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    // Reads without a decoder go through the GDAL adapter and the picture
    // libraries in this process.
    GdalInProcess::Install();
    LibraryPictures::Install();
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    if (smoke) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: decoder_bench [--smoke] DIR KV-DECODE [UNCONFINED-KV-DECODE]\n");
        return 2;
    }
    const std::string dir = argv[1], decoder = argv[2], unconfined = argc == 4 ? argv[3] : "";
    const int rounds = smoke ? 1 : 15;
    // A pair's ratio moves by a third on a shared machine, and the
    // confinement costs a few per cent: its median needs more pairs to say
    // which side of 5 % it lies.
    const int confinedRounds = smoke ? 1 : 41;
    const useconds_t pause = smoke ? 50000 : 500000;
    unsigned sum = 0;
    std::printf("| file | in this process | through kv-decode | ratio (range) | first through kv-decode |\n|---|---|---|---|---|\n");
    struct File {
        const char* name;
        double (*open)(const std::string&, unsigned&);
    } files[] = {{"grid.tif", OpenGrid}, {"grid.flt", OpenGrid}, {"grid.tif as terrain", OpenTerrain}, {"big.jpg", OpenPicture}};
    for (const File& f : files) {
        const std::string name = f.name;
        const std::string path = dir + "/" + name.substr(0, name.find(' '));
        std::vector<double> here, there, ratios;
        double first = 0.0;
        for (int r = 0; r < rounds; ++r) {
            // Each side's open follows half a second's pause: the decoders
            // stopped (their processes' ends) and started ahead (as the
            // viewer starts them once its window is up) are done with by
            // then, as between a user's files.
            DecoderClient::Instance().Stop();
            usleep(pause);
            here.push_back(f.open(path, sum));
            DecoderClient::Instance().Use(decoder, HelperLimits());
            DecoderClient::Instance().StartAhead();
            usleep(pause);
            there.push_back(f.open(path, sum));
            if (r == 0) first = there.back();
            ratios.push_back(there.back() / here.back());
        }
        DecoderClient::Instance().Stop();
        std::printf("| %s | %.3f s | %.3f s | %.3f (%.3f-%.3f) | %.3f s |\n", f.name, Median(here), Median(there),
                    Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), first);
    }
    // What the confinement costs a load: the same decoder built without it,
    // then the decoder as it is, in turn pair by pair; medians with their
    // range, the ratio taken pair by pair.
    if (!unconfined.empty()) {
        std::printf("\n| file | kv-decode unconfined | kv-decode confined | ratio (range) |\n|---|---|---|---|\n");
        for (const File& f : files) {
            const std::string name = f.name;
            const std::string path = dir + "/" + name.substr(0, name.find(' '));
            const Pairs pairs = Pairs::Run(
                confinedRounds,
                [&] {
                    DecoderClient::Instance().Use(unconfined, HelperLimits());
                    DecoderClient::Instance().StartAhead();
                    usleep(pause);
                    return f.open(path, sum);
                },
                [&] {
                    DecoderClient::Instance().Use(decoder, HelperLimits());
                    DecoderClient::Instance().StartAhead();
                    usleep(pause);
                    return f.open(path, sum);
                });
            DecoderClient::Instance().Stop();
            // Pairs' ratio is the first side over the second: the confined
            // decoder's cost is its inverse.
            std::vector<double> ratios;
            for (double r : pairs.ratio) ratios.push_back(1.0 / r);
            std::printf("| %s | %s | %s | %s |\n", f.name, MedianRange(pairs.a, 3, "s").c_str(),
                        MedianRange(pairs.b, 3, "s").c_str(), MedianRange(ratios, 3, "").c_str());
        }
    }
    std::fprintf(stderr, "(checksum %u)\n", sum);
    return 0;
}
