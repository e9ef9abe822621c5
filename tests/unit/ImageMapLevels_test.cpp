// The fit and the mipmap levels of an image texture are made on every core;
// every level OpenGL holds must be what one core makes, within one step of
// 255, and the fit must be the same texels whatever number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlTestContext.h"
#include "TestFiles.h"
#include "core/ParallelFor.h"
#include "core/ProgressiveTick.h"
#include "textures/AreaScale.h"
#include "helpers/DecoderClient.h"
#include "textures/ImageMap.h"
#include "textures/Zb_Raster.h"

namespace {

bool HaveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// Level level of the texture as OpenGL holds it.
std::vector<uint8_t> LevelOf(const ImageMap& image, int level) {
    glBindTexture(GL_TEXTURE_2D, image.GetTextureName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> texels(static_cast<size_t>(std::max(1, image.GetTextureWidth() >> level)) *
                                std::max(1, image.GetTextureHeight() >> level) * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The levels one thread makes of a width x height picture (the loaded
// texels) for a side x side texture: a picture that fills it lies from the
// corner and its levels are plain averages of the one above; any other lies
// one texel in, in its transparent border, and each level's edge is cleared.
std::vector<std::vector<uint8_t>> SerialLevels(const uint8_t* picture, int width, int height, int side, bool fills) {
    const int inset = fills ? 0 : 1;
    std::vector<std::vector<uint8_t>> levels(1, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 0));
    for (int y = 0; y < height; ++y)
        std::memcpy(&levels[0][(static_cast<size_t>(y + inset) * side + inset) * 4],
                    &picture[static_cast<size_t>(y) * width * 4], static_cast<size_t>(width) * 4);
    for (int s = side / 2; s >= 1; s /= 2) {
        std::vector<uint8_t> level(static_cast<size_t>(s) * s * 4);
        AreaScale(levels.back().data(), s * 2, s * 2, level.data(), s, s, 1);
        for (int y = 0; y < s && !fills; ++y)
            for (int x = 0; x < s; ++x)
                if (x == 0 || y == 0 || x == s - 1 || y == s - 1)
                    std::memset(&level[(static_cast<size_t>(y) * s + x) * 4], 0, 4);
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace

TEST(ImageMapLevels, EveryLevelIsWhatOneThreadMakes) {
    GlTestContext gl(16);
    if (!gl.Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir scratch;
    // 1024 x 1024 fills its power of two: every pixel its own texel, from
    // the corner; 1000 x 1000 lies in its border.  A 1024 texture, eleven
    // levels, every one large enough to be cut in bands.
    const struct {
        int side;
        bool fills;
    } cases[] = {{1024, true}, {1000, false}};
    for (const auto& c : cases) {
        const std::string path = scratch.PathOf("noise" + std::to_string(c.side) + ".tif");
        ASSERT_EQ(0, std::system(("convert -size " + std::to_string(c.side) + "x" + std::to_string(c.side) +
                                  " -seed 3 plasma:fractal -attenuate 2 +noise Gaussian -type truecolor '" + path +
                                  "' >/dev/null 2>&1").c_str()));
        Zb_Raster raster;
        ASSERT_EQ(0, raster.LoadFromFile(path.c_str(), 0));
        std::vector<uint8_t> picture(raster.GetData(),
                                     raster.GetData() + size_t(raster.GetWidth()) * raster.GetHeight() * 4);
        for (size_t i = 3; i < picture.size(); i += 4)
            picture[i] = static_cast<uint8_t>(static_cast<int>(picture[i] * 0.75));

        ImageMap image;
        image.SetFilePath(path.c_str());
        testing::internal::CaptureStderr();
        ASSERT_EQ(0, image.Load());
        image.Build();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(1024, image.GetTextureWidth());
        ASSERT_EQ(1024, image.GetTextureHeight());
        // Once on the card the picture's copy here is gone; the texture stays.
        EXPECT_EQ(image.GetTexels(), nullptr);
        EXPECT_TRUE(image.IsBuilt());
        EXPECT_EQ(c.side, image.GetImageWidth());

        const std::vector<std::vector<uint8_t>> serial = SerialLevels(picture.data(), c.side, c.side, 1024, c.fills);
        ASSERT_EQ(11u, serial.size());
        for (size_t level = 0; level < serial.size(); ++level) {
            const std::vector<uint8_t> ours = LevelOf(image, int(level));
            ASSERT_EQ(serial[level].size(), ours.size()) << "level " << level;
            int worst = 0;
            for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - serial[level][i]));
            // Level 0 is the picture itself.
            EXPECT_LE(worst, level == 0 ? 0 : 1) << c.side << " level " << level;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ImageMapLevels, TheFitIsTheSameTexelsOnAnyNumberOfThreads) {
    const struct {
        int inWidth, inHeight, outWidth, outHeight;
    } cases[] = {{1030, 700, 1022, 694}, {512, 512, 256, 256}, {999, 3, 17, 1}, {64, 4096, 32, 2000}};
    unsigned seed = 11;
    for (const auto& c : cases) {
        std::vector<uint8_t> picture(static_cast<size_t>(c.inWidth) * c.inHeight * 4);
        for (uint8_t& byte : picture) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        std::vector<uint8_t> one(static_cast<size_t>(c.outWidth) * c.outHeight * 4);
        AreaScale(picture.data(), c.inWidth, c.inHeight, one.data(), c.outWidth, c.outHeight, 1);
        for (unsigned threads : {2u, 3u, 0u}) {
            std::vector<uint8_t> many(one.size(), 0xAB);
            AreaScale(picture.data(), c.inWidth, c.inHeight, many.data(), c.outWidth, c.outHeight, threads);
            EXPECT_TRUE(one == many) << c.inWidth << "x" << c.inHeight << " to " << c.outWidth << "x" << c.outHeight
                                     << " on " << threads << " threads";
        }
    }
}

// Every mipmap level halves the one above: each texel is the area average
// of its four, rounded half up (as the weighted average of any other ratio
// rounds), whatever the shape and the threads; and rows asked for alone are
// those rows of the whole.
TEST(ImageMapLevels, AHalvingIsTheMeanOfEachFourRoundedHalfUp) {
    const struct {
        int outWidth, outHeight;
    } cases[] = {{1, 1}, {3, 1}, {5, 3}, {256, 256}, {1024, 40}, {7, 300}};
    unsigned seed = 5;
    for (const auto& c : cases) {
        const int inWidth = 2 * c.outWidth, inHeight = 2 * c.outHeight;
        std::vector<uint8_t> picture(static_cast<size_t>(inWidth) * inHeight * 4);
        for (uint8_t& byte : picture) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        // Where the four sum to 2 mod 4 the mean ends in a half: some must.
        picture[0] = 1, picture[4] = 0, picture[size_t(inWidth) * 4] = 0, picture[size_t(inWidth) * 4 + 4] = 1;
        std::vector<uint8_t> mean(static_cast<size_t>(c.outWidth) * c.outHeight * 4);
        for (int y = 0; y < c.outHeight; ++y)
            for (int x = 0; x < c.outWidth; ++x)
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](int dx, int dy) {
                        return picture[(static_cast<size_t>(2 * y + dy) * inWidth + 2 * x + dx) * 4 + k];
                    };
                    const double m = (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)) / 4.0;
                    mean[(static_cast<size_t>(y) * c.outWidth + x) * 4 + k] = static_cast<uint8_t>(std::floor(m + 0.5));
                }
        for (unsigned threads : {1u, 3u, 0u}) {
            std::vector<uint8_t> ours(mean.size(), 0xAB);
            AreaScale(picture.data(), inWidth, inHeight, ours.data(), c.outWidth, c.outHeight, threads);
            EXPECT_TRUE(ours == mean) << inWidth << "x" << inHeight << " on " << threads << " threads";
        }
        const int first = c.outHeight / 3, end = c.outHeight - c.outHeight / 4;
        std::vector<uint8_t> rows(static_cast<size_t>(end - first) * c.outWidth * 4, 0xAB);
        AreaScaleRowsInto(picture.data(), inWidth, inHeight, rows.data(), c.outWidth, c.outHeight, first, end);
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), mean.begin() + static_cast<size_t>(first) * c.outWidth * 4))
            << inWidth << "x" << inHeight << " rows " << first << " to " << end;
    }
}

namespace {

struct DecoderInUse {
    DecoderInUse() { DecoderClient::Instance().Use(KV_DECODE, HelperLimits()); }
    ~DecoderInUse() { DecoderClient::Instance().Stop(); }
};

// Every level of the picture at path as OpenGL holds it once loaded, read
// by the decoder process (streamed) or here.
std::vector<std::vector<uint8_t>> LoadedLevels(const std::string& path, bool throughDecoder, int& side) {
    std::unique_ptr<DecoderInUse> decoder(throughDecoder ? new DecoderInUse() : nullptr);
    ImageMap image;
    image.SetFilePath(path.c_str());
    testing::internal::CaptureStderr();
    const int loaded = image.Load();
    if (loaded == 0) image.Build();
    testing::internal::GetCapturedStderr();
    std::vector<std::vector<uint8_t>> levels;
    if (loaded != 0 || !image.IsBuilt() || image.GetTexels()) return levels;
    side = image.GetTextureHeight();
    for (int level = 0; level <= image.GetMipLevels(); ++level) levels.push_back(LevelOf(image, level));
    return levels;
}

}  // namespace

// A JPEG or TIFF read by the decoder comes band by band and is never held
// whole; the texture it makes is the one a picture read here makes, texel
// for texel on every level: fitted or not, tall or wide, and with an alpha
// that changes from row to row (lowered once, whichever bands share a row).
TEST(ImageMapLevels, AStreamedPictureMakesTheSameTextureAsOneReadHere) {
    GlTestContext gl(16);
    if (!gl.Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick is not installed";
    ScratchDir scratch;
    const struct {
        const char* name;
        const char* make;
        int side;  // the texture's height
    } pictures[] = {
        {"fitted.jpg", "-size 1024x1024 -seed 3 plasma:fractal", 1024},
        {"tall.tif", "-size 300x1500 -seed 4 plasma:fractal", 2048},
        {"fade.tif", "-size 1024x1024 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0.1)' -seed 6 +noise Gaussian", 1024},
        {"wide.jpg", "-size 1100x90 -seed 7 plasma:fractal", 128},
    };
    for (const auto& picture : pictures) {
        const std::string path = scratch.PathOf(picture.name);
        ASSERT_EQ(0, std::system(("convert " + std::string(picture.make) + " '" + path + "' >/dev/null 2>&1").c_str()))
            << picture.name;
        int sideHere = 0, sideStreamed = 0;
        const std::vector<std::vector<uint8_t>> here = LoadedLevels(path, false, sideHere);
        const std::vector<std::vector<uint8_t>> streamed = LoadedLevels(path, true, sideStreamed);
        ASSERT_FALSE(here.empty()) << picture.name;
        EXPECT_EQ(sideHere, picture.side) << picture.name;
        EXPECT_EQ(sideStreamed, sideHere) << picture.name;
        ASSERT_EQ(streamed.size(), here.size()) << picture.name;
        for (size_t level = 0; level < here.size(); ++level)
            EXPECT_TRUE(streamed[level] == here[level]) << picture.name << " level " << level;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
