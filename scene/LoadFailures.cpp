// The log of failed loads and the watch that fills it.
#include "scene/LoadFailures.h"

#include "core/ConsoleCapture.h"

namespace {

// The lines of a console text joined by "; ", blank lines dropped.
std::string OneLine(const std::string& text) {
    std::string line, joined;
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : '\n';
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            size_t last = line.find_last_not_of(" \t");
            if (!joined.empty()) joined += "; ";
            joined += line.substr(first, last - first + 1);
        }
        line.clear();
    }
    return joined;
}

}  // namespace

void LoadFailures::Note(const std::string& file, const std::string& reason) {
    std::string text = OneLine(reason);
    failures.push_back({file, text.empty() ? "cannot be read" : text});
}

std::vector<LoadFailures::Failure> LoadFailures::Take(size_t mark) {
    if (mark > failures.size()) mark = failures.size();
    std::vector<Failure> taken(failures.begin() + static_cast<long>(mark), failures.end());
    failures.resize(mark);
    return taken;
}

LoadFailures::Watch::Watch(LoadFailures& l, const char* f)
    : log(l), file(f ? f : ""), capture(new ConsoleCapture()) {}

LoadFailures::Watch::~Watch() {
    ConsoleCapture::Caught caught = capture->End();
    if (succeeded) return;
    // Readers complain on the error stream and report progress on standard
    // output; a few complain on standard output only.
    std::string said = OneLine(caught.errors).empty() ? caught.output : caught.errors;
    if (!explanation.empty()) said += "\n" + explanation;
    log.Note(file, said);
}
