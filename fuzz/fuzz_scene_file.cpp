// Fuzz target: scene files (".zeb"), read through a scene that records what
// it is asked to load instead of loading it.
#include "fuzz/FuzzFile.h"
#include "scene/SceneFile.h"

namespace {

// Runs the scene file loader against a target that loads nothing: its callbacks add to a counter
// or hand back the address of a plain int as an object or texture.
class RecordingScene : public SceneFileTarget {
public:
    void* LoadObject(const std::string& path, const char* name) override {
        calls += path.size() + (name ? 1 : 0);
        // The counter modulo 4 picks the handle, so handles differ between calls yet stay valid as
        // long as the scene lives.
        return &objects[calls % 4];
    }
    void* LoadTexture(const std::string& path) override {
        calls += path.size();
        // An empty path gives null, so the loader also meets a texture that failed to load.
        return path.empty() ? nullptr : &textures[calls % 4];
    }
    void RenameTexture(void*, const std::string& name) override { calls += name.size(); }
    void SetCurrentTexture(void*) override { ++calls; }
    void* FindTexture(const std::string& name) override { return name.empty() ? nullptr : &textures[0]; }
    void SetOwnTexture(void*, void*) override { ++calls; }
    void RunScript(const std::string& path) override { calls += path.size(); }
    void ScriptsRan() override { ++calls; }

private:
    size_t calls = 0;
    int objects[4] = {0, 0, 0, 0};
    int textures[4] = {0, 0, 0, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.zeb");
    RecordingScene scene;
    SceneFile::Load(path, scene);
    return 0;
}
