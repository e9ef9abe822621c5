// Rasters read in this process go through the readers a program installs:
// with none installed (as in the viewer, which links no GDAL) every read
// is refused with the words of the missing decoder, and with the GDAL
// adapter's installed the same file reads.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "helpers/DecoderClient.h"
#include "textures/InProcessRasters.h"
#include "textures/RasterFiles.h"
#include "textures/gdal/GdalInProcess.h"

namespace {

// The readers removed for one test, and the ones before put back after.
struct NoReadersHere {
    NoReadersHere() : kept(InProcessRasters::Install(nullptr)) {}
    ~NoReadersHere() {
        InProcessRasters::Install(kept);
        DecoderClient::Instance().Stop();
    }
    const InProcessRasters* kept;
};

const char* const Grid = "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\n1 2 3\n4 5 6\n";

}  // namespace

TEST(InProcessRasters, WithNoneInstalledEveryReadIsRefusedWithTheDecodersWords) {
    ScratchDir dir;
    const std::string path = dir.Write("grid.asc", Grid);
    RasterSource source;
    source.path = path;
    struct Case {
        const char* required;  // Require's words, or null: no decoder asked for
        const char* reason;
    };
    const Case cases[] = {
        {nullptr, "no decoder is in use"},
        {"the decoder kv-decode is not beside this program", "the decoder kv-decode is not beside this program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        NoReadersHere none;
        if (c.required) DecoderClient::Instance().Require(c.required);
        RasterSurvey survey;
        std::string reason;
        EXPECT_FALSE(RasterFiles::Survey(source, survey, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(survey.width, 0);
        GridCells cells;
        reason.clear();
        EXPECT_FALSE(RasterFiles::ReadGrid(source, RasterFrame(), 1, 1000, cells, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(cells.values.size(), 0u);
        PictureCells picture;
        reason.clear();
        EXPECT_FALSE(RasterFiles::ReadPicture(source, RasterFrame(), nullptr, "", 1000, picture, &reason));
        EXPECT_EQ(reason, c.reason);
        reason.clear();
        EXPECT_FALSE(RasterFiles::SurveyPicture(source, nullptr, "", survey, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(InProcessRasters, WithNoneInstalledTheFileTestsSendTheFileToTheGridReadersRefusal) {
    ScratchDir dir;
    const std::string path = dir.Write("grid.asc", Grid);
    NoReadersHere none;
    // As when a decoder cannot describe a file: the grid reader takes it and
    // says why it cannot be read, instead of no reader being found.
    EXPECT_TRUE(RasterFiles::HoldsGrid(path));
    EXPECT_FALSE(RasterFiles::HoldsTerrain(path));
    EXPECT_FALSE(RasterFiles::HoldsWideSamples(path));
    EXPECT_EQ(RasterFiles::DriverClaiming(path), "");
}

TEST(InProcessRasters, TheGdalReadersInstalledReadTheSameFile) {
    ScratchDir dir;
    const std::string path = dir.Write("grid.asc", Grid);
    NoReadersHere none;
    EXPECT_EQ(GdalInProcess::Install(), nullptr);
    RasterSource source;
    source.path = path;
    RasterSurvey survey;
    std::string reason;
    ASSERT_TRUE(RasterFiles::Survey(source, survey, &reason)) << reason;
    EXPECT_EQ(survey.width, 3);
    EXPECT_EQ(survey.height, 2);
    EXPECT_TRUE(RasterFiles::HoldsGrid(path));
    EXPECT_EQ(RasterFiles::DriverClaiming(path), "Arc/Info ASCII Grid");
    GridCells cells;
    ASSERT_TRUE(RasterFiles::ReadGrid(source, RasterFrame(), 1, 1000, cells, &reason)) << reason;
    ASSERT_EQ(cells.values.size(), 6u);
    EXPECT_EQ(cells.values[0], 1.0f);
    EXPECT_EQ(cells.values[5], 6.0f);
    EXPECT_DOUBLE_EQ(cells.gt[0], 100.0);
    EXPECT_DOUBLE_EQ(cells.gt[3], 220.0);
}
