// PictureSizing: the texture a picture (or a movie's frame) goes into:
// powers of two that OpenGL takes, room for the transparent border where
// it fits, and the size a picture is rescaled to where it does not.
#ifndef KV_TEXTURES_PICTURESIZING_H
#define KV_TEXTURES_PICTURESIZING_H

#include <functional>

// The texture size chosen for a picture: powers of two, and the mipmap levels
// below level 0.
struct TextureSize {
    int width = 1;
    int height = 1;
    int mipLevels = 0;
};

class PictureSizing {
public:
    // The texture for a picture of imageWidth x imageHeight with border
    // texels to spare: the smallest powers of two holding it (but a side of
    // 1024 or more that fills a power of two by itself keeps that power, and
    // the picture fills it without its border), halved while
    // accepted() refuses them and the smaller side exceeds 64 (and, should
    // that not suffice, the larger side halved on its own down to 1).
    static TextureSize ChooseTextureSize(int imageWidth, int imageHeight, int border,
                                         const std::function<bool(int, int)>& accepted);
    // Whether a picture of imageWidth x imageHeight fits the texture but
    // its border does not: it then fills the texture from the corner, every
    // texel kept, and the transparent border colour surrounds it.
    static bool FillsWithoutBorder(int imageWidth, int imageHeight, int border, int textureWidth, int textureHeight);
    // The picture size to rescale to when imageWidth x imageHeight does not
    // fit the texture (the aspect kept, two texels spared); false when the
    // picture fits as it is, with its border or without it
    // (FillsWithoutBorder).
    static bool FittedPictureSize(int imageWidth, int imageHeight, int border, int textureWidth, int textureHeight,
                                  int& newWidth, int& newHeight);
    // True when OpenGL's proxy texture accepts an RGBA texture of that size.
    static bool ProxyAccepts(int width, int height);
};

#endif
