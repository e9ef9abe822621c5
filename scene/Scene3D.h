// Scene3D: the one scene.  It owns the loaded objects and the textures,
// fixes the scene origin and projection from the first object, loads files
// by extension, draws the objects in the interactive and the progressive
// pass, updates them once per idle pass, and on every frame tick has its
// FrameGovernor measure and pace the frame and removes the objects marked
// for deletion.  It tells the user-interface script of added and removed
// objects and textures.  Beside the lists it holds the small parts that
// the windows share: the linked Tcl variables (SceneLinkedVariables), the
// widgets' flag (WidgetsFlag) and the queue of following sub-windows
// (FollowWindowQueue).  The object list (SceneObjectList), the texture
// list (SceneTextureList), the type names (ObjectTypeNames), the pick
// information box (ObjectInfoText) and the passes over the objects with the
// high-resolution slot (SceneDrawPass) and the loading of files and made
// objects (SceneLoader) are parts of their own.
#ifndef KV_SCENE_SCENE3D_H
#define KV_SCENE_SCENE3D_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <tcl.h>

#include "core/Interactor.h"
#include "scene/FollowWindowQueue.h"
#include "scene/FrameGovernor.h"
#include "scene/ObjectTypeNames.h"
#include "scene/SceneDrawPass.h"
#include "scene/SceneObjectList.h"
#include "scene/SceneTextureList.h"
#include "scene/SceneLinkedVariables.h"
#include "scene/SceneLoader.h"
#include "scene/WidgetsFlag.h"

class Object;
class TextureMap;
class ProjectionSpec;
class DrawContext;
class TclHost;

// Read by the terrain grid's level of detail; linked as interactivityHint.
extern double InteractivityHint;

class Scene3D : public Interactor {
public:
    using Node = SceneObjectList::Node;

    Scene3D();
    ~Scene3D() override;

    // The one scene of the program (the last one built), or null.
    static Scene3D* Instance();

    // Lists and lookup.  Ids are object ids and texture serial ids.
    int AddObject(Object* object, Tcl_Interp* interp);
    void RemoveObjects(Object* keep, bool notify);
    void PurgeMarked(bool notify);
    bool IsEmpty() const { return objects.IsEmpty(); }
    int ObjectCount() const;
    Object* GetObject(int id);
    void ShowObject(int id);
    void HideObject(int id);
    int SaveObject(int id, const char* path);
    // False when no object has the id.
    bool ObjectExtension(int id, std::string& out);
    void ClearObjectTexture(int id);
    void SetObjectTexture(int objectId, int textureId);
    bool Rewind();
    Object* NextObject();
    Object* CurrentObject();

    // Appends a texture and tells the script ("addtexture {id - name}"); an
    // unnamed texture (the built-in colour table) is listed as
    // SceneTextureList::BuiltInTableRow.
    int AddTexture(TextureMap* texture, Tcl_Interp* interp);
    int RemoveTexture(int id);
    // Names path the file of a listed texture that was just written there
    // (a scene saved next refers to it) and tells the script the row the
    // texture now has, the one a scene reopened from that file lists
    // ("retitletexture {id - file name}"); 1 for a texture not listed.
    int RefileTexture(TextureMap* texture, const char* path);
    // Takes every texture that was loaded or made for an object out of the
    // scene (RemoveTexture); the built-in colour table, the one without a
    // name, stays and is current again.
    void RemoveLoadedTextures();
    // Takes the textures whose read the user gave up out of the scene
    // (RemoveTexture): on the frame tick after the draw that gave it up.
    void RemoveGivenUpTextures();
    TextureMap* GetTexture(int id);
    TextureMap* GetTextureAt(int index);
    TextureMap* FindTexture(const char* name);
    // The texture read from the file at path (the same file, by device and
    // inode, under any name), or null.
    TextureMap* TextureOfFile(const std::string& path);
    TextureMap* GetCurrentTexture() const { return textureList.Current(); }
    TextureMap** CurrentTextureSlot() { return textureList.CurrentSlot(); }
    void SetCurrentTexture(int id);
    void RefreshTextureUsers(TextureMap* texture);
    // Says in the window, naming the picture, when a picture placed in the
    // world drapes no object it is given to: its place overlaps none of
    // them (a wrong world file, or one of another coordinate system).
    // object null: every object it drapes.
    void SayIfDrapeLandsNowhere(TextureMap* texture, Object* object);
    int SaveTexture(const char* path, const char* idText);
    void CreateDefaultClut(Tcl_Interp* interp);
    // Whether a texture without a name (the built-in colour table, or a new
    // one) is in the scene: RemoveLoadedTextures keeps those.
    bool HasUnnamedTexture() const;

    // The registered class names / type names, one blank between them.
    const char* GetObjectTypes();
    const char* GetObjectExtensions();
    void ClearObjectInfo();
    void AppendObjectInfo(const char* text, bool newline);

    // Loading (SceneLoader).
    // ownColours: an object that makes a colour table of its own gets it
    // (GiveOwnColourTable); a scene file that may name a texture passes false.
    Object* LoadObject(const char* file, Tcl_Interp* interp, const char* name, bool ownColours = true);
    // An object without an own texture that makes a colour table of its own
    // gets it, listed as "<object name>_heights" (made unique).
    void GiveOwnColourTable(Object* object, Tcl_Interp* interp);
    Object* NewObject(const char* type, Tcl_Interp* interp, const char* name, double x, double y,
                      double z);
    // The second half of NewObject, for an object its caller has made (and
    // looked at) already: names it when name is given, places it at the
    // GeoRef (x, y, z) and adds it to the scene.  Answers object.
    Object* AddMadeObject(Object* object, Tcl_Interp* interp, const char* name, double x, double y, double z);
    TextureMap* LoadTexture(const char* file, Tcl_Interp* interp);
    // Reads a scene file into this scene (LoadSceneFile).
    void LoadScene(const char* file, Tcl_Interp* interp);
    int ReloadObject(Object* object);
    void FuseGutms(Object* only);
    void SetVerticalScale(float value);

    // Passes.
    void UpdateAll();
    // The interactive pass with the scene's interactivity factor, and one
    // progressive step (true when every object is refined), in context.
    void DrawObjects(const DrawContext& context);
    bool DrawObjectsProgressive(int eye, const DrawContext& context);
    // Object::RestartDraw from start (the first object when null).
    void RestartDraw(Node* start = nullptr);
    // The high-resolution slot, held by one window (named by its host).
    bool AcquireHighRes(TclHost* window);
    bool ReleaseHighRes(TclHost* window);

    int SetProjection(ProjectionSpec* spec, bool force);
    ProjectionSpec* GetProjection() const { return projection; }
    const std::string& ProjectionName() const { return projectionName; }
    const double* GetOrigin() const { return origin; }
    void GetBounds(double out[6]) const;
    // The box that the visible objects take up in scene coordinates (or only
    // the given object, visible or not), for framing a view; false when
    // there is nothing to frame.
    bool FramingBounds(Object* only, double out[6]);
    // The governor of the frame tick and of the interactivity factor.
    FrameGovernor& Governor() { return governor; }

    // Links highResMutexHolder, drewLowRes, interactivityHint and
    // currentProjection (through linker's LinkVar when given) and adds the
    // interactivity option to the script's menu (SceneLinkedVariables).
    void CreateTclVariables(Tcl_Interp* interp, TclHost* linker = nullptr);
    // Whether the windows show their widgets: one flag for the scene's
    // windows.
    WidgetsFlag& Widgets() { return widgets; }

    // The sub-windows that objects asked for, opened at the next idle pass.
    FollowWindowQueue& FollowWindows() { return followWindows; }

    // IdlePassBegin, FrameTick (the governor) and TextureChanged.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    Node* Head() const { return objects.Head(); }

    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

private:
    // The loader places the objects it adds and retires the ones a reload
    // replaces, by the scene's own rules below.
    friend class SceneLoader;

    // The frame tick: the governor measures the frame, marked objects go
    // when no progressive step ran, and the governor paces a frame that
    // drew objects interactively.
    void OnFrameTick(InteractionEvent* event);
    // The origin rule for an object just added: the first object of an empty
    // scene fixes the origin and bounds.
    void PlaceNewObject(Object* object, bool applyTexture);
    void UpdateProjectionName();
    // Old objects replaced by a reload, deleted at the next frame tick (their
    // Tell may still be on the stack).
    void DeleteRetired();

    SceneObjectList objects;
    // Retired textures are deleted at the start of a window's pass, where
    // the window's context (which shares the main window's textures) is
    // current, as at a frame tick it may not be.
    SceneTextureList textureList;
    ObjectTypeNames typeNames;
    int empty = 1;
    double origin[3] = {0, 0, 0};
    double bounds[6] = {0, 0, 0, 0, 0, 0};
    ProjectionSpec* projection = nullptr;
    std::string projectionName = "<unknown>";
    SceneLinkedVariables linked;
    WidgetsFlag widgets;
    FollowWindowQueue followWindows;
    std::vector<Object*> retired;
    FrameGovernor governor;
    SceneDrawPass pass{objects, textureList, governor};
    SceneLoader loader{*this};
};

#endif
