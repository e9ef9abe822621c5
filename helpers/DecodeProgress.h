// DecodeProgress: how far a decoder is with a long read, told on its error
// stream as short lines among its diagnostics ("kv-decode progress 1
// warping 40"), and read back by the viewer while it waits.  The lines come
// from a process a hostile file may have subverted: the reader takes only
// whole lines of the exact form, of bounded length, with a known stage and
// a percentage from 0 to 100; anything else is an ordinary diagnostic.
#ifndef KV_HELPERS_DECODEPROGRESS_H
#define KV_HELPERS_DECODEPROGRESS_H

#include <cstddef>
#include <string>

class DecodeProgress {
public:
    enum class Stage { None, Reading, Warping };

    // The line that tells stage at percent (0 to 100), with its line feed.
    static std::string Line(Stage stage, int percent);
    // Stage's word for the user: "Reading", "Warping"; "" for None.
    static const char* Verb(Stage stage);
    // text without the progress lines in it: what goes on the viewer's
    // error stream.
    static std::string WithoutLines(const std::string& text);

    // Reads the lines in diagnostics (the whole of a decoder's error stream
    // so far) that came since the last call; answers true when one of them
    // told a new stage or percentage.
    bool Feed(const std::string& diagnostics);
    Stage CurrentStage() const { return stage; }
    int Percent() const { return percent; }

    // The longest line taken as progress.
    static constexpr size_t MaxLine = 48;

private:
    // line (without its line feed) as progress: true with its stage and
    // percentage.
    static bool Parse(const std::string& line, Stage& stage, int& percent);

    size_t read = 0;  // diagnostics up to here were looked at (whole lines)
    Stage stage = Stage::None;
    int percent = 0;
};

#endif
