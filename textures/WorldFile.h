// WorldFile: the small text file beside an image or a movie that places it
// in the world: six numbers (pixel size in x, two rotation terms that must be
// 0, pixel size in y, the x and y of the reference corner), and optionally
// the word REPEAT for a texture that wraps.  The image of a world file has
// the same path with its extension replaced ("tfw" by "tif", "jgw" by "jpg",
// "mgw" by "mpg").
#ifndef KV_TEXTURES_WORLDFILE_H
#define KV_TEXTURES_WORLDFILE_H

#include <cstdio>
#include <string>

struct WorldFile {
    // The placement of a picture given directly: one world unit a pixel,
    // lower-left corner at the origin.
    float pixelX = 1, rotation1 = 0, rotation2 = 0, pixelY = 1, cornerX = 0, cornerY = 0;
    bool repeat = false;

    // Reads the six numbers and the optional REPEAT from an open file.  0, or
    // 1 with a message naming the file on the error stream (which the window
    // shows for a failed load): for fewer than six numbers (and the word
    // where the reading stopped), a rotation term not 0, a number that is not
    // finite or a pixel size of 0.
    int Read(FILE* in, const char* name);

    // The world size of a picture of width x height pixels and its lower-left
    // corner, whatever the signs of the pixel sizes.
    void Place(int width, int height, float& worldWidth, float& worldHeight, float& originX,
               float& originY) const;

    // Moves the corner from the centre of the upper-left pixel (as GIS
    // tools write it) to that pixel's outer corner, half a pixel back in x
    // and in y.
    void CornerFromPixelCentre();

    // Whether extension names a picture's world file: "tfw", "jgw", or a
    // name GIS tools also give one ("wld", GDAL's for a JPEG; "tifw",
    // "jpgw").
    static bool IsWorldFileExtension(const std::string& extension);

    // The extension of the picture beside the world file base.extension:
    // "tif" for "tfw" and "tifw", "jpg" for "jgw" and "jpgw"; for "wld" the
    // first of jpg, jpeg, tif, tiff whose file exists (jpg when none does).
    static std::string PictureExtension(const std::string& base, const std::string& extension);

    // The extension of path (the text after its last '.') with dot set to
    // the '.''s index; "" with dot npos when there is no '.' or it is the
    // first character.
    static std::string Extension(const std::string& path, size_t& dot);
};

#endif
