// SceneFile: reads and writes scene files (".zeb"): an optional leading list
// of object paths, "textures" lines (path, name, '*' for the current
// texture), "objects" lines (path, name, texture name), "end", then the
// Tcl scripts to run.  The scene is reached through SceneFileTarget so that
// the format does not depend on how the scene keeps its lists.
#ifndef KV_SCENE_SCENEFILE_H
#define KV_SCENE_SCENEFILE_H

#include <string>
#include <vector>

// What a scene file needs of the scene; handles are opaque.
class SceneFileTarget {
public:
    virtual ~SceneFileTarget() = default;
    // Loads an object file; null when nothing was loaded.  name may be null.
    virtual void* LoadObject(const std::string& path, const char* name) = 0;
    // Loads a texture file; null when nothing was loaded.
    virtual void* LoadTexture(const std::string& path) = 0;
    virtual void RenameTexture(void* texture, const std::string& name) = 0;
    virtual void SetCurrentTexture(void* texture) = 0;
    // The texture with this exact name, or null.
    virtual void* FindTexture(const std::string& name) = 0;
    // The object's own texture; null makes it follow the current texture.
    virtual void SetOwnTexture(void* object, void* texture) = 0;
    // An object line that names no texture: the object keeps what it was
    // given (it follows the current texture unless it made a table of its own).
    virtual void NoTextureNamed(void* object) { SetOwnTexture(object, nullptr); }
    // Runs one script of the file (path given as written, prefix joined).
    virtual void RunScript(const std::string& path) = 0;
    // Called once after scripts ran (the idle procedure is restarted).
    virtual void ScriptsRan() = 0;
};

// A line of the listing written for "buildscene".
struct SceneListingEntry {
    std::string path;     // relative to the scene file's directory
    std::string name;
    std::string texture;  // objects: own texture's name or "default"
    bool current = false; // textures: the scene's current texture
};

class SceneFile {
public:
    // The part of path up to and including its last '/', or else its last
    // '\\'; empty without either.
    static std::string DirectoryPrefix(const std::string& path);
    // Reads a scene file; messages go where the loader's users expect them.
    // Returns false when the file cannot be opened.
    static bool Load(const std::string& path, SceneFileTarget& loader);
    // A word as a scene file holds it: as it is when it is plain, else in
    // double quotes with \\, \" and \n escaped (a word with blanks, or one
    // that begins with a quote, brace or backslash), so that it reads back
    // whole while plain words stay as readers have always read them.
    static std::string QuoteWord(const std::string& word);
    // The line of the scripts section that runs the script at path.
    static std::string ScriptLine(const std::string& path);
    // The listing lines as the script's channel receives them.
    static std::string TextureLine(const SceneListingEntry& entry);
    static std::string ObjectLine(const SceneListingEntry& entry);
};

#endif
