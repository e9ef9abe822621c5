// Readers of the plain-text sounding formats: the "utmxyz" data file of a
// sounding stream, the "ascii" swath file of a swath stream, the sonar export
// of a Reson object ("pts") and the geographic coordinate file of an
// xyz_LatLong object ("asc").  Each reads from its own open file and stops at
// end of file or at text that does not parse, never waiting or repeating.
#ifndef KV_SOUNDINGS_SOUNDINGFILEREADERS_H
#define KV_SOUNDINGS_SOUNDINGFILEREADERS_H

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// "utmxyz": reads the next whitespace-separated triple; false at end of file
// or when the text does not parse as numbers (then *broken, when given, is
// set: anything but a clean end of the file).
bool ReadUtmXyzTriple(FILE* f, double out[3], bool* broken = nullptr);

// One block of an "ascii" swath file.
struct SwathBlock {
    double easting = 0, northing = 0;
    float roll = 0, pitch = 0, heading = 0, heave = 0;
    std::vector<std::array<double, 3>> soundings;  // x, y and z
};

// Swath blocks announce their sounding count; more than this is refused.
constexpr int MaxSwathSoundings = 1 << 20;

// Reads one swath block; false at end of file or on a block that does not
// parse (also a negative or over-large sounding count, or fewer soundings
// than it announces); then *broken, when given, tells the second kind.
bool ReadSwathBlock(FILE* f, SwathBlock& block, bool* broken = nullptr);
// Reads only the first position line ("Pos: (easting northing) e n").
bool ReadSwathPosition(FILE* f, double& easting, double& northing);

// The export of a Reson sonar: lines before "SOL E: e N: n" are skipped, then
// blocks of "x y z i" lines follow, each ended by a line without three numbers.
class ResonExportReader {
public:
    using Sink = std::function<void(float x, float y, float z)>;
    ResonExportReader() = default;
    ~ResonExportReader();
    ResonExportReader(const ResonExportReader&) = delete;
    ResonExportReader& operator=(const ResonExportReader&) = delete;

    // Opens the export; false when it cannot be opened.
    bool Open(const std::string& path);
    bool IsOpen() const { return file != nullptr; }
    // Reads lines up to the origin line; false when the file ends first
    // (the export is then exhausted), and false too for an origin that is
    // not finite (nan or inf): placing soundings relative to it would move
    // them all, so the export is then exhausted and BadOrigin answers true.
    bool FindOrigin(float& easting, float& northing);
    bool BadOrigin() const { return badOrigin; }
    // Reads the next block, handing every sounding to sink.  Answers false
    // once the export is exhausted (the block read, if any, was its last).
    bool ReadBlock(const Sink& sink);
    bool Done() const { return done; }

private:
    bool NextLine(char (&buf)[1000]);
    FILE* file = nullptr;
    bool done = false;
    bool badOrigin = false;
};

// The coordinate file of an xyz_LatLong object: lines of degrees and depth.
// The file is opened again for every pass and read from where the last pass
// stopped, so nothing stays open between drawing passes.
class LatLongReader {
public:
    using Sink = std::function<void(float first, float second, float third)>;
    // Reads the first line's three numbers into first (zeros for those
    // missing) and remembers where the next line starts.  False when the
    // file cannot be opened.  A first line whose two coordinates are not
    // both finite would be the origin of every sounding: the reader is then
    // done at once and BadOrigin answers true.
    bool Open(const std::string& path, float first[3]);
    bool BadOrigin() const { return badOrigin; }
    // Whether the file's first lines (up to CheckedLines of them, blank
    // lines skipped) each start with three numbers, as a file of latitude,
    // longitude and depth does.  When not, *why (if given) says which line
    // is not, or that the file cannot be opened or holds no line.
    static bool HoldsSoundings(const std::string& path, std::string* why = nullptr);
    static const int CheckedLines = 5;
    // Takes up to maxLines further lines; each line of three numbers goes to
    // sink, and a line without them ends the pass (the next pass starts after
    // it).  At end of file the reader is done.  Answers the lines taken.
    int ReadPass(int maxLines, const Sink& sink);
    bool Done() const { return done; }

private:
    std::string path;
    long offset = 0;
    bool done = true;
    bool badOrigin = false;
};

#endif
