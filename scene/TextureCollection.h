// TextureCollection: many photographs placed where they were taken, from one
// image-list file (".img").  Each picture stands as a frame in front of a
// camera position (ROV), as an upright board beside a position (BILLBOARD),
// or lies level on four given corners (HOVER).  Pictures are drawn as
// coloured placeholders until a click (or "image activate") reads one; at
// most 50 are held at once, the oldest giving way.
//
// Each picture is a Texture, a Pickable of its own, kept with the others in
// the collection's TextureList.
#ifndef KV_SCENE_TEXTURECOLLECTION_H
#define KV_SCENE_TEXTURECOLLECTION_H

#include <GL/gl.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "scene/Object.h"

class TextureCollection;
class TextureList;
class Zb_Raster;

// Placement modes, also the type of each picture.
enum TexturePlacement { PlacementRov = 0, PlacementBillboard = 1, PlacementHover = 2, PlacementUnset = 3 };

// Display modes of a picture.
enum TextureDisplay { DisplayPlaceholder = 0, DisplayPicture = 1, DisplayOutline = 2, DisplayFailed = 3 };

// One picture of a collection.
class Texture : public Pickable {
public:
    // corners: q0, q1, q2, q3 (x, y, z each), relative to position for ROV
    // and BILLBOARD, in the collection's frame for HOVER.
    Texture(PosableStateBase* state, const double position[3], double heading, const std::string& path, int type,
            const float corners[12], TextureList* list);
    ~Texture() override;

    // A click: reads the picture when it is not held, then shows it (or its
    // outline when it was shown).  False when the file could not be read.
    bool Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) override;
    // The filled quad in the collection's frame, while it is visible.
    void DrawForPick(const DrawContext& context) override;

    bool IsLoaded() const { return loaded; }
    bool IsBuilt() const { return built; }
    bool NeedsLoad() const { return needsLoad; }
    // Reads the file; false (nothing held) when it cannot be read.
    bool Load();
    // Frees the pixels; back to the placeholder.
    void Unload();
    // Reads when needed and uploads the picture with its mipmaps.
    void Build();
    // Frees the OpenGL texture.
    void Unbuild();
    // Draws the quad as displayMode says, and the pyramid lines, unlit.
    void Draw();

    void SetState(PosableStateBase* s) { state = s; }
    int displayMode = DisplayPlaceholder;
    bool pyramid = true;

    const std::string& Path() const { return path; }
    const float* Position() const { return position; }
    const float* Corners() const { return corners; }
    double Heading() const { return heading; }
    int Type() const { return type; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    // Translate and turn to the frame of a ROV or BILLBOARD picture.
    void EnterFrame() const;
    // One GL_QUADS through q0, q2, q3, q1.
    void FilledQuad() const;

    bool needsLoad = true;
    bool built = false;
    bool loaded = false;
    std::string path;
    float position[3];
    TextureList* list;
    PosableStateBase* state;
    double heading;
    GLuint textureName = 0;
    float corners[12];
    std::unique_ptr<Zb_Raster> raster;
    int type;
    int width = 0;
    int height = 0;
};

// The pictures of a collection, and the ones whose pixels are held.
class TextureList {
public:
    // The most pictures held at once.
    static constexpr int MaxLoaded = 50;

    explicit TextureList(TextureCollection* collection) : collection(collection) {}
    ~TextureList();
    TextureList(const TextureList&) = delete;
    TextureList& operator=(const TextureList&) = delete;

    void Append(std::unique_ptr<Texture> texture);
    int Count() const { return static_cast<int>(all.size()); }
    // Texture at index, or null.
    Texture* At(int index) const;
    // Draws count textures from start (a negative count: to the end);
    // leaves texturing on and lighting off, for the pass to put back.
    void DrawAll(int start, int count);
    // Notes texture as held; past MaxLoaded the oldest returns to its
    // placeholder.
    void AddLoaded(Texture* texture);
    // Forgets a texture that no longer holds pixels.
    void RemoveLoaded(Texture* texture);
    int LoadedCount() const { return static_cast<int>(loaded.size()); }
    bool CollectionVisible() const;
    // Reads (when needed, or always with reload) and shows the picture at
    // index (below 0: the first); false when there is none or it cannot be
    // read.
    bool Activate(int index, bool reload);
    bool Deactivate(int index);
    bool SetPyramid(int index, bool on);
    void SetState(PosableStateBase* state);

private:
    std::vector<std::unique_ptr<Texture>> all;
    std::deque<Texture*> loaded;  // oldest first
    TextureCollection* collection;
};

class TextureCollection : public Object {
public:
    TextureCollection();
    ~TextureCollection() override;

    static Object* Create();
    // Reads a collection file on its own (the scene's loading, without the
    // scene): a new collection, or null when the file could not be read.
    static std::unique_ptr<TextureCollection> ReadFile(const char* path);

    const ObjectTypeRecord* GetTypeRecord() override;
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    void SetPosableState(PosableStateBase* newState) override;
    // The header, then one picture a data line; 0, or 1 on a bad header.
    int Load(FILE* stream) override;
    // The extent for framing: every picture's position and corners.
    bool GetExtent(double out[6]) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    void RestartDraw() override;
    int HandleKeyword(int index, char** fields) override;

    // Placed at its GeoRef plus the anchor, its first picture's position,
    // relative to which the pictures are kept.
    void SetGeoRefOrigin(const double origin[3]) override;

    TextureList* Textures() const { return textures.get(); }
    const double* Anchor() const { return anchor; }
    float FrameWidth() const { return frameWidth; }
    float FrameHeight() const { return frameHeight; }

    // The corners of an upright frame w wide and h high at distance d along
    // y (q0, q1, q2, q3).
    static void FrameQuad(float w, float h, float d, float out[12]);

private:
    // Reads one data line into a new picture; false when it was skipped.
    bool ReadDataLine(bool first);
    // Projects a longitude, latitude pair in place; false when it fails.
    bool Project(double& x, double& y);

    std::unique_ptr<TextureList> textures;
    int progressivePosition = 0;
    int placementMode = PlacementUnset;
    float frameDistance = 5.0f;
    float frameWidth = 2.0f;
    float frameHeight = 1.5f;
    // Where the pictures' coordinates are taken from, relative to the
    // GeoRef, in double precision (see ReadDataLine).
    double anchor[2] = {0, 0};
    bool done = false;
};

#endif
