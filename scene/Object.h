// Object: the abstract base of every scene object.  It owns the posable
// state that places it, can be picked, reads and writes its keyword file and
// answers text commands.  It keeps what every object has: an id, visibility
// and wireframe switches, a georeference, local bounds, a projection, a
// texture, and the deletion and modification marks the scene uses.
#ifndef KV_SCENE_OBJECT_H
#define KV_SCENE_OBJECT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "core/Persistence.h"
#include "core/Pickable.h"
#include "scene/ObjectTypeRegistry.h"
#include "pose/PosableStateUser.h"

class ProjectionSpec;
class TextureMap;
class DrawContext;
struct Extent;
struct InteractionEvent;

class Object : public PosableStateUser, public Pickable, public Persistence {
public:
    // Registers the pickable part under pickMask and takes the next id;
    // with makeDefaultState the object owns a TranslatableState.
    Object(bool makeDefaultState, PickMask pickMask);
    ~Object() override;

    // Text commands: hide, show, info, reload, delete, wireframe [n].
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    // Posts PosableChanged: windows redraw at the next idle tick.
    void StateChanged(PosableStateBase* changed, PoseMask mask) override;

    // Places the object at geoRef - origin (current and home position).
    virtual void SetGeoRefOrigin(const double origin[3]);
    // Opens the file set by SetFilePath, reads it with Load and names the
    // object in the naming tree (also when reading failed).  0 or 1.
    virtual int Read();
    // Whether Load opens the named file itself (a name only GDAL knows,
    // such as NETCDF:"file.nc":variable), so that Read opens nothing.
    virtual bool OpensItsOwnFile() const { return false; }
    // The shared keyword loop; classes that read their own data call it
    // first.  0 or 1.
    virtual int Load(FILE* stream);
    // Writes the object's file; 1 in the base (the class cannot be saved).
    virtual int Write(FILE* stream);
    // The base file name's extension, else the type record's type name.
    virtual std::string GetExtension();
    virtual const ObjectTypeRecord* GetTypeRecord() = 0;
    // The fast pass; factor in [0.001, 1], larger means coarser.
    virtual void DrawInteractive(float factor, const DrawContext& context) = 0;
    // One refinement step; true when nothing is left to refine.
    virtual bool DrawProgressive(int eye, const DrawContext& context) = 0;
    virtual void Fuse(Object* other);
    // Stores the value in VerticalScale.
    virtual void SetVerticalScale(float value);
    // progress := 0.
    virtual void RestartDraw();
    // Fills the object-information panel.
    virtual void Explain(const uint32_t* hits, int hitCount);
    // Once per idle pass; nothing in the base.
    virtual void Update();
    // Posts the object's pop-up menu and selects the object.
    virtual void PostMenu(InteractionEvent* event);
    virtual void TextureChanged(TextureMap* texture);
    // A colour table made for this object alone, for when it is loaded with
    // no texture named and has none of its own (a grid whose heights lie far
    // outside the scene's tables); the caller owns it.  Null in the base.
    virtual TextureMap* MakeOwnColourTable();
    // NoSurface (-1e7): no surface here.
    float HeightAt(float x, float y, float z) override;
    bool HasSurface() const override { return true; }
    virtual void MarkForDeletion();
    // PROJECT (0), LOCAL_ORIGIN (1), REVERSED_XY (2): -1 header done, 0 next
    // line, 1 error.
    virtual int HandleKeyword(int index, char** fields);
    // Projects geographic points in place to metres relative to geoRef.
    virtual int ProjectData(int n, float* xyz, bool once);
    virtual int ProjectXY(int n, float* x, float* y, bool once);
    // Chooses a projection when none is set: the scene's, else the UTM zone
    // of the longitude.  0, or 1 when no zone fits the longitude.
    virtual int SelectProjection(float longitude);
    // The box the object takes up, for framing a view on it: local-bounds
    // order, relative to its position.  The base answers the local bounds;
    // classes whose bounds lie in another frame, or that keep none, answer
    // their drawn extent.  False when there is nothing to show.
    virtual bool GetExtent(double out[6]);

    // Pickable: single click explains and selects (posts ObjectSelected),
    // kind 32 locks the window's view to the object, kind 512 selects.
    bool Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) override;
    void DrawForPick(const DrawContext& context) override;
    // Takes the current model-view matrix into context as the scene's,
    // applies the object's pose, and takes the result as the object's own.
    void EnterOwnFrame(DrawContext& context);
    // Persistence: renames the object and its naming node ('.' becomes '_').
    int SetName(const char* name) override;

    int GetId() const { return id; }
    void Show() { visible = 1; }
    void Hide() { visible = 0; }
    bool IsVisible() const { return visible != 0; }
    int GetWireframe() const { return wireframe; }
    bool IsMarkedForDeletion() const { return deletionMark != 0; }
    bool IsModified() const { return modified != 0; }
    void SetModified(bool on) { modified = on ? 1 : 0; }
    bool IsPickDrawing() const { return pickDrawing; }
    int GetProgress() const { return progress; }
    ProjectionSpec* GetProjection() const { return projection; }
    void SetProjection(ProjectionSpec* spec);
    bool ProjectsData() const { return projectData; }

    // Copies old's id and deletes old (the scene's reload).
    void TakeIdFrom(Object* old);
    // Copies old's id only (a reload that deletes old later).
    void AdoptIdOf(const Object* old) {
        if (old) id = old->id;
    }
    void GetLocalBounds(double out[6]) const;
    void GetGeoRef(double out[3]) const;
    void SetGeoRef(const double in[3]);
    // Local bounds plus the current position (y, x, z pairs).
    void GetWorldBounds(double out[6]);
    // The current pose position (0 without a state) and scale (1 for 0).
    void GetPosePosition(double out[3]);
    double GetPoseScale();
    // GetExtent plus the current position; false as GetExtent.
    bool GetWorldExtent(double out[6]);
    // Moves a bounds array (local-bounds order) by the current position.
    void MoveBoundsToPosition(double bounds[6]);
    // SetFilePath(path), then Save with no directory.
    int SaveAs(const char* path);
    // Writes the object to its file, or to a new name in dir; 0 or 1.
    int Save(const char* dir);
    // The new file name that Save would choose in dir ("" when every
    // counter value is taken).
    std::string NewSaveName(const char* dir);

    void SetSceneTextureSlot(TextureMap** slot);
    void SetOwnTexture(TextureMap* texture);
    void ApplyTexture();
    TextureMap* GetTexture() const;
    TextureMap* GetOwnTexture() const { return ownTexture; }
    // Binds the chosen texture: plain (explicit coordinates) or generated
    // from the object's frame.  A picture (image or movie) draped so lies
    // over the colour table the object has without it, on a second texture
    // unit: outside the picture, and through its lowered alpha, the object
    // keeps the table's colours.
    void BindTexture(bool plain);
    void UnbindTexture();
    // The colour table under a draped picture: the scene's current texture
    // when that is one, else the first one loaded from a file, else the
    // built-in one; null when the chosen texture is no picture, or there is
    // no table.
    TextureMap* ColourTableUnderPicture() const;
    // The chosen colour table's colour for value; opaque white otherwise.
    void ColourOfValue(float value, uint8_t rgba[4]);

    // The selected object's Tell with one word; clears the selection.
    static int TellSelected(const char* word, Tcl_Interp* interp);
    static Object* SelectedObject;
    static int NextObjectId;
    // The keyword table every object class begins its own with.
    static const char* const BaseKeywords[];
    // Registers a record (kept for the run); see ObjectTypeRegistry.
    static const ObjectTypeRecord* RegisterType(const char* className, const char* typeName,
                                                ObjectFactory factory, const char* menuSpec);

protected:
    // Names the object in the naming tree after its file name, each '.'
    // turned into '_', as Read does; for readers that replace Read.
    void NameAfterFile();
    // Places the object at point - origin (current and home position), the
    // difference taken in double precision.
    void PlaceAt(const double point[3], const double origin[3]);
    // Every window redraws at its next idle tick: asked by each sub-command
    // that changes what an object draws, which nothing else would redraw.
    static void RequestRedraw();
    // A sub-command's own answer, with the redraw asked for when it is
    // TCL_OK; -1 (the word is not the class's own) goes on to Object::Tell.
    int TellAndRedraw(int answer, int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    // The class name of the type record ("" without one).
    const char* ClassNameOfRecord();
    // The first lines of this object's entry in the information panel:
    // "Type:" with the given type word, then, unless typeOnly, "Name:" and
    // "File:" (the full path, or "<none>"); each line ends in a newline.
    std::string ExplainHeader(const char* type, bool typeOnly = false);
    // The Explain text's "GeoRef:" line (the numbers scripts read, the
    // scene's internal frame) and, where the zone's own northing differs
    // from the internal one (a southern point in a UTM frame), a "Place:"
    // line for people, in the position readout's words.
    std::string ExplainGeoRef() const;
    // The own texture's name for Explain, or "<default>".
    std::string ExplainTextureName() const;
    // Looks a projection name up below PROJECTION, then from the root.
    static ProjectionSpec* FindProjection(const char* name);
    // Three numbers from field i into geoRef; false (with a message) when one
    // is not finite.
    bool ReadOriginPoint(int& i, const char* keyword);
    // For classes whose data follows the header: 1 after the message that
    // the file, cut in its header, holds no object; else 0.
    int RefuseCutHeader();
    // Keeps spec as the object's projection and the scene's when the scene
    // has none; warns on the error stream when the scene uses another.
    void AdoptProjection(ProjectionSpec* spec);
    // The getat command (words after it in argv[1], argv[2]): HeightAt of
    // the point formatted "%f", or its usage and TCL_ERROR.
    int AnswerGetAt(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    // GetExtent for classes that keep what they took in scene coordinates,
    // outside their own transform (streamed soundings, swaths): the box of
    // it relative to the current position, so that GetWorldExtent answers
    // it where it lies; false while nothing has arrived.
    bool SceneBoxAsExtent(const Extent& box, double out[6]);
    // GetExtent for classes that draw a body of their own round their
    // origin (vehicles, markers): the box lo .. hi (x, y, z, in the body's
    // units) turned and scaled as the current pose draws it.
    bool BodyExtent(const double lo[3], const double hi[3], double out[6]);

    bool reversedXY = false;
    // The last Load met the end of the file before the header's end.
    bool endedInHeader = false;
    ProjectionSpec* projection = nullptr;
    bool projectData = false;
    bool centerGiven = false;
    unsigned char wireframe = 0;
    int visible = 1;
    int id;
    double localBounds[6] = {0, 0, 0, 0, 0, 0};
    double geoRef[3] = {0, 0, 0};
    int progress = 0;
    TextureMap** sceneTextureSlot = nullptr;
    TextureMap* ownTexture = nullptr;
    // The colour table bound under a draped picture, until UnbindTexture.
    TextureMap* boundTable = nullptr;
    int deletionMark = 0;
    int modified = 0;
    bool pickDrawing = false;
    // The GeoRef was taken from the first projected data point.
    bool geoRefFromData = false;
};

// Reads the file at path into a fresh object of class T, with no scene or
// window, and drops it.  Answers Load's 0 or 1 (1 also when the file cannot
// be opened).  The fuzz targets drive the object readers through it.
template <class T>
int ReadFreshObject(const char* path) {
    std::unique_ptr<T> object(new (std::nothrow) T());
    if (!object || object->OpenForLoad(path) != 0) return 1;
    const int r = object->Load(object->GetInput());
    object->CloseInput();
    return r;
}

#endif
