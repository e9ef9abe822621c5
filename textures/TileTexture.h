// TileTexture: the part that lattice and grid textures share: a tile of
// worldWidth x worldHeight units with a background colour, drawn into an
// RGBA texel buffer, uploaded as a repeating, mipmapped 2-D texture and
// draped so that it repeats every tile across an object's local frame.  A
// background whose alpha is below 255 makes the texture transparent.
#ifndef KV_TEXTURES_TILETEXTURE_H
#define KV_TEXTURES_TILETEXTURE_H

#include <cstdint>
#include "textures/TextureMap.h"

#include <functional>

class TileTexture : public TextureMap {
public:
    // The largest tile side in texels and the largest tile size in world
    // units a description may give.
    static constexpr int kMaxTexels = 4096;
    static constexpr double kMaxWorldSize = 1.0e9;
    // The tile side of a description that gives none.
    static constexpr int kDefaultTexels = 512;

    void Bind() override;
    void BindWithTexGen(const double geoRef[3], const float position[3]) override;
    void Unbind() override;
    // Draws the texels from the window's lower-left corner.
    void Display() override;

    const uint8_t* GetBackground() const { return background; }

protected:
    // magFilter: GL_LINEAR or GL_NEAREST; blendOffOnUnbind: whether Unbind
    // of a transparent tile also switches blending off.
    TileTexture(int magFilter, bool blendOffOnUnbind);

    // Halves width and height while the current context's proxy texture
    // refuses them and the side the class names (larger or smaller) exceeds
    // 1.  Without a context the size stays.
    static void FitToContext(int& width, int& height, bool whileLargerExceedsOne);
    // Binds textureName with repeat wrapping and uploads the texels with
    // their mipmaps; built := 1 (also without texels, so a tile that could
    // not be drawn is not retried at every binding).
    void Upload();
    // Allocates imageWidth x imageHeight RGBA texels; false (texels null)
    // when memory runs out.
    bool AllocateTexels();
    // Checks a tile size read from a description; false with a message.
    static bool TexelSizeAccepted(int value, const char* what);
    static bool WorldSizeAccepted(double value, const char* what);

    // The keyword loop of the tile descriptions: every word of every line of
    // the open description is looked up and handed, with the index of the
    // field after it, to readKeyword.  A word that is no keyword (the first of
    // a line too), a number that no keyword took, and a line the reader
    // cannot split refuse the description ("Invalid field <word> in <what>
    // description file!" ...).  Answers 0, or the first status other than 0.
    int ReadKeywordLines(const char* what, const std::function<int(int keyword, int& field)>& readKeyword);
    // The tile's width (or height) in texels, and its width (or height) in
    // world units, from the field at i; false after a message.
    bool ReadTexelSide(int& i, bool width);
    bool ReadWorldSide(int& i, bool width);
    // A description that gives no size has the default tile, not an empty one.
    void DefaultUnsetSize();

    uint8_t background[4] = {0, 0, 0, 255};

private:
    // Alpha test and blending for a transparent background.
    void EnableTransparency() const;
    bool Transparent() const { return background[3] < 255; }

    int magFilter;
    bool blendOffOnUnbind;
};

#endif
