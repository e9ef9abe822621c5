// TextureMap: a texture of the scene, one OpenGL texture object with the file
// that describes it and the texels that fill it.  Colour tables, image,
// movie, lattice and grid textures derive from it; CreateForFile picks the
// class by the file's extension from the list of texture kinds.  Serial ids number the textures of a run
// from 0 (the scene's default colour table) and are the ids the scene and the
// colour-table editor use.
#ifndef KV_TEXTURES_TEXTUREMAP_H
#define KV_TEXTURES_TEXTUREMAP_H

#include <GL/gl.h>
#include <cstdint>
#include <memory>
#include <string>
#include "helpers/OwnedBytes.h"
#include "core/Persistence.h"

enum TextureKind {
    TEXTURE_CLUT = 0,
    TEXTURE_GRID = 1,
    TEXTURE_IMAGE = 2,
    TEXTURE_LATTICE = 3,
    TEXTURE_MOVIE = 4
};

// The serial id the next texture gets (0 at start).
extern int32_t TextureSerialCounter;
// Lattice and grid textures with a transparent background draw only texels
// whose alpha is greater than this (0.0 at start).
extern float TransparentBlendThreshold;

// The scene's frame as a picture placed by its own georeference sees it,
// in plain values: target, a PROJ definition ("" while the scene has no
// frame); utmZone, the frame's UTM zone (negative for a southern spec), 0
// for a frame of another projection.
struct DrapeFrame {
    std::string target;
    int utmZone = 0;
};

class TextureMap : public Persistence {
public:
    // Takes the next serial id and a new OpenGL texture name.
    TextureMap();
    // Frees the texels and deletes the texture name.
    ~TextureMap() override;

    // Reads the file of the Persistence part; 0 on success.  A load that got
    // past opening its file has destroyed the old content.
    virtual int Load() = 0;
    // Destroy, the class's default file name when there is none, Load, and the
    // built-in content when that fails.  The texture is usable afterwards;
    // answers 0 when the file loaded and 1 when the default was created.
    virtual int LoadOrCreateDefault() = 0;
    // Writes the description file; 0 on success (1 for classes that cannot).
    virtual int Save(const char* path) = 0;
    // Makes the texture current for geometry with explicit coordinates; does
    // not touch the texture matrix.
    virtual void Bind() = 0;
    // Makes the texture current with object-linear coordinate generation for
    // geometry drawn in an object's local frame; pushes the texture matrix.
    virtual void BindWithTexGen(const double geoRef[3], const float position[3]) = 0;
    // Undoes Bind or BindWithTexGen (popping the texture matrix only after
    // the latter) and returns to the modelview matrix mode.
    virtual void Unbind() = 0;
    // Uploads the texels; built := 1.
    virtual void Build() = 0;
    // Frees texels and own data, renews the texture name, built := 0.
    virtual void Destroy() = 0;
    // Fills the texture with the class's built-in content.
    virtual void CreateDefault() = 0;
    // Describes the texture on standard output.
    virtual void Print() = 0;
    // Draws the texel buffer from the window's lower-left corner.
    virtual void Display() = 0;
    // Called once per idle pass; non-zero when the texels changed.
    virtual int UpdateFrame() { return 0; }
    // Movie control; no-ops but for movies.
    virtual bool IsPlaying() { return false; }
    virtual void Play() {}
    virtual void Stop() {}
    virtual void Pause() {}
    virtual void SetLoop(bool loop) { (void)loop; }
    // Why a movie no longer plays when that is no word of the user's (its
    // decoder stopped on the file), for the status line; "" otherwise.
    virtual std::string StoppedBecause() const { return ""; }
    // Whether the user gave up the read of the texture's file (Escape while
    // its picture was still coming): the scene takes such a texture out,
    // as a load given up leaves nothing.
    virtual bool GivenUp() const { return false; }
    // The coordinates s and t at which picture parameters s and t (0 .. 1,
    // from one edge of the picture to the other) lie.
    // The frame a georeferenced picture is placed into by the next Load; the
    // other kinds ignore it.
    virtual void SetDrapeFrame(const DrapeFrame& frame) { (void)frame; }
    // After Load: the (northern) UTM zone the picture brought as the
    // scene's frame when it was given none, else 0; and the coordinate
    // system it was reprojected from ("" when it was not).
    virtual int BroughtZone() const { return 0; }
    virtual std::string ReprojectedFrom() const { return ""; }

    virtual double TexCoordS(float s) { return s * scaleS; }
    virtual double TexCoordT(float t) { return t * scaleT; }

    // A new, empty texture of the class the name's extension selects in
    // textures/TextureKindList.h (exact comparison of the text after the
    // last '.'), or null: no extension, an unknown one, a file its row's
    // file test refuses (a ".tif" of heights), or no memory.
    static TextureMap* CreateForFile(const char* name);
    // Whether CreateForFile would make a texture for name (but for want of
    // memory), without making one.
    static bool TakesFile(const char* name);
    // The name of the class CreateForFile would make for name ("ImageMap"),
    // or null when it would make none.
    static const char* ClassForFile(const char* name);
    // Stores the threshold and makes every window redraw (SceneChanged).
    static void SetTransparentBlendThreshold(float value);

    TextureKind GetKind() const { return static_cast<TextureKind>(kind); }
    int GetSerialId() const { return serialId; }
    GLuint GetTextureName() const { return textureName; }
    bool IsBuilt() const { return built != 0; }
    int GetTextureWidth() const { return textureWidth; }
    int GetTextureHeight() const { return textureHeight; }
    int GetImageWidth() const { return imageWidth; }
    int GetImageHeight() const { return imageHeight; }
    float GetWorldWidth() const { return worldWidth; }
    float GetWorldHeight() const { return worldHeight; }
    float GetScaleS() const { return scaleS; }
    float GetScaleT() const { return scaleT; }
    // The texel buffer (RGBA, rows bottom first) or null.
    const uint8_t* GetTexels() const { return texels.get(); }

protected:
    // Frees the texel buffer.
    void FreeTexels() { texels.reset(); }
    // Deletes the texture name and generates a new one; built := 0.
    void RenewTextureName();
    // The texture name to bind.  A texture made where no context was
    // current (the scene's built-in colour table, made at start-up) has
    // none, and would draw into the context's default texture, which other
    // contexts do not share and every such texture overwrites: it takes one
    // from the store here once a context is current.
    GLuint NameForBinding();
    // Enters the texture matrix mode and pushes the matrix, unless a binding
    // not yet undone pushed it already (so the stack depth stays balanced).
    void PushTextureMatrix();
    // Pops the texture matrix when a binding pushed it; returns to the
    // modelview mode.
    void RestoreTextureMatrix();
    // Binds the texture as a decal draped by object x and y: s = x / spanS,
    // t = y / spanT (a negative span runs t downward), then shifted by
    // (ds, dt) through the texture matrix, which is pushed once.
    void BindObjectLinear(double spanS, double spanT, double ds, double dt);
    // Undoes BindObjectLinear.
    void UnbindObjectLinear();
    // LoadOrCreateDefault for every kind: reads the texture's file (the
    // kind's defaultFile when it has none); when that fails, says message on
    // the error stream and fills the texture with its built-in content.
    // 0 when the file was read, else 1.
    int LoadFileOrDefault(const char* defaultFile, const char* message);
    // Draws the imageWidth x imageHeight texels from the window's lower-left
    // corner, in a viewport of that size when ownViewport; nothing without
    // texels.
    void DrawTexels(bool ownViewport) const;
    // The same for the imageWidth x imageHeight picture inset texels in
    // from the corner of pixels, whose rows are rowLength texels long.
    void DrawPicture(const uint8_t* pixels, int rowLength, int inset, bool ownViewport) const;
    // Prints the image and texture sizes on standard output.
    void PrintSizes() const;

    int32_t kind = 0;
    int32_t built = 0;
    int32_t serialId;
    GLuint textureName = 0;
    OwnedBytes texels;  // from new[], or a decoder's shared memory adopted
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    float worldWidth = 0;
    float worldHeight = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    float scaleS = 1.0f;
    float scaleT = 1.0f;

private:
    bool textureMatrixPushed = false;
};

#endif
