// Reading scene files line by line, and the lines of the scene listing.
#include "scene/SceneFile.h"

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

// Splits at single blanks, as the format does (paths and names hold none).
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= line.size()) {
        size_t blank = line.find(' ', start);
        std::string w = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (!w.empty()) words.push_back(w);
        if (blank == std::string::npos) break;
        start = blank + 1;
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
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::printf("Can't open scene: %s\n", path.c_str());
        std::fflush(stdout);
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
            if (texture && !name.empty()) loader.RenameTexture(texture, name);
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
        if (object) loader.SetOwnTexture(object, w.size() > 2 ? loader.FindTexture(w[2]) : nullptr);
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
        size_t start = line.find_first_not_of(" \t\n\r");
        if (start == std::string::npos) continue;
        size_t end = line.find_first_of(" \t\n\r", start);
        loader.RunScript(prefix + line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        ranScript = true;
    }
    std::fclose(f);
    if (ranScript) loader.ScriptsRan();
    return true;
}

std::string SceneFile::TextureLine(const SceneListingEntry& e) {
    return e.path + " " + e.name + (e.current ? "*" : "");
}

std::string SceneFile::ObjectLine(const SceneListingEntry& e) {
    return e.path + " " + e.name + " " + (e.texture.empty() ? "default" : e.texture);
}
