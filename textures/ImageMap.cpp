// The image texture: loading through the world file and the raster reader,
// the transparent border (texels, or the border colour for a picture that
// fills its texture), its own mipmap chain made and uploaded in bands, and
// the object-linear drape.  The texture's size is PictureSizing's choice.
#include "textures/ImageMap.h"
#include "core/FileCheck.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Messages.h"
#include "core/ParallelFor.h"
#include "core/UtmFrame.h"
#include "textures/AreaScale.h"
#include "textures/MipBands.h"
#include "helpers/PictureStream.h"
#include "textures/WaitingPictures.h"
#include "textures/RasterFiles.h"
#include "textures/WorldFile.h"

namespace {

// The text of a small file (a .prj: at most 64 KiB); false when there is none.
bool ReadSmallText(const std::string& path, std::string& text) {
    FILE* in = FileCheck::OpenRegular(path);
    if (!in) return false;
    char buffer[65536];
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    std::fclose(in);
    text.assign(buffer, n);
    return n > 0 && n < sizeof buffer;
}

// Three quarters of the alpha of count RGBA texels, on every core, so that
// the draped object's colour shows through.
void LowerAlpha(uint8_t* texels, size_t count) {
    ParallelFor::Run(count, 1 << 16, [texels](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            texels[4 * i + 3] = static_cast<uint8_t>(static_cast<int>(texels[4 * i + 3] * 0.75));
    });
}

// Copies count RGBA texels from from to to with three quarters of their
// alpha (as LowerAlpha: 3a/4 rounded down), in one pass over both.
void CopyLoweringAlpha(const uint8_t* from, uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t texel[4];
        std::memcpy(texel, from + 4 * i, 4);
        texel[3] = static_cast<uint8_t>((texel[3] * 3) >> 2);
        std::memcpy(to + 4 * i, texel, 4);
    }
}

void OutOfMemory() { Messages::RefusePrinted("Out of memory allocating space for image texture!\n"); }

// Fills a textureWidth x textureHeight RGBA texture buffer with a width x
// height picture at (x0, y0), clipped to the buffer; with clear, every texel
// the picture leaves is transparent black; with lower, the picture's alpha
// is lowered as it is copied.  Bands of rows on every core.
void AssembleLevel0(const uint8_t* picture, int width, int height, uint8_t* texture, int textureWidth,
                    int textureHeight, int x0, int y0, bool clear, bool lower) {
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
            const uint8_t* from = picture + static_cast<size_t>(source) * width * 4;
            if (lower)
                CopyLoweringAlpha(from, line + static_cast<size_t>(x0) * 4, static_cast<size_t>(columns));
            else
                std::memcpy(line + static_cast<size_t>(x0) * 4, from, static_cast<size_t>(columns) * 4);
        }
    });
}

}  // namespace

ImageMap::ImageMap() {
    kind = TEXTURE_IMAGE;
    SetFileType("", 1, 0);
    CreateDefault();
}

ImageMap::~ImageMap() { DropStream(); }

int ImageMap::ReadWorldFile(std::string& path, WorldFile& world) {
    size_t dot;
    const std::string extension = WorldFile::Extension(path, dot);
    if (extension == "tif") {
        TakeOwnGeoreference(path, world);
        return 0;
    }
    if (!WorldFile::IsWorldFileExtension(extension)) return 0;
    path.replace(dot + 1, std::string::npos, WorldFile::PictureExtension(path.substr(0, dot), extension));
    if (OpenForLoad(nullptr)) return 1;
    const int result = world.Read(input, GetFileName());
    CloseInput();
    // With a .prj beside it the world file is a GIS tool's: its last two
    // numbers name the centre of the upper-left pixel, as every GIS reads
    // them.  Without one it keeps this viewer's own reading (the outer
    // corner), which the scenes written so far rely on.
    std::string prj;
    if (result == 0 && ReadSmallText(path.substr(0, dot) + ".prj", prj)) world.CornerFromPixelCentre();
    return result;
}

void ImageMap::TakeOwnGeoreference(const std::string& path, WorldFile& world) {
    RasterSource source;
    source.path = path;
    source.internalGeoreference = true;
    RasterSurvey file;
    if (!RasterFiles::Survey(source, file) || !file.hasGeoTransform) return;
    const double* gt = file.gt;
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
    const std::string extension = WorldFile::Extension(imagePath, dot);
    if (dot == std::string::npos) return 1;
    WorldFile world;
    if (ReadWorldFile(imagePath, world)) return 1;
    if (world.repeat) repeat = 1;
    broughtZone = 0;
    reprojectedFrom.clear();
    bareWorldFile = false;
    Destroy();
    std::fprintf(stderr, "Loading %s\n", imagePath.c_str());
    // A GeoTIFF or a picture with a world file may know its coordinate
    // system; a picture given directly otherwise stays where it is put.
    const bool fromWorldFile = WorldFile::IsWorldFileExtension(extension);
    bool warped = false;
    if ((fromWorldFile || extension == "tif") && IntoFrame(world, fromWorldFile, warped) != 0) return 1;
    // A picture the decoder reads comes as Build takes it; the decoder
    // starts now and has read its size (and refused a file it cannot read).
    if (!warped && Zb_Raster::ReadInDecoder(imagePath.c_str())) {
        stream.reset(new (std::nothrow) PictureStream());
        if (!stream || stream->Open(imagePath) != 0) {
            Messages::RefusePrinted("Error loading image\n");
            stream.reset();
            return 1;
        }
        imageWidth = stream->Width();
        imageHeight = stream->Height();
        WaitingPictures::Instance().Add(this, [this] { SettleStream(); });
    } else if (!warped) {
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
    }
    fromFile = true;
    // Three quarters of the alpha, so that the draped object shows through
    // (a stream's rows are lowered as they come).
    if (texels) LowerAlpha(texels.get(), static_cast<size_t>(imageWidth) * imageHeight);
    world.Place(imageWidth, imageHeight, worldWidth, worldHeight, originX, originY);
    return 0;
}

int ImageMap::IntoFrame(WorldFile& world, bool fromWorldFile, bool& warped) {
    warped = false;
    broughtZone = 0;
    reprojectedFrom.clear();
    RasterSource source;
    source.path = imagePath;
    source.internalGeoreference = true;
    // A world file's picture names its coordinate system in a .prj beside
    // it; a GeoTIFF in its own keys.
    std::string prj;
    const double placement[6] = {world.cornerX, world.pixelX, 0.0, world.cornerY, 0.0, world.pixelY};
    if (fromWorldFile) {
        size_t dot;
        WorldFile::Extension(imagePath, dot);
        if (!ReadSmallText(imagePath.substr(0, dot) + ".prj", prj)) {
            // No coordinate system named: the scene's own (in its hemisphere,
            // which the scene places once the picture drapes an object).
            bareWorldFile = true;
            return 0;
        }
    }
    RasterSurvey survey;
    if (!RasterFiles::SurveyPicture(source, fromWorldFile ? placement : nullptr, prj, survey) ||
        survey.reference == RasterReference::None || !survey.hasGeoTransform)
        return 0;
    // Into an empty scene the picture brings its frame: its own zone, else
    // the standard zone of its centre, as the scene's zone specs hold it.
    int frameZone = drape.utmZone;
    RasterFrame frame;
    frame.target = drape.target;
    if (frame.target.empty()) {
        frameZone = survey.reference == RasterReference::Utm
                        ? survey.utmZone
                        : (survey.hasCentre ? UtmFrame::StandardZone(survey.centreLon) : 0);
        if (frameZone == 0) return 0;
        frame.target = UtmFrame::Definition(frameZone);
        broughtZone = frameZone;
    }
    if (survey.reference == RasterReference::Utm && frameZone != 0 && std::abs(frameZone) == survey.utmZone) {
        const int from = survey.utmSouth ? -survey.utmZone : survey.utmZone;
        world.cornerY = static_cast<float>(double(world.cornerY) + UtmFrame::NorthingShift(from, frameZone));
        return 0;
    }
    PictureCells cells;
    std::string reason;
    const int64_t maxPixels = int64_t(1) << 28;
    if (!RasterFiles::ReadPicture(source, frame, fromWorldFile ? placement : nullptr, prj, maxPixels, cells, &reason)) {
        Messages::RefusePrinted("%s: cannot be warped into the scene's frame: %s\n", imagePath.c_str(),
                                reason.c_str());
        broughtZone = 0;
        return 1;
    }
    // The texels' rows run bottom first.
    const size_t row = size_t(cells.width) * 4;
    std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[row * size_t(cells.height)]);
    if (!picture) {
        OutOfMemory();
        broughtZone = 0;
        return 1;
    }
    for (int r = 0; r < cells.height; ++r)
        std::memcpy(picture.get() + size_t(r) * row, cells.rgba.data() + size_t(cells.height - 1 - r) * row, row);
    imageWidth = cells.width;
    imageHeight = cells.height;
    texels = std::move(picture);
    texelsFromRaster = false;
    world.pixelX = static_cast<float>(cells.gt[1]);
    world.pixelY = static_cast<float>(cells.gt[5]);
    world.cornerX = static_cast<float>(cells.gt[0]);
    world.cornerY = static_cast<float>(cells.gt[3]);
    reprojectedFrom = survey.referenceName.empty() ? "its own coordinate system" : survey.referenceName;
    warped = true;
    return 0;
}

int ImageMap::LoadOrCreateDefault() { return LoadFileOrDefault("default.tfw", "Creating default image"); }

int ImageMap::Save(const char* path) {
    (void)path;
    return 1;
}

bool ImageMap::FittedSize(int border, int& newW, int& newH) const {
    if (!repeat)
        return PictureSizing::FittedPictureSize(imageWidth, imageHeight, border, textureWidth, textureHeight, newW,
                                                newH);
    // A repeating picture fills its power-of-two texture exactly, stretched
    // or shrunk to it, so that its tiles meet edge to edge: a picture of
    // 40 x 40 would otherwise fill a corner of its 64 x 64 tile.
    newW = textureWidth;
    newH = textureHeight;
    return imageWidth != textureWidth || imageHeight != textureHeight;
}

namespace {

using MipBands::Band;
using MipBands::BandQueue;
using MipBands::ClearBandEdges;
using MipBands::ClearEdges;
using MipBands::NextRows;

// The picture's rows, whole in memory or coming from a stream, for the
// bands, which take them from the top row down: before a band is made its
// rows are waited for (and their alpha lowered, once), after it the rows
// above what the next needs are handed back.
class PictureRows {
public:
    // picture: the whole picture in memory, its alpha lowered; else stream.
    PictureRows(const uint8_t* picture, PictureStream* stream, int height)
        : picture(picture), stream(stream), lowered(height) {}
    // The picture's row 0, once its rows from first up (but those handed
    // back) may be read; null when the stream failed.  lowerHere: their
    // alpha is lowered here (else the caller lowers it as it copies them,
    // once: Lowered).
    const uint8_t* From(int first, int width, bool lowerHere) {
        if (!stream) return picture;
        uint8_t* rows = stream->RowsFrom(first);
        if (rows && lowerHere && first < lowered) {
            LowerAlpha(rows + static_cast<size_t>(first) * width * 4, static_cast<size_t>(lowered - first) * width);
            lowered = first;
        }
        return rows;
    }
    // Whether the rows From answers without lowering here have their alpha
    // lowered already (the whole picture's has).
    bool Lowered() const { return !stream; }
    // Rows from first up are not needed any more.
    void Done(int first) {
        if (stream) stream->Release(first);
    }

private:
    const uint8_t* picture;
    PictureStream* stream;
    int lowered;  // rows [lowered, height) have their alpha lowered
};

// The picture's rows [first, end) that the area average of rows [p0, p1)
// of a picture fitted from height to newHeight reads (a row more on either
// side, against rounding).
void SourceRows(int p0, int p1, int height, int newHeight, int& first, int& end) {
    const double ratio = static_cast<double>(height) / newHeight;
    first = std::clamp(static_cast<int>(std::floor(p0 * ratio)) - 1, 0, height);
    end = std::clamp(static_cast<int>(std::ceil(p1 * ratio)) + 1, 0, height);
}

}  // namespace

bool ImageMap::UploadLevels(int border) {
    // Without repeat the picture sits one texel in from the left and the
    // bottom, in transparent black.
    const int offset = PictureInset();
    int newW = imageWidth, newH = imageHeight;
    const bool fit = FittedSize(border, newW, newH);
    if (!fit) {
        newW = imageWidth;
        newH = imageHeight;
    }
    const int tw = textureWidth, th = textureHeight;
    const size_t row = static_cast<size_t>(tw) * 4;
    // Level 1 is averaged from each band of level 0 as it is made, and goes
    // to the card with it; level 2 from each band of level 1.  So neither
    // level 0 nor level 1 is ever held whole, only level 2, a sixteenth of
    // level 0.
    const int w1 = std::max(1, tw >> 1), h1 = std::max(1, th >> 1);
    const int w2 = std::max(1, tw >> 2), h2 = std::max(1, th >> 2);
    std::unique_ptr<uint8_t[]> level2;
    if (mipLevels >= 2) {
        level2.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w2) * h2 * 4]);
        if (!level2) return false;
    }
    const int BandRows = 512;
    const int bands = (th + BandRows - 1) / BandRows;
    const int pictureW = imageWidth, pictureH = imageHeight;
    PictureRows source(texels.get(), stream.get(), pictureH);
    // The rows of the picture the stream may be ahead by: two bands' worth.
    if (stream) {
        int first = 0, end = 0;
        SourceRows(0, std::min(newH, BandRows), pictureH, newH, first, end);
        stream->SetLead(2 * (end - first));
    }
    // Band b: texture rows [b x BandRows, min(th, (b + 1) x BandRows)), the
    // picture's rows (fitted when it must be) at offset, the rest cleared.
    // Every band has as many rows (the texture's height is a power of two),
    // and its memory is made for that many once.
    const int rows0 = std::min(th, BandRows);
    int rows1 = 0, unused = 0;
    NextRows(0, rows0, th, unused, rows1);
    BandQueue queue(bands);
    auto make = [&](int b) -> Band {
        Band band = queue.Spare();
        const int r0 = b * BandRows, r1 = std::min(th, r0 + BandRows);
        // The picture's rows in this band: [p0, p1), and those it is
        // averaged from.
        const int p0 = std::clamp(r0 - offset, 0, newH), p1 = std::clamp(r1 - offset, 0, newH);
        int s0 = p0, s1 = p1;
        if (fit) SourceRows(p0, p1, pictureH, newH, s0, s1);
        // Rows copied as they are get their alpha lowered in the copy; rows
        // averaged are lowered before.
        const uint8_t* picture = source.From(s0, pictureW, fit);
        if (!picture) return band;
        if (!band.level0) band.level0.reset(new (std::nothrow) uint8_t[static_cast<size_t>(rows0) * row]);
        if (!band.level0) return band;
        const uint8_t* rows = picture + static_cast<size_t>(p0) * newW * 4;
        std::unique_ptr<uint8_t[]> fitted;
        if (fit && p1 > p0) {
            fitted.reset(new (std::nothrow) uint8_t[static_cast<size_t>(p1 - p0) * newW * 4]);
            if (!fitted) return Band();
            AreaScaleRowsInto(picture, pictureW, pictureH, fitted.get(), newW, newH, p0, p1);
            rows = fitted.get();
        }
        AssembleLevel0(rows, newW, p1 - p0, band.level0.get(), tw, r1 - r0, offset, std::max(0, p0 + offset - r0),
                       true, !fit && !source.Lowered());
        fitted.reset();
        // What the bands below need of the picture starts lower.
        int nextFirst = 0, nextEnd = p0;
        if (fit) SourceRows(std::max(0, p0 - BandRows), p0, pictureH, newH, nextFirst, nextEnd);
        source.Done(nextEnd);
        if (mipLevels >= 1) {
            int first1 = 0, count1 = 0;
            NextRows(r0, r1 - r0, th, first1, count1);
            if (!band.level1) band.level1.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w1) * rows1 * 4]);
            if (!band.level1) return Band();
            AreaScale(band.level0.get(), tw, r1 - r0, band.level1.get(), w1, count1);
            if (ClearsEdges()) ClearBandEdges(band.level1.get(), w1, first1, count1, h1);
            if (level2) {
                int first2 = 0, count2 = 0;
                NextRows(first1, count1, h1, first2, count2);
                AreaScale(band.level1.get(), w1, count1, level2.get() + static_cast<size_t>(first2) * w2 * 4, w2,
                          count2);
            }
        }
        return band;
    };
    // The bands are made one after the other, from the top down (the order
    // in which a streamed picture's rows come), on a thread of their own (on
    // every core) while this one has OpenGL make the texture's store, which
    // the software renderer clears texel by texel, and then hands over each
    // band as soon as it is made.
    auto bandAt = [bands](int i) { return bands - 1 - i; };
    auto makeAll = [&]() {
        for (int i = 0; i < bands && !queue.Stopped(); ++i) queue.Made(i, make(bandAt(i)));
    };
    std::thread maker;
    try {
        maker = std::thread(makeAll);
    } catch (const std::system_error&) {
        maker = std::thread();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Level 1 is given its place in the store (which the renderer made for
    // every level at once) before its bands go there.
    if (mipLevels >= 1) glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, w1, h1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    bool whole = true;
    for (int i = 0; i < bands && whole; ++i) {
        if (!maker.joinable()) queue.Made(i, make(bandAt(i)));  // no thread: made here, one at a time
        Band band = queue.Take(i);
        if (!band.level0 || (mipLevels >= 1 && !band.level1)) {
            whole = false;
            break;
        }
        const int r0 = bandAt(i) * BandRows, r1 = std::min(th, r0 + BandRows);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r0, tw, r1 - r0, GL_RGBA, GL_UNSIGNED_BYTE, band.level0.get());
        if (band.level1) {
            int first1 = 0, count1 = 0;
            NextRows(r0, r1 - r0, th, first1, count1);
            glTexSubImage2D(GL_TEXTURE_2D, 1, 0, first1, w1, count1, GL_RGBA, GL_UNSIGNED_BYTE, band.level1.get());
        }
        queue.GiveBack(std::move(band));
    }
    queue.Stop();
    if (maker.joinable()) maker.join();
    // A streamed picture's decoder says how its read ended.
    if (stream) {
        const bool read = stream->Finish() == 0;
        DropStream();
        if (!read) return false;
    }
    if (!whole) return false;
    // The picture is on the card now: its copy here goes (the built-in
    // default keeps its few texels, which fit as they are).
    if (fit || texelsFromRaster || fromFile) FreeTexels();
    texelsFromRaster = false;
    imageWidth = newW;
    imageHeight = newH;
    if (level2) {
        if (ClearsEdges()) ClearEdges(level2.get(), w2, h2);
        UploadMipmaps(2, std::move(level2));
    }
    return true;
}

void ImageMap::DropStream() {
    WaitingPictures::Instance().Remove(this);
    stream.reset();
}

void ImageMap::SettleStream() {
    if (!stream) return;
    const size_t count = static_cast<size_t>(imageWidth) * imageHeight;
    const uint8_t* rows = stream->RowsFrom(0);
    std::unique_ptr<uint8_t[]> whole(rows ? new (std::nothrow) uint8_t[count * 4] : nullptr);
    if (whole) {
        std::memcpy(whole.get(), rows, count * 4);
        LowerAlpha(whole.get(), count);
    } else if (rows) {
        OutOfMemory();
    }
    const bool read = stream->Finish() == 0;
    DropStream();
    if (!read || !whole) return;
    texels = std::move(whole);
    texelsFromRaster = false;
}

void ImageMap::UploadMipmaps(int first, std::unique_ptr<uint8_t[]> top) {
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
    auto scaled = [this](const uint8_t* above, int aboveW, int aboveH, int w, int h) {
        std::unique_ptr<uint8_t[]> level(new (std::nothrow) uint8_t[static_cast<size_t>(w) * h * 4]);
        if (!level) return level;
        AreaScale(above, aboveW, aboveH, level.get(), w, h);
        if (ClearsEdges()) ClearEdges(level.get(), w, h);
        return level;
    };
    int w = 0, h = 0;
    levelSize(first, w, h);
    std::unique_ptr<uint8_t[]> current = std::move(top);
    for (int level = first; level <= mipLevels; ++level) {
        if (!current) {
            OutOfMemory();
            uploaded = false;
            FreeTexels();
            return;
        }
        int nextW = 0, nextH = 0;
        levelSize(level + 1, nextW, nextH);
        std::future<std::unique_ptr<uint8_t[]>> next;
        if (level < mipLevels)
            next = std::async(std::launch::async | std::launch::deferred,
                              [&, w, h, nextW, nextH]() { return scaled(current.get(), w, h, nextW, nextH); });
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
    const TextureSize size =
        PictureSizing::ChooseTextureSize(imageWidth, imageHeight, border, PictureSizing::ProxyAccepts);
    textureWidth = size.width;
    textureHeight = size.height;
    mipLevels = size.mipLevels;
    // A picture that fills the texture but has no room for the border keeps
    // every texel; the border colour stands in for the border around it.
    borderless =
        !repeat && PictureSizing::FillsWithoutBorder(imageWidth, imageHeight, border, textureWidth, textureHeight);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The filters come before the levels: told of a mipmapped minification
    // filter, the renderer keeps every level in one store from level 0 on,
    // where with the default filter it keeps level 0 alone and copies all
    // of it again into a new store when level 1 arrives.
    if (HasPicture()) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // GL_CLAMP samples half the edge texel beyond the edge: the border
        // texels make that transparent, and without them only clamping to
        // a transparent border colour does.
        const GLint wrap = repeat ? GL_REPEAT : borderless ? GL_CLAMP_TO_BORDER : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        const GLfloat transparent[4] = {0, 0, 0, 0};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, transparent);
    }
    uploaded = false;
    if (HasPicture()) {
        uploaded = true;
        const bool streamed = stream != nullptr;
        if (!UploadLevels(border)) {
            // Memory ran out, or the decoder failed (it said why): the
            // texture has no texels.
            if (!streamed) OutOfMemory();
            FreeTexels();
            DropStream();
            uploaded = false;
        }
    }
    if (!uploaded) std::fprintf(stderr, "Null Image!\n");
    built = 1;
    scaleS = static_cast<float>(imageWidth) / textureWidth;
    scaleT = static_cast<float>(imageHeight) / textureHeight;
    std::fprintf(stderr, "Done Build\n");
}

void ImageMap::Bind() {
    if (!built && HasPicture()) Build();
    if (!uploaded) return;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

void ImageMap::BindWithTexGen(const double geoRef[3], const float position[3]) {
    (void)position;
    if (!built && HasPicture()) Build();
    if (!uploaded) return;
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
    if (uploaded) UnbindObjectLinear();
}

void ImageMap::Destroy() {
    std::fprintf(stderr, "Destroy!!!!\n");
    if (texelsFromRaster)
        std::fprintf(stderr, "raster.Destroy();\n");
    else
        std::fprintf(stderr, "delete []image;\n");
    raster.Release();
    FreeTexels();
    DropStream();
    texelsFromRaster = false;
    fromFile = false;
    uploaded = false;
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
    fromFile = false;
    if (!texels) {
        OutOfMemory();
        built = 1;
        return;
    }
    std::memset(texels.get(), 127, bytes);
    Build();
}

void ImageMap::Print() { PrintSizes(); }

void ImageMap::Display() {
    if (!built && stream) Build();
    if (texels || !uploaded) {
        DrawTexels(true);
        return;
    }
    // The picture lives on the card alone: its texels come back from level 0.
    std::unique_ptr<uint8_t[]> level0(
        new (std::nothrow) uint8_t[static_cast<size_t>(textureWidth) * textureHeight * 4]);
    if (!level0) return;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.get());
    DrawPicture(level0.get(), textureWidth, PictureInset(), true);
}
