// Texture sizes for pictures; see PictureSizing.h.
#include "textures/PictureSizing.h"

#include <GL/gl.h>

#include <algorithm>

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
// border keeps that power, and the picture fills the texture without border
// texels, rather than a texture twice as wide (four times the memory and one
// more mipmap level: 1 GiB for an 8192 x 8192 photograph).  Smaller sides
// keep the doubled power, which costs little, and their border texels.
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

}  // namespace

TextureSize PictureSizing::ChooseTextureSize(int imageW, int imageH, int border,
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

bool PictureSizing::FillsWithoutBorder(int imageW, int imageH, int border, int textureW, int textureH) {
    return border > 0 && (imageW + border > textureW || imageH + border > textureH) && imageW <= textureW &&
           imageH <= textureH;
}

bool PictureSizing::FittedPictureSize(int imageW, int imageH, int border, int textureW, int textureH, int& newW,
                                 int& newH) {
    if (imageW + border <= textureW && imageH + border <= textureH) return false;
    if (FillsWithoutBorder(imageW, imageH, border, textureW, textureH)) return false;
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

bool PictureSizing::ProxyAccepts(int width, int height) {
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    return w != 0 && h != 0;
}
