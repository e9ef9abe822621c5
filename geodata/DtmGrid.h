// DtmGrid: a USGS Digital Elevation Model in the ASCII exchange format, read
// into a grid of scaled heights with per-node normals.  One row per profile
// (west to east), one column per elevation of a profile, the first elevation
// (the southern end) in the last column.  The scene object Dtm draws it.
//
// The type A record is taken by its fixed field positions; the type B
// records are read as the format lays them out (four six-character integers,
// 120 characters of coordinates, then the elevations), which also reads the
// common variants: CRLF or LF line ends, 1024-byte blocks with or without
// line breaks, records with trailing blanks trimmed, profiles of different
// lengths (placed by their starting y coordinate), values after a profile's
// last elevation in its last record (skipped: the next profile starts a new
// record), void elevations, and a type C record after the last profile.
// What the format does not allow is refused with a message naming the file.
#ifndef KV_GEODATA_DTMGRID_H
#define KV_GEODATA_DTMGRID_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DtmGrid {
public:
    // Counts beyond these are refused: they come from the file.
    static const int MaxProfiles = 100000;
    static const int MaxElevations = 100000;
    static const int64_t MaxNodes = int64_t(1) << 28;
    // USGS marks a missing elevation with this value (or lower).
    static const int VoidElevation = -32767;

    int profileCount = 0;          // P: rows
    int elevationsPerProfile = 0;  // M: columns
    float xResolution = 0, yResolution = 0, zResolution = 0;
    float gridCell = 0;
    float heightScale = 0;
    float maxElevation = 0, minElevation = 0;
    int patternCode = 0, unitsCode = 0;
    // Order of the object's local bounds: y max, y min, x max, x min, z max, z min.
    double localBounds[6] = {0, 0, 0, 0, 0, 0};
    double geoRef[3] = {0, 0, 0};

    std::vector<float> heights;    // P x M
    std::vector<int16_t> normals;  // 3 per node

    bool HasHeights() const { return !heights.empty(); }
    float Height(int r, int c) const { return heights[size_t(r) * elevationsPerProfile + c]; }
    const int16_t* Normal(int r, int c) const { return &normals[(size_t(r) * elevationsPerProfile + c) * 3]; }

    // Reads the whole DEM from the stream's current position, printing the
    // loader's progress lines, and computes the normals.  Answers 0, or 1
    // with the reason already on the error stream.
    int Read(FILE* in, const std::string& fileName);

    // Forward-difference normals, one drawing unit between nodes.
    void ComputeNormals();

    // Row step of the interactive pass: trunc(factor x P x 0.05), at least 1.
    static int InteractiveStep(float factor, int profiles);

    // One band of the progressive pass from progressRow: rows [start, end),
    // and whether it reaches the last row.
    struct Band { int start; int end; bool last; };
    static Band ProgressiveBand(int progressRow, int profiles);

private:
    // One type B record as read: where its elevations start in the shared
    // list, how many it holds, and the y coordinate of its first elevation.
    struct Profile {
        size_t first = 0;
        int count = 0;
        double y0 = 0;
        bool haveY0 = false;
    };
    struct Profiles {
        std::vector<Profile> list;
        std::vector<int32_t> values;
        bool sameLength = true;
    };

    // The steps of Read, each answering 0, or 1 after its message.
    // The type A record at the start of text: fills the header fields,
    // prints the loader's lines, and gives where the record ends and how
    // many profiles follow.
    int ReadTypeARecord(const std::string& text, const std::string& fileName, size_t& recordEnd, int& profiles);
    // The type B records from pos: every profile's header, coordinates and
    // elevations.  lineRecords tells whether records are lines or blocks.
    int ReadProfiles(const std::string& text, size_t pos, bool lineRecords, int profiles,
                     const std::string& fileName, Profiles& out);
    // Where each profile starts within its row (profiles of different
    // lengths are placed by their first y coordinate) and how many columns
    // the grid needs.
    int PlaceProfiles(const Profiles& in, const std::string& fileName, std::vector<int>& offset, int& columns);
    // The height scale, the extremes scaled by it, and the node arrays.
    int AllocateGrid(int profiles, int columns);
    // Each profile into its row, reversed, its voids and the ends of short
    // profiles taking the nearest elevation of the same profile.
    void FillRows(const Profiles& in, const std::vector<int>& offset);
};

#endif
