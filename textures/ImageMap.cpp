// The image texture: loading through the world file and the raster reader,
// power-of-two sizing with the proxy test, the transparent border, its own
// mipmap chain, and the object-linear drape.
#include "textures/ImageMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Messages.h"
#include "core/ParallelFor.h"
#include "textures/AreaScale.h"
#include "textures/GdalRaster.h"
#include "textures/WorldFile.h"

namespace {

// The smallest power of two >= n (1 for n <= 1), with its base-2 logarithm.
int PowerOfTwoAtLeast(int n, int& log2) {
    int p = 1;
    log2 = 0;
    while (p < n) {
        p *= 2;
        ++log2;
    }
    return p;
}

// A picture side of at least this that fills a power of two without its
// border keeps that power, and the picture is scaled down by the border to
// fit, rather than a texture twice as wide (four times the memory and one more
// mipmap level: 1 GiB for an 8192 x 8192 photograph).  Smaller sides keep the
// doubled power, which costs little, and every texel they have.
const int MinFittedSide = 1024;

// The texture side for a picture side with border texels to spare, with its
// base-2 logarithm.
int TextureSide(int pictureSide, int border, int& log2) {
    const int bordered = PowerOfTwoAtLeast(pictureSide + border, log2);
    int filledLog2 = 0;
    const int filled = PowerOfTwoAtLeast(pictureSide, filledLog2);
    if (border == 0 || filled == bordered || filled < MinFittedSide) return bordered;
    log2 = filledLog2;
    return filled;
}

void OutOfMemory() { Messages::RefusePrinted("Out of memory allocating space for image texture!\n"); }
   
   // Fills a textureWidth x textureHeight RGBA texture buffer with a width x
   // height picture at (x0, y0), clipped to the buffer; with clear, every texel
   // the picture leaves is transparent black.  Bands of rows on every core.
   void AssembleLevel0(const uint8_t* picture, int width, int height, uint8_t* texture, int textureWidth,
                       int textureHeight, int x0, int y0, bool clear) {
       const int columns = std::max(0, std::min(width, textureWidth - x0));
    const size_t row = static_cast<size_t>(textureWidth) * 4;
    ParallelFor::Run(static_cast<size_t>(textureHeight), 64, [&](size_t begin, size_t end) {
        for (size_t y = begin; y < end; ++y) {
            uint8_t* line = texture + y * row;
            const int source = static_cast<int>(y) - y0;
            if (source < 0 || source >= height || columns == 0) {
                if (clear) std::memset(line, 0, row);
                continue;
            }
            if (clear) {
                std::memset(line, 0, static_cast<size_t>(x0) * 4);
                std::memset(line + static_cast<size_t>(x0 + columns) * 4, 0,
                            static_cast<size_t>(textureWidth - x0 - columns) * 4);
            }
            std::memcpy(line + static_cast<size_t>(x0) * 4, picture + static_cast<size_t>(source) * width * 4,
                        static_cast<size_t>(columns) * 4);
        }
    });
}

}  // namespace

ImageMap::ImageMap() {
    kind = TEXTURE_IMAGE;
    SetFileType("", 1, 0);
    CreateDefault();
}

ImageMap::~ImageMap() = default;

int ImageMap::ReadWorldFile(std::string& path, WorldFile& world) {
    size_t dot;
    const std::string extension = WorldFile::Extension(path, dot);
    if (extension == "tif") {
        TakeOwnGeoreference(path, world);
        return 0;
    }
    if (extension != "tfw" && extension != "jgw") return 0;
    path.replace(dot + 1, std::string::npos, extension == "tfw" ? "tif" : "jpg");
    if (OpenForLoad(nullptr)) return 1;
    const int result = world.Read(input, GetFileName());
    CloseInput();
    return result;
}

void ImageMap::TakeOwnGeoreference(const std::string& path, WorldFile& world) {
    GdalRaster file;
    double gt[6];
    if (!file.Open(path, nullptr, true) || !file.GeoTransform(gt)) return;
    // A rotated picture cannot be draped by two planes; neither can one of
    // no extent.  Both stay where a picture without a placement goes.
    if (gt[2] != 0.0 || gt[4] != 0.0 || gt[1] == 0.0 || gt[5] == 0.0) return;
    world.pixelX = static_cast<float>(gt[1]);
    world.pixelY = static_cast<float>(gt[5]);
    world.cornerX = static_cast<float>(gt[0]);
    world.cornerY = static_cast<float>(gt[3]);
}

int ImageMap::Load() {
    imagePath = GetFullPath();
    size_t dot;
    WorldFile::Extension(imagePath, dot);
    if (dot == std::string::npos) return 1;
    WorldFile world;
    if (ReadWorldFile(imagePath, world)) return 1;
    if (world.repeat) repeat = 1;
    Destroy();
    std::fprintf(stderr, "Loading %s\n", imagePath.c_str());
    if (raster.LoadFromFile(imagePath.c_str(), 0) != 0 || !raster.GetWidth() || !raster.GetHeight() ||
        !raster.GetData()) {
        Messages::RefusePrinted("Error loading image\n");
        raster.Release();
        FreeTexels();
        return 1;
    }
    imageWidth = raster.GetWidth();
    imageHeight = raster.GetHeight();
    texels = raster.TakeData();
    texelsFromRaster = true;
    // Three quarters of the alpha, so that the draped object shows through.
    uint8_t* picture = texels.get();
    ParallelFor::Run(static_cast<size_t>(imageWidth) * imageHeight, 1 << 16, [picture](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            picture[4 * i + 3] = static_cast<uint8_t>(static_cast<int>(picture[4 * i + 3] * 0.75));
    });
    world.Place(imageWidth, imageHeight, worldWidth, worldHeight, originX, originY);
    return 0;
}

int ImageMap::LoadOrCreateDefault() { return LoadFileOrDefault("default.tfw", "Creating default image"); }

int ImageMap::Save(const char* path) {
    (void)path;
    return 1;
}

TextureSize ImageMap::ChooseTextureSize(int imageW, int imageH, int border,
                                        const std::function<bool(int, int)>& accepted) {
    TextureSize size;
    int levelsW = 0, levelsH = 0;
    size.width = TextureSide(imageW, border, levelsW);
    size.height = TextureSide(imageH, border, levelsH);
    while (!accepted(size.width, size.height)) {
        size.width = std::max(1, size.width / 2), levelsW = std::max(0, levelsW - 1);
        size.height = std::max(1, size.height / 2), levelsH = std::max(0, levelsH - 1);
        if (std::min(size.width, size.height) <= 64) break;
    }
    // A long thin picture can still be too wide for OpenGL here.
    while (std::max(size.width, size.height) > 64 && !accepted(size.width, size.height)) {
        if (size.width >= size.height) size.width /= 2, levelsW = std::max(0, levelsW - 1);
        else size.height /= 2, levelsH = std::max(0, levelsH - 1);
    }
    size.mipLevels = std::max(levelsW, levelsH);
    return size;
}

bool ImageMap::FittedPictureSize(int imageW, int imageH, int border, int textureW, int textureH, int& newW,
                                 int& newH) {
    if (imageW + border <= textureW && imageH + border <= textureH) return false;
    const double aspect = static_cast<double>(imageW) / imageH;
    newH = textureH - 2;
    newW = static_cast<int>(newH * aspect);
    if (newW + 2 > textureW) {
        newW = textureW - 2;
        newH = static_cast<int>(newW / aspect);
    }
    newW = std::max(newW, 1);
    newH = std::max(newH, 1);
    return true;
}

bool ImageMap::FittedSize(int border, int& newW, int& newH) const {
    if (!repeat) return FittedPictureSize(imageWidth, imageHeight, border, textureWidth, textureHeight, newW, newH);
    // A repeating picture fills its power-of-two texture exactly, stretched
    // or shrunk to it, so that its tiles meet edge to edge: a picture of
    // 40 x 40 would otherwise fill a corner of its 64 x 64 tile.
    newW = textureWidth;
    newH = textureHeight;
    return imageWidth != textureWidth || imageHeight != textureHeight;
}

bool ImageMap::ProxyAccepts(int width, int height) {
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    return w != 0 && h != 0;
}

bool ImageMap::FitAndUploadLevel0(int border, uint8_t* level0) {
    // Without repeat the picture sits one texel in from the left and the
    // bottom, in transparent black.
    const int offset = PictureInset();
    int newW = 0, newH = 0;
    if (!FittedSize(border, newW, newH)) {
        // Every texel the picture leaves is cleared: with repeat, too, no
        // texel that was never written may reach the screen.
        AssembleLevel0(texels.get(), imageWidth, imageHeight, level0, textureWidth, textureHeight, offset, offset,
                       true);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0);
        return true;
    }
    std::unique_ptr<uint8_t[]> scaled(new (std::nothrow) uint8_t[static_cast<size_t>(newW) * newH * 4]);
    if (!scaled) {
        OutOfMemory();
        FreeTexels();
        texelsFromRaster = false;
        imageWidth = newW;
        imageHeight = newH;
        return false;
    }
    // Band b holds the texture rows [edge(b), edge(b + 1)): the fitted rows
    // [b x BandRows, (b + 1) x BandRows), the first band also the border
    // below them and the last the rows above the picture.
    const int BandRows = 512;
    const int bands = (newH + BandRows - 1) / BandRows;
    auto edge = [&](int b) {
        return b <= 0 ? 0 : b >= bands ? textureHeight : std::min(textureHeight, b * BandRows + offset);
    };
    const uint8_t* picture = texels.get();
    const int pictureW = imageWidth, pictureH = imageHeight;
    auto make = [&, picture](int b) {
        AreaScaleRows(picture, pictureW, pictureH, scaled.get(), newW, newH, b * BandRows,
                      std::min(newH, (b + 1) * BandRows));
        const size_t row = static_cast<size_t>(textureWidth) * 4;
        const int first = edge(b);
        // The band's rows of level 0, the whole texture width.
        const int fromRow = std::max(0, first - offset);
        AssembleLevel0(scaled.get() + static_cast<size_t>(fromRow) * newW * 4, newW, newH - fromRow,
                       level0 + first * row, textureWidth, edge(b + 1) - first, offset, std::max(0, offset - first),
                       true);
    };
    // The bands are made one after the other on a thread of their own (on
    // every core) while this one has OpenGL make the texture's store, which
    // the software renderer clears texel by texel, and then hands over each
    // band as soon as it is made.
    std::vector<std::promise<void>> made(static_cast<size_t>(bands));
    auto makeAll = [&]() {
        for (int b = 0; b < bands; ++b) {
            make(b);
            made[static_cast<size_t>(b)].set_value();
        }
    };
    std::thread maker;
    try {
        maker = std::thread(makeAll);
    } catch (const std::system_error&) {
        makeAll();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int b = 0; b < bands; ++b) {
        made[static_cast<size_t>(b)].get_future().wait();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, edge(b), textureWidth, edge(b + 1) - edge(b), GL_RGBA, GL_UNSIGNED_BYTE,
                        level0 + static_cast<size_t>(edge(b)) * textureWidth * 4);
    }
    if (maker.joinable()) maker.join();
    texels = std::move(scaled);
    texelsFromRaster = false;
    imageWidth = newW;
    imageHeight = newH;
    return true;
}

std::unique_ptr<uint8_t[]> ImageMap::ScaledLevel(const uint8_t* above, int aboveWidth, int aboveHeight, int width,
                                                  int height) {
    std::unique_ptr<uint8_t[]> level(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4]);
    if (!level) return level;
    AreaScale(above, aboveWidth, aboveHeight, level.get(), width, height);
    if (!repeat) {
        const size_t row = static_cast<size_t>(width) * 4;
        std::memset(level.get(), 0, row);
        std::memset(level.get() + (height - 1) * row, 0, row);
        for (int y = 0; y < height; ++y) {
            std::memset(level.get() + y * row, 0, 4);
            std::memset(level.get() + y * row + row - 4, 0, 4);
        }
    }
    return level;
}

void ImageMap::UploadMipmaps(std::unique_ptr<uint8_t[]> level0) {
    // Each level is averaged from the one above it: the same area average of
    // level 0 (each level halves the one above), in a fraction of the time of
    // averaging all of level 0 again for every level.  The cleared edge of
    // the level above falls only on the edge of the next, which is cleared.
    // While this thread hands a level to OpenGL, the other cores already
    // average the next one from it; both only read the level above.
    auto levelSize = [this](int level, int& w, int& h) {
        w = std::max(1, textureWidth >> level);
        h = std::max(1, textureHeight >> level);
    };
    int w = 0, h = 0;
    levelSize(1, w, h);
    std::unique_ptr<uint8_t[]> current =
        mipLevels >= 1 ? ScaledLevel(level0.get(), textureWidth, textureHeight, w, h) : nullptr;
    level0.reset();
    for (int level = 1; level <= mipLevels; ++level) {
        if (!current) {
            OutOfMemory();
            FreeTexels();
            return;
        }
        int nextW = 0, nextH = 0;
        levelSize(level + 1, nextW, nextH);
        std::future<std::unique_ptr<uint8_t[]>> next;
        if (level < mipLevels)
            next = std::async(std::launch::async | std::launch::deferred, [&, w, h, nextW, nextH]() {
                return ScaledLevel(current.get(), w, h, nextW, nextH);
            });
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, current.get());
        if (level == mipLevels) break;
        current = next.get();
        w = nextW;
        h = nextH;
    }
}

void ImageMap::Build() {
    std::fprintf(stderr, "Build\n");
    const int border = repeat ? 0 : 2;
    const TextureSize size = ChooseTextureSize(imageWidth, imageHeight, border, ProxyAccepts);
    textureWidth = size.width;
    textureHeight = size.height;
    mipLevels = size.mipLevels;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The filters come before the levels: told of a mipmapped minification
    // filter, the renderer keeps every level in one store from level 0 on,
    // where with the default filter it keeps level 0 alone and copies all
    // of it again into a new store when level 1 arrives.
    if (texels) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    if (texels) {
        std::unique_ptr<uint8_t[]> level0(
            new (std::nothrow) uint8_t[static_cast<size_t>(textureWidth) * textureHeight * 4]);
        if (!level0) {
            OutOfMemory();
            FreeTexels();
        } else if (FitAndUploadLevel0(border, level0.get())) {
            UploadMipmaps(std::move(level0));
        }
    }
    if (!texels) std::fprintf(stderr, "Null Image!\n");
    built = 1;
    scaleS = static_cast<float>(imageWidth) / textureWidth;
    scaleT = static_cast<float>(imageHeight) / textureHeight;
    std::fprintf(stderr, "Done Build\n");
}

void ImageMap::Bind() {
    if (!texels) return;
    if (!built) Build();
    if (!texels) return;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

void ImageMap::BindWithTexGen(const double geoRef[3], const float position[3]) {
    (void)position;
    if (!texels) return;
    if (!built) Build();
    if (!texels) return;
    // The world size of the whole texture, of which the picture is a part.
    const double spanS = static_cast<double>(textureWidth) / imageWidth * worldWidth;
    const double spanT = static_cast<double>(textureHeight) / imageHeight * worldHeight;
    // Without repeat the picture's lower-left texel is the one at (1, 1), in
    // from the transparent border: the world's lower-left corner of the
    // picture goes there, not to the border texel at (0, 0).
    const double inset = PictureInset();
    BindObjectLinear(spanS, spanT, (geoRef[0] - originX) / spanS + inset / textureWidth,
                     (geoRef[1] - originY) / spanT + inset / textureHeight);
}

double ImageMap::TexCoordS(float s) {
    if (textureWidth < 1) return s * scaleS;
    return (PictureInset() + s * imageWidth) / textureWidth;
}

double ImageMap::TexCoordT(float t) {
    if (textureHeight < 1) return (1.0 - t) * scaleT;
    return (PictureInset() + (1.0 - t) * imageHeight) / textureHeight;
}

void ImageMap::Unbind() {
    if (texels) UnbindObjectLinear();
}

void ImageMap::Destroy() {
    std::fprintf(stderr, "Destroy!!!!\n");
    if (texelsFromRaster)
        std::fprintf(stderr, "raster.Destroy();\n");
    else
        std::fprintf(stderr, "delete []image;\n");
    raster.Release();
    FreeTexels();
    texelsFromRaster = false;
    textureWidth = textureHeight = 0;
    imageWidth = imageHeight = 0;
    RenewTextureName();
}

void ImageMap::CreateDefault() {
    std::fprintf(stderr, "CreateDefault\n");
    imageWidth = imageHeight = 510;
    originX = originY = 0;
    worldWidth = worldHeight = 1000;
    const size_t bytes = static_cast<size_t>(imageWidth) * imageHeight * 4;
    texels.reset(new (std::nothrow) uint8_t[bytes]);
    texelsFromRaster = false;
    if (!texels) {
        OutOfMemory();
        built = 1;
        return;
    }
    std::memset(texels.get(), 127, bytes);
    Build();
}

void ImageMap::Print() { PrintSizes(); }

void ImageMap::Display() { DrawTexels(true); }
