// Scene files read into, and listed from, the one scene.
#include "scene/SceneFileGlue.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/RecorderQuery.h"
#include "core/TclHost.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "scene/SceneFile.h"
#include "textures/TextureMap.h"

namespace {

class SceneTarget : public SceneFileTarget {
public:
    SceneTarget(Scene3D& s, Tcl_Interp* i) : scene(s), interp(i) {}
    // Hands on what a failed last entry said, once no retry can follow.
    ~SceneTarget() override { Messages::Pass(failedSaid); }
    void* LoadObject(const std::string& path, const char* name) override {
        Messages::Scope entry(path);
        // Whether the object gets a colour table of its own waits for the
        // line's texture word.
        void* object = scene.LoadObject(path.c_str(), interp, name, false);
        std::vector<Messages::Message> said = entry.Take();
        // An entry of the leading list is tried as given and then beside the
        // scene file: the first try's refusal is none when the second loads,
        // and when both fail the one that found a file says why.
        const bool retry = !failedTry.empty() && path.size() > failedTry.size() &&
                           path.compare(path.size() - failedTry.size(), failedTry.size(), failedTry) == 0;
        if (retry && !object && !FoundFile(said) && FoundFile(failedSaid)) said = failedSaid;
        if (!retry) Messages::Pass(failedSaid);
        failedSaid.clear();
        if (object || retry) {
            Messages::Pass(said);
            failedTry.clear();
        } else {
            failedTry = path;
            failedSaid = said;  // held until the next entry says whether it is retried
        }
        return object;
    }
    void* LoadTexture(const std::string& path) override { return scene.LoadTexture(path.c_str(), interp); }
    void RenameTexture(void* texture, const std::string& name) override {
        static_cast<TextureMap*>(texture)->SetName(name.c_str());
    }
    void SetCurrentTexture(void* texture) override {
        *scene.CurrentTextureSlot() = static_cast<TextureMap*>(texture);
    }
    void* FindTexture(const std::string& name) override { return scene.FindTexture(name.c_str()); }
    void SetOwnTexture(void* object, void* texture) override {
        static_cast<Object*>(object)->SetOwnTexture(static_cast<TextureMap*>(texture));
        scene.SayIfDrapeLandsNowhere(static_cast<TextureMap*>(texture), static_cast<Object*>(object));
    }
    void NoTextureNamed(void* object) override {
        static_cast<Object*>(object)->SetOwnTexture(nullptr);
        scene.GiveOwnColourTable(static_cast<Object*>(object), interp);
    }
    void RunScript(const std::string& path) override {
        // Built as lists: a path is one word whatever it holds.
        EvalTclWords({"set", "kvSourceFile", path});
        EvalTclWords({"source", path});
    }
    void ScriptsRan() override {
        if (!RecorderQuery::Active()) EvalTcl("after idle idleProc");
    }

private:
    Scene3D& scene;
    Tcl_Interp* interp;
    // Whether a load's refusals are about a file that exists.
    static bool FoundFile(const std::vector<Messages::Message>& said) {
        for (const Messages::Message& m : said)
            if (m.kind == Messages::Kind::Refusal && m.text == "No such file") return false;
        return !said.empty();
    }

    std::string failedTry;  // the object path whose load failed last, if the last
    std::vector<Messages::Message> failedSaid;  // what it said
};

// Scene files being read, innermost last: a file that lists itself, directly
// or through another, would otherwise be read until the stack runs out.
std::vector<std::string>& OpenSceneFiles() {
    static std::vector<std::string> open;
    return open;
}

}  // namespace

void LoadSceneFile(Scene3D& scene, const char* file, Tcl_Interp* interp) {
    std::string path = file ? file : "";
    char* resolved = realpath(path.c_str(), nullptr);
    std::string key = resolved ? resolved : path;
    std::free(resolved);
    std::vector<std::string>& open = OpenSceneFiles();
    if (std::find(open.begin(), open.end(), key) != open.end()) {
        std::fprintf(stderr, "Scene file includes itself: %s\n", path.c_str());
        Messages::Refuse(path, "Scene file includes itself: " + path);
        return;
    }
    open.push_back(key);
    SceneTarget target(scene, interp);
    if (!SceneFile::Load(path, target)) Messages::Refuse(path, "Can't open scene: " + path);
    open.pop_back();
}

namespace {

// "puts $outfile <line>", the line as one word.  Answers false when there
// is no channel or the write fails, so that the listing is known incomplete.
bool PutLine(const std::string& line) {
    const char* channel = Tcl_GetVar(TclHost::Interp, "outfile", TCL_GLOBAL_ONLY);
    if (!channel) {
        EvalTcl("puts $outfile {}");  // reports the missing channel through bgerror
        return false;
    }
    return EvalTclWords({"puts", channel, line}) == 0;
}

// Saves a named colour table that has no file as "<name>.clut" in dir and
// gives it that file; false for any other texture, and false with a note
// in listing when saving fails.
bool SaveBeside(TextureMap& t, const char* dir, SceneListing& listing) {
    const char* name = t.GetName();
    if (t.GetKind() != TEXTURE_CLUT || !name || !*name) return false;
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    const std::string path = std::string(dir && *dir ? dir : ".") + "/" + file + ".clut";
    if (t.Save(path.c_str()) != 0) {
        listing.notWritten.push_back(std::string(name) + ": " + t.SaveError());
        return false;
    }
    return t.SetFilePath(path.c_str()) == 0;
}

}  // namespace

bool WriteSceneTextures(Scene3D& scene, const char* dir, SceneListing& listing) {
    for (int i = 0;; ++i) {
        TextureMap* t = scene.GetTextureAt(i);
        if (!t) break;
        // A named colour table made without a file (one fitted to an
        // object's heights) is written beside the scene so that the line
        // loads it again; the default table, unnamed, is made anew.
        if (!t->GetFileName() && !SaveBeside(*t, dir, listing)) continue;
        SceneListingEntry e;
        e.path = t->GetRelativePath(dir);
        e.name = t->GetName() ? t->GetName() : "";
        e.current = t == scene.GetCurrentTexture();
        if (!PutLine(SceneFile::TextureLine(e))) return false;
        ++listing.textures;
    }
    return true;
}

bool WriteSceneObjects(Scene3D& scene, const char* dir, SceneListing& listing) {
    for (Scene3D::Node* n = scene.Head(); n; n = n->next) {
        Object* o = n->object;
        if (o->IsMarkedForDeletion()) continue;
        if ((!o->GetFileName() || o->IsModified()) && o->Save(dir) != 0) {
            const char* name = o->GetName();
            const ObjectTypeRecord* record = o->GetTypeRecord();
            const char* kind = record && record->className ? record->className : "object";
            listing.notWritten.push_back(std::string(name && *name ? name : kind) + ": " + o->SaveError());
            // Saved before, its line still loads the file as it was.
            if (!o->GetFileName()) continue;
        }
        SceneListingEntry e;
        e.path = o->GetRelativePath(dir);
        e.name = o->GetName() ? o->GetName() : "";
        TextureMap* own = o->GetOwnTexture();
        e.texture = own && own->GetName() ? own->GetName() : "default";
        if (!PutLine(SceneFile::ObjectLine(e))) return false;
        ++listing.objects;
    }
    return true;
}
