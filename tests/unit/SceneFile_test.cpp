// Scene files read through a loader that logs what the scene was asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "scene/SceneFile.h"
#include "TestFiles.h"

namespace {

// Checks how SceneFile::Load reads scene text and what SceneFile writes back as lines.
// LoggingLoader stands in for the real target: Load calls it for textures, objects and scripts,
// and it appends most calls to one log in call order, so a test compares the whole sequence at
// once. Texture handles point to stored path strings, which lets later calls log the file behind a
// handle. Tests name paths in missing before Load to make those loads fail.
class LoggingLoader : public SceneFileTarget {
public:
    // The attempt is logged before missing is consulted, so failed tries show up in the expected
    // lists too. A null name leaves off the " as " part, which tells unnamed entries from named
    // ones.
    void* LoadObject(const std::string& path, const char* name) override {
        log.push_back("object " + path + (name ? " as " + std::string(name) : ""));
        if (missing.count(path)) return nullptr;
        objects.push_back(path);
        return &objects.back() - &objects.front() + base;
    }
    // The handle is the address of a map value, which stays put while further textures are
    // inserted; a vector element could move. The value repeats the path because the other methods
    // cast the handle back to a string to log it.
    void* LoadTexture(const std::string& path) override {
        log.push_back("texture " + path);
        if (missing.count(path)) return nullptr;
        textures[path] = path;
        return &textures[path];
    }
    // Reads through t, so it needs a handle from a successful LoadTexture. A second texture given
    // the same name replaces the first in named.
    void RenameTexture(void* t, const std::string& name) override {
        log.push_back("rename " + *static_cast<std::string*>(t) + " " + name);
        named[name] = t;
    }
    void SetCurrentTexture(void* t) override {
        log.push_back("current " + (t ? *static_cast<std::string*>(t) : std::string("none")));
    }
    // Finds only names given through RenameTexture, and is not logged, so lookups leave no trace
    // in the expected lists.
    void* FindTexture(const std::string& name) override {
        auto it = named.find(name);
        return it == named.end() ? nullptr : it->second;
    }
    // A null texture is logged as "follow": the object has none of its own.
    void SetOwnTexture(void*, void* t) override {
        log.push_back("own " + (t ? *static_cast<std::string*>(t) : std::string("follow")));
    }
    void RunScript(const std::string& path) override { log.push_back("script " + path); }
    void ScriptsRan() override { log.push_back("scripts ran"); }

    std::vector<std::string> log;
    // Used as a set: count looks only at the key, so the stored number has no effect. Keys must
    // match the full string Load passes, directory included.
    std::map<std::string, int> missing;
    std::vector<std::string> objects;
    std::map<std::string, std::string> textures;
    std::map<std::string, void*> named;
    char base[1] = {0};
};

// The prefix keeps its closing separator, so it can be put straight before a file name, and a bare
// name gives an empty one. The last case pins the mixed form: with a slash present the cut comes
// after the slash, even though a backslash follows it.
TEST(SceneFileTest, DirectoryPrefix) {
    EXPECT_EQ(SceneFile::DirectoryPrefix("scenes/harbour.zeb"), "scenes/");
    EXPECT_EQ(SceneFile::DirectoryPrefix("harbour.zeb"), "");
    EXPECT_EQ(SceneFile::DirectoryPrefix("c:\\data\\harbour.zeb"), "c:\\data\\");
    EXPECT_EQ(SceneFile::DirectoryPrefix("/a/b\\c.zeb"), "/a/");
}

// The star makes a texture current before it is renamed, and a line with no name, as other.clut,
// gets no rename. The carriage return after "main" must be dropped or the lookup would miss. After
// "end", only the first word of a script line counts, "ab" yields no script, and "scripts ran"
// comes once, last.
TEST(SceneFileTest, SectionsInOrder) {
    std::string path = WriteFile(TempPath("full.zeb"),
                                 "textures\n"
                                 "ocean.clut main*\n"
                                 "other.clut\n"
                                 "objects\n"
                                 "grid.gutm seabed default\n"
                                 "s.sample probe main\r\n"
                                 "end\n"
                                 "first.tcl\n"
                                 "second.tcl extra words\n"
                                 "ab\n"
                                 "third.tcl\n");
    LoggingLoader l;
    ASSERT_TRUE(SceneFile::Load(path, l));
    std::string dir = SceneFile::DirectoryPrefix(path);
    std::vector<std::string> expected = {
        "texture " + dir + "ocean.clut",
        "current " + dir + "ocean.clut",
        "rename " + dir + "ocean.clut main",
        "texture " + dir + "other.clut",
        "object " + dir + "grid.gutm as seabed",
        "own follow",  // no texture is called "default"
        "object " + dir + "s.sample as probe",
        "own " + dir + "ocean.clut",
        "script " + dir + "first.tcl",
        "script " + dir + "second.tcl",
        "script " + dir + "third.tcl",
        "scripts ran",
    };
    EXPECT_EQ(l.log, expected);
}

// Lines before any section word are objects without names. Here "end" stops the reading
// altogether, so the textures section after it must leave nothing in the log.
TEST(SceneFileTest, LeadingListStopsAtEnd) {
    LoggingLoader l;
    l.missing["x.sample"] = 1;
    std::string path = WriteFile(TempPath("lead.zeb"), "x.sample\nend\ntextures\nt.clut a\n");
    ASSERT_TRUE(SceneFile::Load(path, l));
    std::string dir = SceneFile::DirectoryPrefix(path);
    // The path as given fails, the one beside the scene file loads.
    std::vector<std::string> expected = {"object x.sample", "object " + dir + "x.sample", "own follow"};
    EXPECT_EQ(l.log, expected);
}

TEST(SceneFileTest, UnfinishedSectionsLoadButRunNoScripts) {
    struct Case {
        const char* text;
        size_t loads;
    };
    const Case cases[] = {
        {"a.sample\nb.sample", 1},                        // a last line without line feed is not loaded
        {"textures\nt.clut t\n", 1},                      // no "objects": textures only
        {"textures\nobjects\na.sample a\nb.sample b\n", 2},  // no "end": no scripts
    };
    for (const Case& c : cases) {
        LoggingLoader l;
        ASSERT_TRUE(SceneFile::Load(WriteFile(TempPath("cut.zeb"), c.text), l));
        size_t loads = 0;
        // Searching for "script" anywhere in the entry also catches "scripts ran". The rfind calls
        // with position 0 match only at the start, so "own" entries are not counted: the third
        // case logs four entries but two loads.
        for (const std::string& s : l.log) {
            EXPECT_EQ(s.find("script"), std::string::npos) << c.text;
            if (s.rfind("object", 0) == 0 || s.rfind("texture", 0) == 0) ++loads;
        }
        EXPECT_EQ(loads, c.loads) << c.text;
    }
}

// A scene file that cannot be opened gives false and leaves the target untouched, while entries
// that fail inside a readable file still give true. A failed starred texture clears the current
// one and is not renamed; a failed object gets no own-texture call. With no script lines after
// "end", "scripts ran" is absent as well.
TEST(SceneFileTest, MissingFileAndFailedEntries) {
    LoggingLoader l;
    EXPECT_FALSE(SceneFile::Load(TempPath("no-such.zeb"), l));
    EXPECT_TRUE(l.log.empty());

    LoggingLoader m;
    std::string path = WriteFile(TempPath("fail.zeb"), "textures\nbad.clut main*\nobjects\nbad.gutm g main\nend\n");
    std::string dir = SceneFile::DirectoryPrefix(path);
    m.missing[dir + "bad.clut"] = 1;
    m.missing[dir + "bad.gutm"] = 1;
    ASSERT_TRUE(SceneFile::Load(path, m));
    std::vector<std::string> expected = {"texture " + dir + "bad.clut", "current none",
                                         "object " + dir + "bad.gutm as g"};
    EXPECT_EQ(m.log, expected);
}

// Texture lines that give one name: each loads, and each after the first
// is a warning naming its file and the name; other names say nothing.
TEST(SceneFileTest, ATextureNameGivenTwiceIsWarnedOf) {
    std::string path = WriteFile(TempPath("twice.zeb"),
                                 "textures\n"
                                 "a.clut ocean\n"
                                 "b.grid ocean*\n"
                                 "c.clut land\n"
                                 "d.lat ocean\n"
                                 "objects\n"
                                 "end\n");
    LoggingLoader l;
    // Opened before Load, so that Take below can hand back what Load reported.
    Messages::Scope scene(path);
    ASSERT_TRUE(SceneFile::Load(path, l));
    std::string dir = SceneFile::DirectoryPrefix(path);
    // The kind goes in front of the text, so a message with the right words but the wrong kind
    // fails too. Three lines say "ocean", which makes two warnings, for b.grid and d.lat.
    std::vector<std::string> said;
    for (const Messages::Message& m : scene.Take())
        said.push_back((m.kind == Messages::Kind::Warning ? "W " : "R ") + Messages::Line(m));
    const std::string twice = ": a texture named \"ocean\" is loaded already: object lines that name \"ocean\" take the first one";
    EXPECT_EQ(said, (std::vector<std::string>{"W " + dir + "b.grid" + twice, "W " + dir + "d.lat" + twice}));
    // A clash of names must not keep a file from loading; textures is keyed by path, so the shared
    // name does not hide one.
    for (const char* file : {"a.clut", "b.grid", "c.clut", "d.lat"})
        EXPECT_EQ(l.textures.count(dir + file), 1u) << file;
}

// The last field adds the star to a texture line. An object with an empty texture field is written
// with "default", the word that reads back as following the current texture.
TEST(SceneFileTest, ListingLines) {
    EXPECT_EQ(SceneFile::TextureLine({"tex/ocean.clut", "main", "", true}), "tex/ocean.clut main*");
    EXPECT_EQ(SceneFile::TextureLine({"a.clut", "a", "", false}), "a.clut a");
    EXPECT_EQ(SceneFile::ObjectLine({"grid.gutm", "seabed", "", false}), "grid.gutm seabed default");
    EXPECT_EQ(SceneFile::ObjectLine({"grid.gutm", "seabed", "main", false}), "grid.gutm seabed main");
}

// Lines the writer makes for awkward paths and names load back whole, and
// plain words are written as they always were.
TEST(SceneFileTest, QuotedWordsLoadBackWhole) {
    // A space, a tab or a leading quote or brace calls for quotes; brackets or a closing brace
    // inside a word do not. Within quotes, a quote or backslash gains a backslash, while a tab
    // stays as it is.
    const struct {
        const char* word;
        const char* written;
    } words[] = {
        {"plain.gutm", "plain.gutm"},
        {"c[d].gutm", "c[d].gutm"},
        {"x}y", "x}y"},
        {"my grid.gutm", "\"my grid.gutm\""},
        {"{a.gutm", "\"{a.gutm\""},
        {"\"b.gutm", "\"\\\"b.gutm\""},
        {"\\share\\x y", "\"\\\\share\\\\x y\""},
        {"tab\there", "\"tab\there\""},
    };
    std::string text = "textures\n" + SceneFile::TextureLine({"deep tex/a b.clut", "main clut", "", true}) +
                       "\nobjects\n";
    // Each word serves as both path and name, so one line tests quoting in two places. The texture
    // name has a space too, and the lookup succeeds only if it survives both the texture line and
    // the object line.
    for (const auto& w : words) {
        EXPECT_EQ(SceneFile::QuoteWord(w.word), w.written);
        text += SceneFile::ObjectLine({w.word, w.word, "main clut", false}) + "\n";
    }
    text += "end\n" + SceneFile::ScriptLine("set up.tcl") + "\n";
    LoggingLoader l;
    ASSERT_TRUE(SceneFile::Load(WriteFile(TempPath("quoted.zeb"), text), l));
    const std::string dir = SceneFile::DirectoryPrefix(TempPath("quoted.zeb"));
    std::vector<std::string> expected = {"texture " + dir + "deep tex/a b.clut", "current " + dir + "deep tex/a b.clut",
                                         "rename " + dir + "deep tex/a b.clut main clut"};
    for (const auto& w : words) {
        // Even the word that begins with a backslash is expected beside the scene file, not as a
        // path from the root.
        expected.push_back("object " + dir + w.word + " as " + w.word);
        expected.push_back("own " + dir + "deep tex/a b.clut");
    }
    expected.push_back("script " + dir + "set up.tcl");
    expected.push_back("scripts ran");
    EXPECT_EQ(l.log, expected);
}

// The second quote opens the next word, so the text between the two quotes must not be taken as
// one quoted word with a trailing space. The braces never close. In both lines the marks stay part
// of the path and the name.
TEST(SceneFileTest, OldLinesWithQuotesOrBracesReadAsPlainWords) {
    LoggingLoader l;
    ASSERT_TRUE(SceneFile::Load(WriteFile(TempPath("old.zeb"), "textures\nobjects\n\"b.gutm \"b_gutm default\n"
                                                      "{a.gutm {a_gutm default\nend\n"), l));
    const std::string dir = SceneFile::DirectoryPrefix(TempPath("old.zeb"));
    std::vector<std::string> expected = {"object " + dir + "\"b.gutm as \"b_gutm", "own follow",
                                         "object " + dir + "{a.gutm as {a_gutm", "own follow"};
    EXPECT_EQ(l.log, expected);
}

}  // namespace
