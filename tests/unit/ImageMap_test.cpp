// The image texture: its sizing rules, its placement by world files against
// values worked out by hand, and the drape drawn in an OpenGL context of the
// test's own (skipped without a display).  Pictures are made by ImageMagick
// and cjpeg at test time.
#include <gtest/gtest.h>

#include <GL/glu.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "textures/AreaScale.h"
#include "textures/ImageMap.h"
#include "GlSuite.h"

namespace {

const int Size = 64;

bool HaveTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Sizing needs no OpenGL: the proxy test is given.
TEST(ImageMapSizing, PowersOfTwoWithTheBorder) {
    auto any = [](int, int) { return true; };
    const struct {
        int width, height, border, textureWidth, textureHeight, mipLevels;
    } cases[] = {
        {300, 200, 2, 512, 256, 9}, {300, 200, 0, 512, 256, 9}, {510, 510, 2, 512, 512, 9},
        {511, 510, 2, 1024, 512, 10}, {1, 1, 0, 1, 1, 0},       {62, 1, 2, 64, 4, 6},
    };
    for (const auto& c : cases) {
        const TextureSize s = PictureSizing::ChooseTextureSize(c.width, c.height, c.border, any);
        EXPECT_EQ(s.width, c.textureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(s.height, c.textureHeight) << c.width << "x" << c.height;
        EXPECT_EQ(s.mipLevels, c.mipLevels) << c.width << "x" << c.height;
    }
}

// A large side that already fills a power of two keeps it and the picture
// fills the texture without its border, every texel kept, instead of a
// texture twice as wide (16384 x 16384, 1 GiB, for an 8192 x 8192
// photograph); a side under 1024 keeps the larger power and its border.
TEST(ImageMapSizing, LargePictureFillingAPowerOfTwoKeepsEveryTexel) {
    auto any = [](int, int) { return true; };
    const struct {
        int width, height, border, textureWidth, textureHeight, mipLevels;
        bool fills;  // the texture without the border
    } cases[] = {
        {8192, 8192, 2, 8192, 8192, 13, true},
        {8191, 8191, 2, 8192, 8192, 13, true},
        {8190, 8190, 2, 8192, 8192, 13, false},
        {8193, 8193, 2, 16384, 16384, 14, false},
        {8192, 8192, 0, 8192, 8192, 13, false},  // REPEAT: no border
        {8192, 3000, 2, 8192, 4096, 13, true},
        {3000, 8192, 2, 4096, 8192, 13, true},
        {1024, 512, 2, 1024, 1024, 10, true},  // each side on its own
        {1024, 1024, 2, 1024, 1024, 10, true},
        {1023, 2048, 2, 1024, 2048, 11, true},
        {2048, 100, 2, 2048, 128, 11, true},
        {512, 512, 2, 1024, 1024, 10, false},  // small: the doubled side
        {640, 480, 2, 1024, 512, 10, false},
    };
    for (const auto& c : cases) {
        const TextureSize s = PictureSizing::ChooseTextureSize(c.width, c.height, c.border, any);
        EXPECT_EQ(s.width, c.textureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(s.height, c.textureHeight) << c.width << "x" << c.height;
        EXPECT_EQ(s.mipLevels, c.mipLevels) << c.width << "x" << c.height;
        EXPECT_EQ(PictureSizing::FillsWithoutBorder(c.width, c.height, c.border, s.width, s.height), c.fills)
            << c.width << "x" << c.height;
        // Neither way is the picture rescaled.
        int w = 0, h = 0;
        EXPECT_FALSE(PictureSizing::FittedPictureSize(c.width, c.height, c.border, s.width, s.height, w, h))
            << c.width << "x" << c.height;
    }
}

TEST(ImageMapSizing, RefusedSizeIsHalvedAndThePictureRescaled) {
    auto upTo512 = [](int w, int h) { return w <= 512 && h <= 512; };
    const TextureSize s = PictureSizing::ChooseTextureSize(1000, 500, 2, upTo512);
    EXPECT_EQ(s.width, 512);
    EXPECT_EQ(s.height, 256);
    EXPECT_EQ(s.mipLevels, 9);
    int w = 0, h = 0;
    ASSERT_TRUE(PictureSizing::FittedPictureSize(1000, 500, 2, 512, 256, w, h));
    EXPECT_EQ(w, 508);
    EXPECT_EQ(h, 254);
    EXPECT_FALSE(PictureSizing::FittedPictureSize(300, 200, 2, 512, 256, w, h));
    // A long thin picture ends up within what OpenGL takes, whatever its side.
    const TextureSize thin = PictureSizing::ChooseTextureSize(1 << 20, 2, 2, upTo512);
    EXPECT_EQ(thin.width, 512);
    EXPECT_EQ(thin.height, 2);
    ASSERT_TRUE(PictureSizing::FittedPictureSize(1 << 20, 2, 2, 512, 2, w, h));
    EXPECT_GE(w, 1);
    EXPECT_GE(h, 1);
}

class ImageMapGl : public GlSuite<Size> {
protected:
    void SetUp() override {
        GlSuite::SetUp();
        if (IsSkipped()) return;
        if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
        // 300 x 200: red top-left, lime top-right, blue bottom-left, white
        // bottom-right quarter.
        Make("convert -size 150x100 xc:red xc:lime +append \\( -size 150x100 xc:blue xc:white +append \\) "
             "-append -type truecolor tiff:chart.tif");
    }
    void Make(const std::string& command) {
        ASSERT_EQ(std::system(("cd '" + dir + "' && (" + command + ") >/dev/null 2>&1").c_str()), 0) << command;
    }
    std::string Path(const std::string& name) const { return scratch.PathOf(name); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }

    // Loads the file into image, with the error stream in err.
    int Load(ImageMap& image, const std::string& name) {
        image.SetFilePath(Path(name).c_str());
        testing::internal::CaptureStderr();
        const int result = image.Load();
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    ScratchDir scratch;
    const std::string dir = scratch.Path();
    std::string err;
};

GLint TextureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

std::vector<uint8_t> Level(const ImageMap& image, int level) {
    glBindTexture(GL_TEXTURE_2D, image.GetTextureName());
    std::vector<uint8_t> texels(static_cast<size_t>(std::max(1, image.GetTextureWidth() >> level)) *
                                std::max(1, image.GetTextureHeight() >> level) * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

std::vector<uint8_t> Texel(const std::vector<uint8_t>& level, int width, int x, int y) {
    const uint8_t* p = &level[(static_cast<size_t>(y) * width + x) * 4];
    return std::vector<uint8_t>(p, p + 4);
}

TEST_F(ImageMapGl, WorldFilePlacesTheImage) {
    Write("chart.tfw", "2.0\n0\n0\n-2.0\n1000\n5000\n");
    ImageMap image;
    ASSERT_EQ(Load(image, "chart.tfw"), 0) << err;
    EXPECT_EQ(image.GetImagePath(), Path("chart.tif"));
    EXPECT_NE(err.find("Loading " + Path("chart.tif") + "\n"), std::string::npos);
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 600);
    EXPECT_FLOAT_EQ(image.GetWorldHeight(), 400);
    EXPECT_FLOAT_EQ(image.GetOriginX(), 1000);
    EXPECT_FLOAT_EQ(image.GetOriginY(), 4600);
    EXPECT_FALSE(image.IsBuilt());
    for (size_t i = 0; i < 300u * 200; ++i) ASSERT_LE(image.GetTexels()[4 * i + 3], 191);

    testing::internal::CaptureStderr();
    image.Bind();
    image.Unbind();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Build\nDone Build\n");
    EXPECT_EQ(image.GetTextureWidth(), 512);
    EXPECT_EQ(image.GetTextureHeight(), 256);
    EXPECT_EQ(image.GetMipLevels(), 9);
    EXPECT_FLOAT_EQ(image.GetScaleS(), 300.0f / 512);
    EXPECT_FLOAT_EQ(image.GetScaleT(), 200.0f / 256);
    // A quad drawn with explicit coordinates shows the picture's own
    // texels, in from the transparent border: columns 1 to 300, rows 1 to 200.
    EXPECT_DOUBLE_EQ(image.TexCoordS(0), 1.0 / 512);
    EXPECT_DOUBLE_EQ(image.TexCoordS(1), 301.0 / 512);
    EXPECT_DOUBLE_EQ(image.TexCoordT(0), 201.0 / 256);
    EXPECT_DOUBLE_EQ(image.TexCoordT(1), 1.0 / 256);
    glBindTexture(GL_TEXTURE_2D, image.GetTextureName());
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // The picture's bottom-left texel sits at (1, 1) in transparent black.
    const std::vector<uint8_t> level0 = Level(image, 0);
    EXPECT_EQ(Texel(level0, 512, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Texel(level0, 512, 1, 1), (std::vector<uint8_t>{0, 0, 255, 191}));
    EXPECT_EQ(Texel(level0, 512, 1, 200), (std::vector<uint8_t>{255, 0, 0, 191}));
    EXPECT_EQ(Texel(level0, 512, 300, 200), (std::vector<uint8_t>{0, 255, 0, 191}));
    EXPECT_EQ(Texel(level0, 512, 301, 200), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Each mipmap level has a transparent edge.
    const std::vector<uint8_t> level3 = Level(image, 3);
    EXPECT_EQ(Texel(level3, 64, 0, 10)[3], 0);
    EXPECT_EQ(Texel(level3, 64, 10, 0)[3], 0);
    EXPECT_GT(Texel(level3, 64, 10, 10)[3], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageMapGl, RepeatLeavesNoBorder) {
    Write("chart.tfw", "2.0 0 0 -2.0 1000 5000\nREPEAT\n");
    ImageMap image;
    ASSERT_EQ(Load(image, "chart.tfw"), 0) << err;
    EXPECT_TRUE(image.GetRepeat());
    image.Bind();
    image.Unbind();
    EXPECT_EQ(image.GetTextureWidth(), 512);
    EXPECT_EQ(image.GetTextureHeight(), 256);
    glBindTexture(GL_TEXTURE_2D, image.GetTextureName());
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    // Without a border the picture fills the whole texture, stretched to its
    // power-of-two sides, so that its tiles meet edge to edge.
    const std::vector<uint8_t> level0 = Level(image, 0);
    EXPECT_EQ(Texel(level0, 512, 0, 0), (std::vector<uint8_t>{0, 0, 255, 191}));
    EXPECT_EQ(Texel(level0, 512, 511, 255), (std::vector<uint8_t>{0, 255, 0, 191}));
    EXPECT_EQ(Texel(level0, 512, 0, 255), (std::vector<uint8_t>{255, 0, 0, 191}));
    EXPECT_DOUBLE_EQ(image.TexCoordS(0), 0);
    EXPECT_DOUBLE_EQ(image.TexCoordS(1), 1);
    EXPECT_DOUBLE_EQ(image.TexCoordT(0), 1);
    EXPECT_DOUBLE_EQ(image.TexCoordT(1), 0);
    // The world keeps the picture's size: one tile every 600 x 400 units.
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 600);
    EXPECT_FLOAT_EQ(image.GetWorldHeight(), 400);
}

// A repeating picture whose sides are not powers of two (40 x 40, in a
// 64 x 64 texture) fills every texel of every level with its own colours:
// none is left as the memory held it.
TEST_F(ImageMapGl, RepeatFillsEveryTexelOfAPictureOfAnySize) {
    Make("convert -size 20x40 xc:red xc:blue +append -type truecolor tiff:small.tif");
    Write("small.tfw", "1 0 0 -1 0 40\nREPEAT\n");
    ImageMap image;
    ASSERT_EQ(Load(image, "small.tfw"), 0) << err;
    image.Bind();
    image.Unbind();
    ASSERT_EQ(image.GetTextureWidth(), 64);
    ASSERT_EQ(image.GetTextureHeight(), 64);
    for (int level = 0; level <= image.GetMipLevels(); ++level) {
        const int side = 64 >> level;
        const std::vector<uint8_t> texels = Level(image, level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::vector<uint8_t> t = Texel(texels, side, x, y);
                ASSERT_EQ(t[1], 0) << "level " << level << " at " << x << "," << y;
                ASSERT_NEAR(t[0] + t[2], 255, 2) << "level " << level << " at " << x << "," << y;
                ASSERT_EQ(t[3], 191) << "level " << level << " at " << x << "," << y;
            }
    }
    // Red on the left half, blue on the right, edge to edge.
    const std::vector<uint8_t> level0 = Level(image, 0);
    EXPECT_EQ(Texel(level0, 64, 0, 0), (std::vector<uint8_t>{255, 0, 0, 191}));
    EXPECT_EQ(Texel(level0, 64, 63, 63), (std::vector<uint8_t>{0, 0, 255, 191}));
    EXPECT_DOUBLE_EQ(image.TexCoordS(1), 1);
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 40);
}

// A picture from a file keeps no copy of its texels once they are on the
// card; it still binds, and its display reads them back from the texture.
TEST_F(ImageMapGl, UploadedPictureKeepsNoCopyAndStillDisplays) {
    ImageMap image;
    ASSERT_EQ(Load(image, "chart.tif"), 0) << err;
    ASSERT_NE(image.GetTexels(), nullptr);
    testing::internal::CaptureStderr();
    image.Bind();
    image.Unbind();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Build\nDone Build\n");
    EXPECT_EQ(image.GetTexels(), nullptr);
    EXPECT_TRUE(image.IsBuilt());
    GLint bound = 0;
    image.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), image.GetTextureName());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    image.Unbind();
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    image.Display();
    glFinish();
    // The window's lower-left corner shows the picture's: the blue quarter.
    uint8_t pixel[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageMapGl, BadWorldFilesAreRefused) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"2.0 0.5 0 -2.0 1000 5000\n", "World file chart.tfw: the second and third numbers (rotation terms) must be 0\n"},
        {"2.0 0 0.5 -2.0 1000 5000\n", "World file chart.tfw: the second and third numbers (rotation terms) must be 0\n"},
        {"2.0 0 0 -2.0 1000\n", "World file chart.tfw: expected six numbers, one a line; it ends after 5 of them\n"},
        {"", "World file chart.tfw: expected six numbers, one a line; it ends after 0 of them\n"},
        // A note after each number, as one might annotate the file.
        {"25.0    size of a pixel in x\n0.0\n0.0\n-25.0\n512000.0\n7018000.0\n",
         "World file chart.tfw: expected six numbers, one a line, and nothing else; found \"size\" after 1 of them\n"},
        {"0 0 0 -2.0 1000 5000\n", "World file chart.tfw gives a pixel size of 0\n"},
        {"2.0 0 0 nan 1000 5000\n", "World file chart.tfw holds a number that is not finite\n"},
    };
    for (const auto& c : cases) {
        Write("chart.tfw", c.text);
        ImageMap image;
        ASSERT_EQ(Load(image, "chart.tfw"), 1) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
        // The earlier content (the default picture) stays.
        EXPECT_EQ(image.GetImageWidth(), 510) << c.text;
    }
}

TEST_F(ImageMapGl, JpegGivenDirectlyLiesAtTheOriginOneUnitAPixel) {
    if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    Make("convert -size 640x480 gradient:red-blue ppm:- | cjpeg > photo.jpg");
    ImageMap image;
    ASSERT_EQ(Load(image, "photo.jpg"), 0) << err;
    EXPECT_EQ(image.GetImageWidth(), 640);
    EXPECT_EQ(image.GetImageHeight(), 480);
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 640);
    EXPECT_FLOAT_EQ(image.GetWorldHeight(), 480);
    EXPECT_FLOAT_EQ(image.GetOriginX(), 0);
    EXPECT_FLOAT_EQ(image.GetOriginY(), 0);
}

// A GeoTIFF of 4 x 2 pixels of 10 m (gdal_translate -a_ullr 400000 4500030
// 400040 4500010) given directly lies where its own georeference says; a
// world file beside it still places it when the world file is loaded, and
// the plain TIFF above given directly stays at the origin.
TEST_F(ImageMapGl, GeoTiffGivenDirectlyLiesWhereItsGeoreferenceSays) {
    ImageMap image;
    image.SetFilePath(DataFile("gdal/chart_utm.tif").c_str());
    testing::internal::CaptureStderr();
    ASSERT_EQ(image.Load(), 0) << testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.GetImageWidth(), 4);
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 40);
    EXPECT_FLOAT_EQ(image.GetWorldHeight(), 20);
    EXPECT_FLOAT_EQ(image.GetOriginX(), 400000);
    EXPECT_FLOAT_EQ(image.GetOriginY(), 4500010);

    Make("cp '" + DataFile("gdal/chart_utm.tif") + "' geo.tif");
    Write("geo.tfw", "2.0\n0\n0\n-2.0\n1000\n5000\n");
    ImageMap byWorldFile;
    ASSERT_EQ(Load(byWorldFile, "geo.tfw"), 0) << err;
    EXPECT_FLOAT_EQ(byWorldFile.GetOriginX(), 1000);
    EXPECT_FLOAT_EQ(byWorldFile.GetOriginY(), 4996);

    Write("chart.tfw", "2.0\n0\n0\n-2.0\n1000\n5000\n");
    ImageMap plain;
    ASSERT_EQ(Load(plain, "chart.tif"), 0) << err;
    EXPECT_FLOAT_EQ(plain.GetOriginX(), 0);
    EXPECT_FLOAT_EQ(plain.GetOriginY(), 0);
    EXPECT_FLOAT_EQ(plain.GetWorldWidth(), 300);
}

// A GeoTIFF of one band of float or 16-bit samples holds heights: it is no
// picture, whatever its extension; a picture TIFF stays one, also a grey one
// of 16-bit samples without a georeference.
TEST_F(ImageMapGl, TiffOfHeightsIsNoPicture) {
    Make("convert -size 8x4 gradient: -depth 16 -type grayscale tiff:grey16.tif");
    TextureMap* grey = TextureMap::CreateForFile(Path("grey16.tif").c_str());
    EXPECT_NE(grey, nullptr);
    delete grey;
    EXPECT_EQ(TextureMap::CreateForFile(DataFile("gdal/depths_utm.tif").c_str()), nullptr);
    Make("gdal_translate -q -ot Int16 '" + DataFile("gdal/depths_utm.tif") + "' depths16.tif");
    EXPECT_EQ(TextureMap::CreateForFile(Path("depths16.tif").c_str()), nullptr);
    TextureMap* picture = TextureMap::CreateForFile(DataFile("gdal/chart_utm.tif").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKind(), TEXTURE_IMAGE);
    delete picture;
    picture = TextureMap::CreateForFile(Path("chart.tif").c_str());
    EXPECT_NE(picture, nullptr);
    delete picture;
}

TEST_F(ImageMapGl, MissingImageFallsBackToTheDefault) {
    Write("nothing.jgw", "1 0 0 -1 0 0\n");
    ImageMap image;
    ASSERT_EQ(Load(image, "nothing.jgw"), 1);
    EXPECT_NE(err.find("Error loading image\n"), std::string::npos) << err;
    EXPECT_EQ(image.GetTexels(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(image.LoadOrCreateDefault(), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Creating default image\nCreateDefault\n"), std::string::npos) << err;
    ASSERT_NE(image.GetTexels(), nullptr);
    EXPECT_EQ(image.GetImageWidth(), 510);
    EXPECT_EQ(image.GetTexels()[0], 127);
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 1000);
    EXPECT_TRUE(image.IsBuilt());
    EXPECT_EQ(image.GetTextureWidth(), 512);
}

// The texel coordinates (s and t times the texture's size) that the drape
// bound now gives the world point (x, y) of an object at geoRef.
void TexelOfWorldPoint(const ImageMap& image, const double geoRef[3], double x, double y, double& column,
                       double& row) {
    GLdouble planeS[4], planeT[4], matrix[16];
    glGetTexGendv(GL_S, GL_OBJECT_PLANE, planeS);
    glGetTexGendv(GL_T, GL_OBJECT_PLANE, planeT);
    glGetDoublev(GL_TEXTURE_MATRIX, matrix);
    const double localX = x - geoRef[0], localY = y - geoRef[1];
    const double s = planeS[0] * localX + planeS[1] * localY + planeS[3];
    const double t = planeT[0] * localX + planeT[1] * localY + planeT[3];
    column = (matrix[0] * s + matrix[4] * t + matrix[12]) * image.GetTextureWidth();
    row = (matrix[1] * s + matrix[5] * t + matrix[13]) * image.GetTextureHeight();
}

// Each picture pixel's world centre falls on that pixel's texel: one texel in
// from the border, and, for a picture that fills its power of two, from the
// texture's corner, every texel its own pixel's.
TEST_F(ImageMapGl, DrapePlacesEveryPixelWhereItsWorldFileSays) {
    // 1024 x 1024 pixels of half a unit: blue bottom-left, white
    // bottom-right, red top-left and lime top-right quarters.
    Make("convert -size 512x512 xc:red xc:lime +append \\( -size 512x512 xc:blue xc:white +append \\) "
         "-append -type truecolor tiff:large.tif");
    Write("large.tfw", "0.5 0 0 -0.5 1000 5000\n");
    Write("chart.tfw", "2.0 0 0 -2.0 1000 5000\n");
    const struct {
        const char* file;
        int width, height, textureSide, pictureSide, inset;
        float pixelSize;
    } cases[] = {{"large.tfw", 1024, 1024, 1024, 1024, 0, 0.5f}, {"chart.tfw", 300, 200, 512, 300, 1, 2.0f}};
    for (const auto& c : cases) {
        ImageMap image;
        ASSERT_EQ(Load(image, c.file), 0) << err;
        const double geoRef[3] = {1050, 4450, 0};
        const float position[3] = {0, 0, 0};
        testing::internal::CaptureStderr();
        image.BindWithTexGen(geoRef, position);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.GetTextureWidth(), c.textureSide) << c.file;
        EXPECT_EQ(image.GetImageWidth(), c.pictureSide) << c.file;
        EXPECT_FLOAT_EQ(image.GetScaleS(), static_cast<float>(c.pictureSide) / c.textureSide) << c.file;
        // The texel of the world centre of picture pixel i along each axis.
        for (int axis = 0; axis < 2; ++axis) {
            const int pixels = axis == 0 ? c.width : c.height;
            const int fitted = axis == 0 ? image.GetImageWidth() : image.GetImageHeight();
            for (int i : {0, 1, pixels / 2, pixels - 1}) {
                const double along = (i + 0.5) * c.pixelSize;
                double column = 0, row = 0;
                TexelOfWorldPoint(image, geoRef, image.GetOriginX() + (axis == 0 ? along : 0),
                                  image.GetOriginY() + (axis == 1 ? along : 0), column, row);
                EXPECT_NEAR(axis == 0 ? column : row, c.inset + (i + 0.5) * fitted / pixels, 1e-3)
                    << c.file << " axis " << axis << " pixel " << i;
            }
        }
        // The picture's corners, exactly on the edges of its texels.
        double column = 0, row = 0;
        TexelOfWorldPoint(image, geoRef, image.GetOriginX(), image.GetOriginY(), column, row);
        EXPECT_NEAR(column, c.inset, 1e-6) << c.file;
        EXPECT_NEAR(row, c.inset, 1e-6) << c.file;
        TexelOfWorldPoint(image, geoRef, image.GetOriginX() + image.GetWorldWidth(),
                          image.GetOriginY() + image.GetWorldHeight(), column, row);
        EXPECT_NEAR(column, c.inset + image.GetImageWidth(), 1e-3) << c.file;
        EXPECT_NEAR(row, c.inset + image.GetImageHeight(), 1e-3) << c.file;
        image.Unbind();
    }
    // The picture fills its texture, every pixel as it is (but its alpha);
    // no texel is cleared for a border, the texture's transparent border
    // colour lies around it.
    ImageMap image;
    ASSERT_EQ(Load(image, "large.tfw"), 0) << err;
    EXPECT_FLOAT_EQ(image.GetWorldWidth(), 512);
    EXPECT_FLOAT_EQ(image.GetOriginY(), 4488);
    testing::internal::CaptureStderr();
    image.Bind();
    image.Unbind();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.GetMipLevels(), 10);
    EXPECT_FLOAT_EQ(image.GetScaleT(), 1.0f);
    const std::vector<uint8_t> level0 = Level(image, 0);
    EXPECT_EQ(Texel(level0, 1024, 0, 0), (std::vector<uint8_t>{0, 0, 255, 191}));
    EXPECT_EQ(Texel(level0, 1024, 511, 511), (std::vector<uint8_t>{0, 0, 255, 191}));
    EXPECT_EQ(Texel(level0, 1024, 512, 511), (std::vector<uint8_t>{255, 255, 255, 191}));
    EXPECT_EQ(Texel(level0, 1024, 1023, 0), (std::vector<uint8_t>{255, 255, 255, 191}));
    EXPECT_EQ(Texel(level0, 1024, 0, 1023), (std::vector<uint8_t>{255, 0, 0, 191}));
    EXPECT_EQ(Texel(level0, 1024, 511, 512), (std::vector<uint8_t>{255, 0, 0, 191}));
    EXPECT_EQ(Texel(level0, 1024, 1023, 1023), (std::vector<uint8_t>{0, 255, 0, 191}));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
    // Each level is the area average of level 0 (within rounding), to its
    // edge.
    for (int level : {1, 3, 6}) {
        const int side = 1024 >> level;
        std::vector<uint8_t> glu(static_cast<size_t>(side) * side * 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gluScaleImage(GL_RGBA, 1024, 1024, GL_UNSIGNED_BYTE, level0.data(), side, side, GL_UNSIGNED_BYTE, glu.data());
        const std::vector<uint8_t> ours = Level(image, level);
        int worst = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const size_t i = (static_cast<size_t>(y) * side + x) * 4 + c;
                    worst = std::max(worst, std::abs(ours[i] - glu[i]));
                }
            }
        EXPECT_LE(worst, 2) << "level " << level;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fitting scale averages by area as gluScaleImage does: the same texels
// within one step of rounding, for the near-1 ratios of a fit and for large
// ones.
TEST_F(ImageMapGl, FittingScaleAgreesWithGlu) {
    const struct {
        int inWidth, inHeight, outWidth, outHeight;
    } cases[] = {{130, 66, 126, 64}, {128, 128, 126, 126}, {300, 200, 75, 50}, {257, 3, 16, 1}, {5, 7, 5, 7}};
    unsigned seed = 7;
    for (const auto& c : cases) {
        std::vector<uint8_t> picture(static_cast<size_t>(c.inWidth) * c.inHeight * 4);
        for (uint8_t& byte : picture) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        std::vector<uint8_t> ours(static_cast<size_t>(c.outWidth) * c.outHeight * 4), glu(ours.size());
        AreaScale(picture.data(), c.inWidth, c.inHeight, ours.data(), c.outWidth, c.outHeight);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ASSERT_EQ(gluScaleImage(GL_RGBA, c.inWidth, c.inHeight, GL_UNSIGNED_BYTE, picture.data(), c.outWidth,
                                c.outHeight, GL_UNSIGNED_BYTE, glu.data()),
                  0);
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - glu[i]));
        EXPECT_LE(worst, 1) << c.inWidth << "x" << c.inHeight << " to " << c.outWidth << "x" << c.outHeight;
    }
}

// A picture that fills its texture has no border texels: outside it, near
// and far, the draped object keeps its own colour all the same.
TEST_F(ImageMapGl, PictureFillingItsTextureIsTransparentAroundIt) {
    Make("convert -size 1024x1024 xc:white -type truecolor tiff:full.tif");
    Write("full.tfw", "1.0 0 0 -1.0 0 1024\n");
    ImageMap image;
    ASSERT_EQ(Load(image, "full.tfw"), 0) << err;
    const double geoRef[3] = {0, 0, 0};
    const float position[3] = {0, 0, 0};
    testing::internal::CaptureStderr();
    image.BindWithTexGen(geoRef, position);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(image.GetImageWidth(), 1024);
    // The picture, world 0 .. 1024 each way, in the middle third of the view.
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1024, 2048, -1024, 2048, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1024, -1024), glVertex2f(2048, -1024), glVertex2f(2048, 2048), glVertex2f(-1024, 2048);
    glEnd();
    image.Unbind();
    glFinish();
    const struct {
        int x, y;
        uint8_t grey;
    } probes[] = {{32, 32, 191}, {23, 23, 191}, {40, 40, 191}, {2, 2, 0},  {61, 61, 0},
                  {2, 32, 0},    {32, 61, 0},   {19, 32, 0},   {32, 44, 0}};
    for (const auto& p : probes) {
        uint8_t pixel[4];
        glReadPixels(p.x, p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], p.grey, 2) << p.x << "," << p.y;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageMapGl, DrapeFollowsTheWorldCoordinates) {
    Write("chart.tfw", "2.0 0 0 -2.0 1000 5000\n");
    ImageMap image;
    ASSERT_EQ(Load(image, "chart.tfw"), 0) << err;
    // An object whose local origin is at world (1100, 4700).
    const double geoRef[3] = {1100, 4700, 0};
    const float position[3] = {0, 0, 0};
    GLint depth = 0, after = 0;
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    testing::internal::CaptureStderr();
    image.BindWithTexGen(geoRef, position);
    testing::internal::GetCapturedStderr();
    // spanS = 512 / 300 * 600 = 1024 and spanT = 256 / 200 * 400 = 512.
    GLdouble plane[4], matrix[16];
    glGetTexGendv(GL_S, GL_OBJECT_PLANE, plane);
    EXPECT_DOUBLE_EQ(plane[0], 1.0 / 1024);
    glGetTexGendv(GL_T, GL_OBJECT_PLANE, plane);
    EXPECT_DOUBLE_EQ(plane[1], 1.0 / 512);
    glGetDoublev(GL_TEXTURE_MATRIX, matrix);
    // The picture starts one texel in, past the transparent border.
    EXPECT_NEAR(matrix[12], 100.0 / 1024 + 1.0 / 512, 1e-7);
    EXPECT_NEAR(matrix[13], 100.0 / 512 + 1.0 / 256, 1e-7);

    // A black square over the whole picture, drawn in the object's frame
    // (world 1000 .. 1600, 4600 .. 5000), shows each quarter's colour at
    // three quarters over black.
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 500, -100, 300, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-100, -100), glVertex2f(500, -100), glVertex2f(500, 300), glVertex2f(-100, 300);
    glEnd();
    image.Unbind();
    glFinish();
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &after);
    EXPECT_EQ(after, depth);
    const struct {
        int x, y;
        uint8_t r, g, b;
    } probes[] = {{16, 48, 191, 0, 0}, {48, 48, 0, 191, 0}, {16, 16, 0, 0, 191}, {48, 16, 191, 191, 191}};
    for (const auto& p : probes) {
        uint8_t pixel[4];
        glReadPixels(p.x, p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_NEAR(pixel[0], p.r, 2) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[1], p.g, 2) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[2], p.b, 2) << p.x << "," << p.y;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
