// The script procedures the program calls by name (core/UpwardHooks.h): the
// interface script defines every one, since most callers do nothing, or
// raise only a background error, when it does not, and the list holds every
// procedure of the script that the code names, each under a layer that
// calls it.  Read from the sources as they are built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "core/UpwardHooks.h"

namespace {

struct Callback {
    std::string procedure, layer;
};

std::vector<Callback> Listed() {
    return {
#define KV_LISTED_CALLBACK(procedure, layer, purpose) {procedure, layer},
        KV_SCRIPT_CALLBACKS(KV_LISTED_CALLBACK)
#undef KV_LISTED_CALLBACK
    };
}

std::string SourceRoot() { return DataFile("../.."); }

// The procedures ui/visualizer.tcl defines.
std::set<std::string> ScriptProcedures() {
    std::ifstream in(SourceRoot() + "/ui/visualizer.tcl");
    const std::regex proc(R"(^\s*proc\s+([A-Za-z_][A-Za-z0-9_]*)\s)");
    std::set<std::string> names;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, proc)) names.insert(m[1]);
    return names;
}

// Every C++ source of each layer, by layer, as text.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> Sources() {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sources;
    for (const char* layer : {"core", "textures", "pose", "scene", "geodata", "soundings", "remote", "shell"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceRoot() + "/" + layer)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            if (entry.path().filename() == "UpwardHooks.h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            sources[layer].push_back({entry.path().string(), text.str()});
        }
    return sources;
}

// Whether text names procedure as the first word of a string (a command
// built as words or as a script) or as a scheduled idle call.
bool Calls(const std::string& text, const std::string& procedure) {
    for (const std::string& form : {"\"" + procedure + "\"", "\"" + procedure + " ", "idle " + procedure + "\""})
        if (text.find(form) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ScriptCallbacks, TheScriptDefinesEveryOne) {
    const std::set<std::string> defined = ScriptProcedures();
    ASSERT_GT(defined.size(), 20u) << "ui/visualizer.tcl not read";
    for (const Callback& c : Listed()) EXPECT_TRUE(defined.count(c.procedure)) << c.procedure;
}

TEST(ScriptCallbacks, EveryOneTheCodeCallsIsListedUnderACallingLayer) {
    const auto sources = Sources();
    ASSERT_FALSE(sources.empty());
    std::set<std::string> listed;
    for (const Callback& c : Listed()) {
        listed.insert(c.procedure);
        bool called = false;
        const auto layer = sources.find(c.layer);
        if (layer != sources.end())
            for (const auto& file : layer->second) called = called || Calls(file.second, c.procedure);
        EXPECT_TRUE(called) << c.procedure << " is listed as called from " << c.layer << "/";
    }
    // "clearScene" is also the kv command's own word, which the script's
    // procedure of that name calls.
    const std::set<std::string> otherWords = {"clearScene"};
    for (const std::string& procedure : ScriptProcedures()) {
        if (listed.count(procedure) || otherWords.count(procedure)) continue;
        for (const auto& layer : sources)
            for (const auto& file : layer.second)
                EXPECT_FALSE(Calls(file.second, procedure)) << file.first << " calls " << procedure << ", which "
                                                            << "KV_SCRIPT_CALLBACKS does not list";
    }
}
