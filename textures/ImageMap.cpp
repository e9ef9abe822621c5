// The image texture: loading through the world file and the raster reader,
// the transparent border (texels, or the border colour for a picture that
// fills its texture), and the object-linear drape.  The texture's size is
// PictureSizing's choice, the warp into the scene's frame PictureWarp's,
// and the upload of its levels TextureUpload's.
#include "textures/ImageMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/Messages.h"
#include "textures/MipBands.h"
#include "textures/PictureWarp.h"
#include "textures/TextureUpload.h"
#include "helpers/PictureStream.h"
#include "textures/WaitingPictures.h"
#include "textures/RasterFiles.h"
#include "textures/WorldFile.h"

namespace {

void OutOfMemory() { Messages::RefusePrinted("Out of memory allocating space for image texture!\n"); }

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
    if (result == 0 && PictureWarp::ReadSmallText(path.substr(0, dot) + ".prj", prj)) world.CornerFromPixelCentre();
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
    givenUp = false;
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
            givenUp = stream && stream->GivenUp();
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
    if (texels) TextureUpload::LowerAlpha(texels.get(), static_cast<size_t>(imageWidth) * imageHeight);
    world.Place(imageWidth, imageHeight, worldWidth, worldHeight, originX, originY);
    return 0;
}

int ImageMap::IntoFrame(WorldFile& world, bool fromWorldFile, bool& warped) {
    PictureWarp::Result into = PictureWarp::IntoFrame(imagePath, drape, world, fromWorldFile);
    warped = into.warped;
    broughtZone = into.broughtZone;
    reprojectedFrom = into.reprojectedFrom;
    if (into.bareWorldFile) bareWorldFile = true;
    if (into.failed) return 1;
    if (into.warped) {
        imageWidth = into.width;
        imageHeight = into.height;
        texels = std::move(into.texels);
        texelsFromRaster = false;
    }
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

bool ImageMap::UploadLevels(int border) {
    int newW = imageWidth, newH = imageHeight;
    const bool fit = FittedSize(border, newW, newH);
    if (!fit) {
        newW = imageWidth;
        newH = imageHeight;
    }
    // Level 2 is the one level held whole while the bands go up, a
    // sixteenth of level 0; the rest of the chain is averaged from it.
    const int w2 = std::max(1, textureWidth >> 2), h2 = std::max(1, textureHeight >> 2);
    std::unique_ptr<uint8_t[]> level2;
    if (mipLevels >= 2) {
        level2.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w2) * h2 * 4]);
        if (!level2) return false;
    }
    TextureUpload::Picture in;
    in.texels = texels.get();
    in.stream = stream.get();
    in.width = imageWidth;
    in.height = imageHeight;
    in.fittedWidth = newW;
    in.fittedHeight = newH;
    in.fit = fit;
    // Without repeat the picture sits one texel in from the left and the
    // bottom, in transparent black.
    in.inset = PictureInset();
    in.clearsEdges = ClearsEdges();
    const bool whole = TextureUpload::Levels(in, {textureWidth, textureHeight, mipLevels}, level2.get());
    // A streamed picture's decoder says how its read ended.
    if (stream) {
        const bool read = stream->Finish() == 0;
        if (stream->GivenUp()) givenUp = true;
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
        if (ClearsEdges()) MipBands::ClearEdges(level2.get(), w2, h2);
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
        TextureUpload::LowerAlpha(whole.get(), count);
    } else if (rows) {
        OutOfMemory();
    }
    const bool read = stream->Finish() == 0;
    if (stream->GivenUp()) givenUp = true;
    DropStream();
    if (!read || !whole) return;
    texels = std::move(whole);
    texelsFromRaster = false;
}

void ImageMap::UploadMipmaps(int first, std::unique_ptr<uint8_t[]> top) {
    if (TextureUpload::Mipmaps(first, std::move(top), {textureWidth, textureHeight, mipLevels}, ClearsEdges())) return;
    uploaded = false;
    FreeTexels();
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
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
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
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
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
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.get());
    DrawPicture(level0.get(), textureWidth, PictureInset(), true);
}
