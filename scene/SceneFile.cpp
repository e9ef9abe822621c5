// Reading scene files line by line, and the lines of the scene listing.
#include "scene/SceneFile.h"
#include "core/FileCheck.h"
#include "core/Messages.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads one line of at most 999 characters, keeping its line feed; false at
// the end of the file with nothing read.
bool ReadLine(FILE* f, std::string& line) {
    char buffer[1000];
    if (!std::fgets(buffer, sizeof buffer, f)) return false;
    line = buffer;
    return true;
}

// Removes a trailing line feed and then a trailing carriage return.
std::string Chomp(std::string s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

// Reads a word written by QuoteWord from line[start], a '"': backslash
// escapes \\, \" and \n up to the closing quote, which must end the word.
// Answers false for anything else, which then reads as a plain word.
bool QuotedWord(const std::string& line, size_t start, std::string& word, size_t& next) {
    std::string w;
    for (size_t i = start + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            c = line[++i];
            w += c == 'n' ? '\n' : c;
        } else if (c == '"') {
            if (i + 1 < line.size() && line[i + 1] != ' ') return false;
            word = w;
            next = i + 1;
            return true;
        } else {
            w += c;
        }
    }
    return false;
}

// Splits at blanks, as the format does; a word written quoted (a path or
// name with blanks, or one that begins with a quote, brace or backslash)
// comes back whole.  Lines of plain words read as they always have.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        std::string w;
        size_t next = 0;
        if (line[at] == '"' && QuotedWord(line, at, w, next)) {
            words.push_back(w);
            at = next;
            continue;
        }
        size_t blank = line.find(' ', at);
        if (blank == std::string::npos) blank = line.size();
        words.push_back(line.substr(at, blank - at));
        at = blank;
    }
    return words;
}

bool IsLine(const std::string& line, const char* keyword) {
    return Chomp(line) == keyword && !line.empty() && line.back() == '\n';
}

}  // namespace

std::string SceneFile::DirectoryPrefix(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SceneFile::Load(const std::string& path, SceneFileTarget& loader) {
    std::fprintf(stderr, "Loading scene...\n");
    std::string problem;
    FILE* f = FileCheck::OpenRegular(path, &problem);
    if (!f) {
        std::printf("Can't open scene: %s\n", path.c_str());
        std::fflush(stdout);
        Messages::Refuse(path, problem);
        return false;
    }
    const std::string prefix = DirectoryPrefix(path);
    std::fprintf(stderr, "%s\n", prefix.c_str());

    std::string line;
    bool haveLine = ReadLine(f, line);
    // Leading list: object paths until "textures" or "end".
    while (haveLine && !IsLine(line, "textures")) {
        if (IsLine(line, "end") || line.empty() || line.back() != '\n') {
            std::fclose(f);
            return true;
        }
        std::string entry = Chomp(line);
        // A path written quoted (it has blanks) is one quoted word.
        std::string quoted;
        size_t next = 0;
        if (!entry.empty() && entry[0] == '"' && QuotedWord(entry, 0, quoted, next) && next == entry.size())
            entry = quoted;
        void* object = loader.LoadObject(entry, nullptr);
        if (!object) object = loader.LoadObject(prefix + entry, nullptr);
        if (object) loader.SetOwnTexture(object, loader.FindTexture("default"));
        haveLine = ReadLine(f, line);
    }
    if (!haveLine) {
        std::fclose(f);
        return true;
    }

    // Textures until "objects".
    bool sawObjects = false;
    while (ReadLine(f, line)) {
        if (IsLine(line, "objects")) {
            sawObjects = true;
            break;
        }
        std::vector<std::string> w = Words(Chomp(line));
        if (w.empty()) continue;
        void* texture = loader.LoadTexture(prefix + w[0]);
        if (w.size() > 1) {
            std::string name = w[1];
            if (!name.empty() && name.back() == '*') {
                name.pop_back();
                loader.SetCurrentTexture(texture);
            }
            if (texture && !name.empty()) {
                // Both load, but an object line naming the name takes the
                // first: the user hears that the second one is not reached.
                void* before = loader.FindTexture(name);
                if (before && before != texture)
                    Messages::Warn(prefix + w[0], "a texture named \"" + name +
                                                      "\" is loaded already: object lines that name \"" + name +
                                                      "\" take the first one");
                loader.RenameTexture(texture, name);
            }
        }
    }
    if (!sawObjects) {
        std::fclose(f);
        return true;
    }

    // Objects until "end".
    bool sawEnd = false;
    while (ReadLine(f, line)) {
        if (Chomp(line) == "end") {
            sawEnd = true;
            break;
        }
        std::vector<std::string> w = Words(Chomp(line));
        if (w.empty()) continue;
        void* object = loader.LoadObject(prefix + w[0], w.size() > 1 ? w[1].c_str() : nullptr);
        if (object && w.size() > 2) loader.SetOwnTexture(object, loader.FindTexture(w[2]));
        if (object && w.size() <= 2) loader.NoTextureNamed(object);
    }
    if (!sawEnd) {
        std::fclose(f);
        return true;
    }

    // Scripts: every line longer than four characters names one by its first
    // word.  (Each script line is run; none is skipped.)
    bool ranScript = false;
    while (ReadLine(f, line)) {
        if (line.size() <= 4) continue;
        std::string text = Chomp(line);
        for (char& c : text)
            if (c == '\t') c = ' ';
        std::vector<std::string> w = Words(text);
        if (w.empty()) continue;
        loader.RunScript(prefix + w[0]);
        ranScript = true;
    }
    std::fclose(f);
    if (ranScript) loader.ScriptsRan();
    return true;
}

std::string SceneFile::QuoteWord(const std::string& word) {
    // An empty word stays empty: a line of blanks is skipped by readers.
    const bool plain = word.find_first_of(" \t\n\r") == std::string::npos &&
                       word[0] != '"' && word[0] != '{' && word[0] != '\\';
    if (plain) return word;
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + '"';
}

std::string SceneFile::TextureLine(const SceneListingEntry& e) {
    return QuoteWord(e.path) + " " + QuoteWord(e.name + (e.current ? "*" : ""));
}

std::string SceneFile::ObjectLine(const SceneListingEntry& e) {
    return QuoteWord(e.path) + " " + QuoteWord(e.name) + " " + QuoteWord(e.texture.empty() ? "default" : e.texture);
}

std::string SceneFile::ScriptLine(const std::string& path) { return QuoteWord(path); }
