// DtmGrid: a USGS Digital Elevation Model in the ASCII exchange format, read
// into a grid of heights in metres with per-node normals.  Each profile runs
// south to north and is one column of the grid (west to east); row 0 is the
// southern end.  The nodes lie in the DEM's planimetric reference system,
// geographic (arc-seconds) or UTM (metres), at its x and y resolutions from
// its south-west node; the scene object Dtm places them in metres and draws
// the grid.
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
    // Nodes closer than this (metres) are refused.
    static constexpr float MinimumSpacing = 1e-3f;
    // USGS marks a missing elevation with this value (or lower).
    static const int VoidElevation = -32767;

    // Planimetric reference systems this reader places.
    enum ReferenceSystem { Geographic = 0, Utm = 1 };
    // Answer of HeightAtNode outside the grid.
    static constexpr float NoHeight = -1e7f;

    int profileCount = 0;          // P: columns, west to east
    int elevationsPerProfile = 0;  // M: rows, south to north
    float xResolution = 0, yResolution = 0, zResolution = 0;
    // Nominal metres between nodes in x (for the loader's lines).
    float gridCell = 0;
    // Metres per elevation unit of the file (the z resolution in feet or
    // metres).
    float heightScale = 0;
    float maxElevation = 0, minElevation = 0;
    int patternCode = 0, unitsCode = 0;
    int referenceSystem = Geographic;
    // The UTM zone, negative in the southern hemisphere.
    int zone = 0;
    // The south-west node in the file's planimetric units, and the size of
    // such a unit: metres for UTM, arc-seconds for geographic DEMs.
    double originX = 0, originY = 0;
    double planarUnit = 1;
    // Lowest and highest height of the grid, metres.
    float lowestHeight = 0, highestHeight = 0;

    std::vector<float> heights;    // M x P, row-major
    std::vector<int16_t> normals;  // 3 per node

    bool HasHeights() const { return !heights.empty(); }
    int Columns() const { return profileCount; }
    int Rows() const { return elevationsPerProfile; }
    size_t Index(int r, int c) const { return size_t(r) * size_t(profileCount) + size_t(c); }
    float Height(int r, int c) const { return heights[Index(r, c)]; }
    const int16_t* Normal(int r, int c) const { return &normals[Index(r, c) * 3]; }
    // Where node (row r, column c) lies, metres east and north of the
    // south-west node.
    float NodeX(int r, int c) const { return nodeX.empty() ? float(c) * stepX : nodeX[Index(r, c)]; }
    float NodeY(int r, int c) const { return nodeY.empty() ? float(r) * stepY : nodeY[Index(r, c)]; }
    // The node's position in the file's planimetric units.
    double FileX(int c) const { return originX + double(c) * xResolution; }
    double FileY(int r) const { return originY + double(r) * yResolution; }

    // Reads the whole DEM from the stream's current position, printing the
    // loader's progress lines.  Answers 0, or 1 with the reason already on
    // the error stream.  The nodes are placed afterwards (SetSpacing or
    // SetNodePositions).
    int Read(FILE* in, const std::string& fileName);

    // Places the nodes on a regular grid, dx and dy metres apart, and
    // computes the normals.
    void SetSpacing(float dx, float dy);
    // Places every node (Index order) and computes the normals.
    void SetNodePositions(std::vector<float> x, std::vector<float> y);
    // Metres between nodes in x and y of a regular grid (0 when every node
    // was placed on its own).
    float StepX() const { return stepX; }
    float StepY() const { return stepY; }

    // The height at fractional node position (column fx, row fy), on the
    // cell's two drawn triangles; NoHeight outside the grid.
    float HeightAtNode(double fx, double fy) const;

    // Normals of the triangles from each node to its east and north
    // neighbours; the last column and row copy their neighbour's.
    void ComputeNormals();

    // Row step of the interactive pass: trunc(factor x rows x 0.05), at
    // least 1.
    static int InteractiveStep(float factor, int rows);

    // One band of the progressive pass from progressRow: rows [start, end),
    // and whether it reaches the last row.
    struct Band { int start; int end; bool last; };
    static Band ProgressiveBand(int progressRow, int rows);

private:
    // One type B record as read: where its elevations start in the shared
    // list, how many it holds, and the y coordinate of its first elevation.
    struct Profile {
        size_t first = 0;
        int count = 0;
        double x0 = 0, y0 = 0;
        bool haveX0 = false, haveY0 = false;
        // Elevation of the local datum, added to every elevation.
        double datum = 0;
    };
    struct Profiles {
        std::vector<Profile> list;
        std::vector<int32_t> values;
        bool sameLength = true;
    };

    // The steps of Read, each answering 0, or 1 after its message.
    // The planimetric reference system, zone and units of the type A
    // record.
    int ReadReferenceSystem(const std::string& a, const std::string& fileName);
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
    // The south-west node: the first profile's start and the southernmost
    // start of any profile, else the record A corner.
    void TakeOrigin(const Profiles& in);
    // Each profile into its column, south to north, in metres; its voids
    // and the ends of short profiles taking the nearest elevation of the
    // same profile.
    void FillColumns(const Profiles& in, const std::vector<int>& offset);

    // Metres per elevation unit (feet or metres).
    double elevationUnit = 1.0;
    float stepX = 0, stepY = 0;
    std::vector<float> nodeX, nodeY;
    // The record A south-west corner, file units.
    double cornerX = 0, cornerY = 0;
};

#endif
