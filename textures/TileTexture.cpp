// Binding, building and size checks shared by lattice and grid textures.
#include "textures/TileTexture.h"
#include "core/Messages.h"

#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

// Takes a repeating tile from its text description to OpenGL state. The description is read by the
// keyword loop, which leaves each keyword's values to the callback it is given, and the size
// readers store a value only after its range check. The first binding calls Build when built is
// still 0. From then on, texels being null means there is no tile, and binding leaves the OpenGL
// state alone. Unbind undoes either kind of binding and tests the background's alpha again, so
// that alpha must not change in between.
TileTexture::TileTexture(int mag, bool blendOff) : magFilter(mag), blendOffOnUnbind(blendOff) {}

bool TileTexture::TexelSizeAccepted(int value, const char* what) {
    if (value >= 1 && value <= kMaxTexels) return true;
    Messages::RefusePrinted("%s %d must lie between 1 and %d texels!\n", what, value, kMaxTexels);
    return false;
}

bool TileTexture::WorldSizeAccepted(double value, const char* what) {
    if (std::isfinite(value) && value >= 1 && value <= kMaxWorldSize) return true;
    Messages::RefusePrinted("%s %g must lie between 1 and %g world units!\n", what, value, kMaxWorldSize);
    return false;
}

// The proxy target stores no image: it answers a width and height of 0 for a size the context
// refuses. If 4096 x 512 is refused, 2048 x 256 is tried next, which keeps the proportions until a
// side reaches 1 and stays there.
void TileTexture::FitToContext(int& width, int& height, bool whileLargerExceedsOne) {
    if (!glGetString(GL_VERSION)) return;
    for (;;) {
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (w != 0 && h != 0) return;
        int side = whileLargerExceedsOne ? (width > height ? width : height) : (width < height ? width : height);
        if (side <= 1) return;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

bool TileTexture::AllocateTexels() {
    // The old buffer goes first, so two tiles are never held at once, and a failure leaves texels
    // null, which the binding methods test.
    texels.reset();
    if (imageWidth < 1 || imageHeight < 1) return false;
    // The cast makes the whole product size_t arithmetic; a 4096 x 4096 tile takes 67,108,864
    // bytes.
    texels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(imageWidth) * imageHeight * 4]);
    return static_cast<bool>(texels);
}

void TileTexture::Upload() {
    if (texels && glGetString(GL_VERSION)) {
        glBindTexture(GL_TEXTURE_2D, NameForBinding());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // Rows follow each other without padding. With an alignment of 8 left by other code, a row
        // of 3 texels (12 bytes) would be read as 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, textureWidth, textureHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                          texels.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        // This filter needs every mipmap level, which the call above has built.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    built = 1;
}

void TileTexture::EnableTransparency() const {
    if (!Transparent()) return;
    glEnable(GL_ALPHA_TEST);
    // Fragments at or below the threshold are dropped before blending, so they leave no depth
    // behind either.
    glAlphaFunc(GL_GREATER, TransparentBlendThreshold);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TileTexture::Bind() {
    if (!built) Build();
    if (!texels) return;
    EnableTransparency();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TileTexture::BindWithTexGen(const double geoRef[3], const float position[3]) {
    (void)geoRef;  // the tile repeats in the object's local frame
    if (!built) Build();
    if (!texels) return;
    EnableTransparency();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
    // The planes make s = x / worldWidth and t = y / worldHeight. With a width of 200, x = 500
    // gives s = 2.5, the middle of the third tile under GL_REPEAT.
    const GLfloat sPlane[4] = {1.0f / worldWidth, 0, 0, 0};
    const GLfloat tPlane[4] = {0, 1.0f / worldHeight, 0, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The pose position shifts the tile by the fraction of a tile it moved.
    auto frac = [](double q) { return std::isfinite(q) ? q - std::trunc(q) : 0.0; };
    // Whole tiles make no visible difference, so only the fraction is kept: position 250 on a tile
    // of 100 gives 0.5, and -250 gives -0.5. A quotient that is not finite shifts nothing.
    const double sx = position ? frac(position[0] / static_cast<double>(worldWidth)) : 0.0;
    const double sy = position ? frac(position[1] / static_cast<double>(worldHeight)) : 0.0;
    PushTextureMatrix();
    glLoadIdentity();
    glTranslated(sx, sy, 0);
    // The caller's later transforms must not land in the texture matrix.
    glMatrixMode(GL_MODELVIEW);
}

void TileTexture::Unbind() {
    if (!texels) {
        RestoreTextureMatrix();
        return;
    }
    if (Transparent()) {
        glDisable(GL_ALPHA_TEST);
        glAlphaFunc(GL_ALWAYS, 0);
        // With these factors a fragment simply replaces what is there, so blending left on by
        // blendOffOnUnbind being false has no effect until another blend function is set.
        glBlendFunc(GL_ONE, GL_ZERO);
        if (blendOffOnUnbind) glDisable(GL_BLEND);
    }
    // Only BindWithTexGen turns these on, but switching them off after Bind does no harm.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    RestoreTextureMatrix();
}

void TileTexture::Display() {
    if (!texels) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    DrawTexels(false);
}

namespace {

// Whether a word reads as a number rather than a keyword.
bool LooksLikeNumber(const char* word) {
    const char first = word[0];
    return (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.';
}

}  // namespace

int TileTexture::ReadKeywordLines(const char* what, const std::function<int(int keyword, int& field)>& readKeyword) {
    int status = 0;
    std::string lastKeyword;
    // Every line's first word is checked here, not by the line reader, which
    // would end the description silently at a misspelt keyword.
    while (status == 0 && ReadLine(false, true)) {
        // readKeyword gets i by reference and moves it past the values it takes; whatever it
        // leaves comes back here as the next word. After a keyword that takes two numbers, a third
        // is therefore refused.
        for (int i = 0; status == 0 && i < FieldCount();) {
            const char* word = Field(i++);
            if (!word) continue;
            // A number no keyword took: written as "IMAGE 128 128 ..." or a
            // colour of five numbers, it would otherwise pass unread.
            if (LooksLikeNumber(word)) {
                if (lastKeyword.empty())
                    Messages::RefusePrinted("Invalid field %s in %s description file: a number where a keyword belongs!\n",
                                            word, what);
                else
                    Messages::RefusePrinted(
                        "Invalid field %s in %s description file: a number where a keyword belongs (%s takes no more)!\n",
                        word, what, lastKeyword.c_str());
                return 1;
            }
            int k = LookupKeyword(word, true);
            if (k < 0) {
                Messages::RefusePrinted("Invalid field %s in %s description file!\n", word, what);
                return 1;
            }
            // Kept across lines, so a stray number that opens a line is reported against the
            // keyword before it.
            lastKeyword = word;
            status = readKeyword(k, i);
        }
    }
    // The line reader stops short of the end on a line it cannot split (too
    // many fields, a quote left open) after saying why.
    if (status == 0 && GetInput() && !std::feof(GetInput())) {
        Messages::RefusePrinted("Invalid line in %s description file!\n", what);
        return 1;
    }
    return status;
}

bool TileTexture::ReadTexelSide(int& i, bool width) {
    const int value = NextInt(i);
    if (!TexelSizeAccepted(value, width ? "width" : "height")) return false;
    (width ? imageWidth : imageHeight) = value;
    return true;
}

bool TileTexture::ReadWorldSide(int& i, bool width) {
    const int value = NextInt(i);
    // The limit of 1.0e9 lies below the largest 32-bit int. Stored as float, whole numbers above
    // 16,777,216 may be rounded.
    if (!WorldSizeAccepted(value, width ? "hsize" : "vsize")) return false;
    (width ? worldWidth : worldHeight) = static_cast<float>(value);
    return true;
}

void TileTexture::DefaultUnsetSize() {
    // 0 can stand for "not given" because TexelSizeAccepted refuses it as a value. Each side is
    // filled in by itself: a width of 256 alone gives 256 x 512.
    if (imageWidth == 0) imageWidth = kDefaultTexels;
    if (imageHeight == 0) imageHeight = kDefaultTexels;
}
