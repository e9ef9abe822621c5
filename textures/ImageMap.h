// ImageMap: a raster image (an aerial photograph, a chart) shown in the
// world.  A world file (tfw beside a TIFF, jgw beside a JPEG) gives its pixel
// size and position; a GeoTIFF given directly is placed by its own
// georeference; any other image given directly (jpg, tif) lies at the
// origin with pixels of one world unit.  A picture whose coordinate system
// is known (a GeoTIFF's own, or a .prj beside a world file) lands in the
// scene's frame: moved by the false northing within its UTM zone, else
// warped by GDAL into the frame.  It drapes objects through object-linear
// coordinate generation, so the picture lies where its world coordinates
// say.  Outside the picture the texture is transparent, unless the world file
// asks for REPEAT; the picture's alpha is lowered to three quarters so that
// the draped object's colour shows through.
#ifndef KV_TEXTURES_IMAGEMAP_H
#define KV_TEXTURES_IMAGEMAP_H

#include <memory>
#include <string>

#include "textures/PictureSizing.h"
#include "textures/TextureMap.h"
#include "textures/Zb_Raster.h"

class PictureStream;

class ImageMap : public TextureMap {
public:
    // The default picture, built at once.
    ImageMap();
    ~ImageMap() override;

    int Load() override;
    int LoadOrCreateDefault() override;
    // Image textures are not written: answers 1.
    int Save(const char* path) override;
    void Bind() override;
    void BindWithTexGen(const double geoRef[3], const float position[3]) override;
    void Unbind() override;
    void Build() override;
    void Destroy() override;
    // A 510 x 510 half-transparent grey picture over 1000 x 1000 world units.
    void CreateDefault() override;
    // "image dimensions: [h, w] texture dimensions: [h, w] " on standard output.
    void Print() override;
    void Display() override;
    // The picture's own texels, in from the transparent border (without
    // repeat); its rows are stored bottom first: t = 0 is its top edge.
    double TexCoordS(float s) override;
    double TexCoordT(float t) override;

    void SetDrapeFrame(const DrapeFrame& frame) override { drape = frame; }
    int BroughtZone() const override { return broughtZone; }
    bool GivenUp() const override { return givenUp; }
    std::string ReprojectedFrom() const override { return reprojectedFrom; }

    bool GetRepeat() const { return repeat != 0; }
    int GetMipLevels() const { return mipLevels; }
    float GetOriginX() const { return originX; }
    float GetOriginY() const { return originY; }
    // Placed by a world file with no .prj beside it: in the scene's own
    // coordinates, whatever hemisphere those are.
    bool FromBareWorldFile() const { return bareWorldFile; }
    // Moves the picture's place north by metres (negative: south).
    void MoveNorth(double metres) { originY = static_cast<float>(double(originY) + metres); }
    const std::string& GetImagePath() const { return imagePath; }

private:
    // Texels between the texture's corner and the picture's lower-left
    // texel: the transparent border, absent with repeat and for a picture
    // that fills the texture.
    int PictureInset() const { return repeat || borderless ? 0 : 1; }
    // Whether every mipmap level's outer texels are cleared: the border
    // of a picture that has border texels.
    bool ClearsEdges() const { return !repeat && !borderless; }
    // Reads the world file into world when path names one (tfw or jgw) and
    // turns path into its image's path; 1 on failure.
    int ReadWorldFile(std::string& path, struct WorldFile& world);
    // A GeoTIFF given directly is placed by its own georeference (the
    // file's, not a world file's beside it); any other TIFF keeps world's
    // placement of one world unit a pixel at the origin.
    static void TakeOwnGeoreference(const std::string& path, struct WorldFile& world);
    // Brings a picture of known coordinate system into the drape frame
    // (PictureWarp): answers 0 with world moved (same UTM zone, or no
    // coordinate system known: as it stands) or the picture read warped
    // into texels and world; 1 after a message when the warp fails.
    // fromWorldFile: world holds a world file's placement (its .prj beside
    // it names the system).
    int IntoFrame(struct WorldFile& world, bool fromWorldFile, bool& warped);
    // The size to rescale the picture to (answers true), or false when it
    // fits as it is: FittedPictureSize without repeat; with repeat the
    // texture's whole size whenever the picture's differs.
    bool FittedSize(int border, int& newWidth, int& newHeight) const;
    // Uploads the picture's levels (TextureUpload): level 0 and 1 in bands,
    // level 2 from them, and the rest of the levels from level 2
    // (UploadMipmaps).  A stream's decoder is ended and says how its read
    // went; a picture's copy here is freed once it is on the card (the
    // built-in default keeps its texels).  False when memory ran out or the
    // stream failed.
    bool UploadLevels(int border);
    // Uploads the mipmap levels from level first (given, edges cleared) down;
    // out of memory, the texture is left without its picture.
    void UploadMipmaps(int first, std::unique_ptr<uint8_t[]> top);
    // Whether there is a picture to upload: texels, or a stream.
    bool HasPicture() const { return texels || stream; }
    // Takes all of a waiting stream's rows into texels now and ends its
    // decoder (too many wait: WaitingPictures); a stream that fails leaves
    // no picture, after its message.
    void SettleStream();
    // Ends the stream, if any, and its place among the waiting.
    void DropStream();

    int32_t mipLevels = 0;
    int32_t repeat = 0;
    // The picture fills the texture without border texels (Build):
    // clamped to a transparent border colour instead.
    bool borderless = false;
    Zb_Raster raster;
    float originX = 0;
    float originY = 0;
    bool bareWorldFile = false;
    std::string imagePath;
    DrapeFrame drape;
    // A JPEG or TIFF read by the decoder comes from it row band by row band
    // while Build uploads it, so that the decoded picture is never held
    // whole beside the texture; until then the decoder waits, a few bands
    // ahead.
    std::unique_ptr<PictureStream> stream;
    int broughtZone = 0;
    std::string reprojectedFrom;
    // texels came from the raster (not a rescaled copy or the default).
    bool texelsFromRaster = false;
    // The picture came from a file (not the built-in default).
    bool fromFile = false;
    // The texture holds the picture: Build uploaded it.  Its texels here
    // are gone then, unless it is the default.
    bool uploaded = false;
    // The user gave up the wait for the stream's rows: no picture comes.
    bool givenUp = false;
};

#endif
