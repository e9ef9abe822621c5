// SceneLoader: how files and made objects come into the scene.  It opens a
// file by what FileReader says reads it (an object, a texture or a scene
// file), refuses with the reason the user is shown when nothing can, adds
// objects made by type or by a caller, reloads objects from their files
// and fuses overlapping GUTM grids.  The scene that owns it keeps the
// lists, the origin rule and the retired objects; the loader only feeds
// them.
#ifndef KV_SCENE_SCENELOADER_H
#define KV_SCENE_SCENELOADER_H

#include <tcl.h>

class Object;
class Scene3D;
class TextureMap;

class SceneLoader {
public:
    explicit SceneLoader(Scene3D& scene) : scene(scene) {}

    // The object read from file, added to the scene (null when refused, and
    // for a texture or a scene file, which load as such).  ownColours: an
    // object that makes a colour table of its own gets it.
    Object* LoadObject(const char* file, Tcl_Interp* interp, const char* name, bool ownColours);
    // An object without an own texture that makes a colour table of its own
    // gets it, listed as "<object name>_heights" (made unique).
    void GiveOwnColourTable(Object* object, Tcl_Interp* interp);
    // A new object of a class name or ".type", added at the GeoRef (x, y,
    // z); null when no such type is registered.
    Object* NewObject(const char* type, Tcl_Interp* interp, const char* name, double x, double y, double z);
    // Names object when name is given, places it at the GeoRef (x, y, z)
    // and adds it to the scene.  Answers object.
    Object* AddMadeObject(Object* object, Tcl_Interp* interp, const char* name, double x, double y, double z);
    // The texture read from file and added to the scene's list, or null
    // (refused, with the reason in the window).
    TextureMap* LoadTexture(const char* file, Tcl_Interp* interp);
    // Reads a scene file into the scene (LoadSceneFile).
    void LoadScene(const char* file, Tcl_Interp* interp);
    // Reads only (or every object, when null) again from its file in place
    // of the old one, which retires; 1 when only is not in the scene.
    int ReloadObject(Object* only);
    // Fuses each pair of overlapping GUTM grids (only those with only,
    // when given).
    void FuseGutms(Object* only);

    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

private:
    Scene3D& scene;
};

#endif
