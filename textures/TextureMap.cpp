// The texture base: serial ids, texture names, the binding discipline, the
// transparent-blend threshold and the factory by file extension.
#include "textures/TextureMap.h"
#include "textures/TextureStore.h"

#include <cstdio>
#include <cstring>
#include <new>
#include "core/FileExtension.h"
#include "core/InputMediator.h"
#include "textures/Clut.h"
#include "textures/RasterFiles.h"
#include "textures/Grid.h"
#include "textures/ImageMap.h"
#include "textures/LatTexture.h"
#include "textures/MovieMap.h"
#include "textures/TextureKindList.h"

// The constructor's initialiser takes the value and then raises it; the destructor does not lower
// it, so deleting a texture does not free its id for the next one.
int32_t TextureSerialCounter = 0;
float TransparentBlendThreshold = 0.0f;

namespace {

// The file tests of the list's rows: whether a texture of the row's class
// takes the file at path.
bool AnyFile(const char*) { return true; }
bool NotWideSamples(const char* path) { return !RasterFiles::HoldsWideSamples(path); }

// A new texture of the row's class, or null when it takes no file like
// path (or memory runs out).
#define KV_TEXTURE_FACTORY(extension, className, fileTest) \
    {extension, #className, fileTest,                        \
     [](const char* path) -> TextureMap* { return fileTest(path) ? new (std::nothrow) className() : nullptr; }},

// One row of the factory table. make runs the file test itself before it allocates, so
// CreateForFile calls it directly; takes lets ClassForFile ask the same question without making a
// texture.
struct ExtensionRow {
    const char* extension;
    const char* className;
    bool (*takes)(const char* path);
    TextureMap* (*make)(const char* path);
};

const ExtensionRow Extensions[] = {KV_TEXTURE_KINDS(KV_TEXTURE_FACTORY)};
#undef KV_TEXTURE_FACTORY

// The row of name's extension, or null.
const ExtensionRow* RowFor(const char* name) {
    if (!name) return nullptr;
    const char* dot = FileExtension::DotIn(name);
    if (!dot) return nullptr;
    const char* extension = dot + 1;
    // The first matching extension ends the search even if its file test later refuses the file,
    // so a second row for the same extension would not be reached. The comparison is exact: "tif"
    // matches, "TIF" does not.
    for (const ExtensionRow& row : Extensions)
        if (!std::strcmp(extension, row.extension)) return &row;
    return nullptr;
}

}  // namespace

// The names come from the store and go back to it, which counts them.
TextureMap::TextureMap()
    : serialId(TextureSerialCounter++), textureName(TextureStore::Instance().NewName(serialId)) {}

TextureMap::~TextureMap() {
    FreeTexels();
    TextureStore::Instance().DeleteName(serialId, textureName);
}

// The serial id stays while the name changes, so whoever knows the texture by id still finds it.
// The new name has no levels yet, hence built falls to 0 and the texels must be uploaded again.
void TextureMap::RenewTextureName() {
    TextureStore::Instance().DeleteName(serialId, textureName);
    textureName = TextureStore::Instance().NewName(serialId);
    built = 0;
}

GLuint TextureMap::NameForBinding() {
    TextureStore::Instance().NameIfNone(serialId, textureName);
    return textureName;
}

void TextureMap::PushTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    // The mode is set even when nothing is pushed, because the caller goes on to load the texture
    // matrix.
    if (!textureMatrixPushed) glPushMatrix();
    textureMatrixPushed = true;
}

void TextureMap::RestoreTextureMatrix() {
    // After a plain Bind nothing was pushed, and a pop would take a matrix that belongs to someone
    // else.
    if (textureMatrixPushed) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        textureMatrixPushed = false;
    }
    glMatrixMode(GL_MODELVIEW);
}

// Both spans must be non-zero. With spanS 200 and ds 0.25, a vertex at x = 100 gets s = 100 / 200
// + 0.25 = 0.75.
void TextureMap::BindObjectLinear(double spanS, double spanT, double ds, double dt) {
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, NameForBinding());
    const GLdouble planeS[4] = {1.0 / spanS, 0, 0, 0}, planeT[4] = {0, 1.0 / spanT, 0, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGendv(GL_S, GL_OBJECT_PLANE, planeS);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGendv(GL_T, GL_OBJECT_PLANE, planeT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    PushTextureMatrix();
    // Starting from the identity keeps a repeated binding from adding its shift to the previous
    // one.
    glLoadIdentity();
    glTranslated(ds, dt, 0);
    glMatrixMode(GL_MODELVIEW);
}

void TextureMap::UnbindObjectLinear() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    RestoreTextureMatrix();
}

TextureMap* TextureMap::CreateForFile(const char* name) {
    const ExtensionRow* row = RowFor(name);
    return row ? row->make(name) : nullptr;
}

bool TextureMap::TakesFile(const char* name) { return ClassForFile(name) != nullptr; }

const char* TextureMap::ClassForFile(const char* name) {
    const ExtensionRow* row = RowFor(name);
    return row && row->takes(name) ? row->className : nullptr;
}

void TextureMap::SetTransparentBlendThreshold(float value) {
    TransparentBlendThreshold = value;
    WindowEventMediator().PostEvent(EventCode::SceneChanged(), 0, 0);
}

void TextureMap::DrawTexels(bool ownViewport) const {
    if (!texels) return;
    DrawPicture(texels.get(), imageWidth, 0, ownViewport);
}

// Replaces the projection and modelview matrices without saving them, so a caller that needs its
// own must set them again.
void TextureMap::DrawPicture(const uint8_t* pixels, int rowLength, int inset, bool ownViewport) const {
    if (ownViewport) glViewport(0, 0, imageWidth, imageHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, imageWidth, 0, imageHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
    // A picture 256 texels wide with an inset of 1 in rows of 258 starts at texel 258 + 1 = 259;
    // the skips make OpenGL read from there.
    const bool framed = rowLength != imageWidth || inset != 0;
    GLint alignment = 4;
    if (framed) {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, inset);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, inset);
    }
    glDrawPixels(imageWidth, imageHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (framed) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
}

void TextureMap::PrintSizes() const {
    std::printf("image dimensions: [%d, %d] texture dimensions: [%d, %d] ", imageHeight, imageWidth, textureHeight,
                textureWidth);
    // The text ends without a newline, so it could otherwise wait in the buffer.
    std::fflush(stdout);
}

int TextureMap::LoadFileOrDefault(const char* defaultFile, const char* message) {
    // Load drops the old content only once it has opened its file; destroying it here clears it
    // even when the opening fails.
    Destroy();
    if (!GetFileName()) SetFilePath(defaultFile);
    if (Load() == 0) return 0;
    std::fprintf(stderr, "%s\n", message);
    CreateDefault();
    return 1;
}
