// A decoder's progress lines; see DecodeProgress.h.
#include "helpers/DecodeProgress.h"


namespace {

// Writes and recognises a decoder's progress lines within a text that also carries other messages.
// Line and Parse share the prefix and the stage words, so what one writes the other accepts. Feed
// reads a growing text on from where it stopped and keeps the latest stage and percentage, while
// WithoutLines uses Parse to remove those lines.
const char Prefix[] = "kv-decode progress 1 ";

// word stands in the line itself and must not hold a space, since Parse ends it at the first one.
struct StageWord {
    DecodeProgress::Stage stage;
    const char* word;
    const char* verb;
};
const StageWord Words[] = {{DecodeProgress::Stage::Reading, "reading", "Reading"},
                           {DecodeProgress::Stage::Warping, "warping", "Warping"}};

}  // namespace

std::string DecodeProgress::Line(Stage stage, int percent) {
    for (const StageWord& w : Words)
        if (w.stage == stage)
            return std::string(Prefix) + w.word + " " + std::to_string(percent < 0 ? 0 : percent > 100 ? 100 : percent) +
                   "\n";
    return "";
}

const char* DecodeProgress::Verb(Stage stage) {
    for (const StageWord& w : Words)
        if (w.stage == stage) return w.verb;
    return "";
}

bool DecodeProgress::Parse(const std::string& line, Stage& stage, int& percent) {
    // The array's size counts the closing zero, which is not part of the text.
    const size_t prefix = sizeof Prefix - 1;
    if (line.size() > MaxLine || line.compare(0, prefix, Prefix) != 0) return false;
    const size_t space = line.find(' ', prefix);
    if (space == std::string::npos) return false;
    const std::string word = line.substr(prefix, space - prefix), digits = line.substr(space + 1);
    // One to three digits, as the writer writes them: no sign, no blank.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    // At most three digits are left here, so stoi can neither throw nor overflow.
    const int value = std::stoi(digits);
    if (value > 100) return false;
    for (const StageWord& w : Words)
        if (word == w.word) {
            stage = w.stage;
            percent = value;
            return true;
        }
    return false;
}

bool DecodeProgress::Feed(const std::string& diagnostics) {
    // A stream that was taken or restarted begins again.
    if (read > diagnostics.size()) read = 0;
    bool changed = false;
    for (;;) {
        // A line still without its newline is left for a later call, when the rest has come.
        const size_t end = diagnostics.find('\n', read);
        if (end == std::string::npos) break;
        Stage s;
        int p = 0;
        if (Parse(diagnostics.substr(read, end - read), s, p) && (s != stage || p != percent)) {
            stage = s;
            percent = p;
            changed = true;
        }
        read = end + 1;
    }
    return changed;
}

std::string DecodeProgress::WithoutLines(const std::string& text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        Stage s;
        int p = 0;
        // An unfinished last line is kept even if it looks like progress; a removed line takes its
        // newline with it.
        if (end == std::string::npos || !Parse(text.substr(at, stop - at), s, p))
            kept.append(text, at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return kept;
}
