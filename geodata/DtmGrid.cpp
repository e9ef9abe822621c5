/*
 * Turns the text of a USGS DEM into a grid of heights in metres with packed normals. Read holds
 * the whole stream in memory, takes units, resolutions and the profile count from the type A
 * record, collects raw integers from the type B records, then lines the profiles up and fills them
 * in as grid columns. Node positions come afterwards through SetSpacing or SetNodePositions, which
 * also compute the normals, so these must follow Read. The first step that fails reports it and
 * ends the load with 1.
 */
#include "geodata/DtmGrid.h"
#include "core/NumberReaders.h"

#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/CoordinateText.h"
#include "core/Messages.h"
#include "core/PackedNormal.h"
#include "core/Vec3.h"
#include "geodata/CellTriangles.h"

namespace {

const size_t RecordLength = 1024;
const size_t RecordAMinimum = 864;  // the fields we use end here
const size_t MaxFileBytes = size_t(1) << 31;
const double MetresPerFoot = 0.3048;
// 180 times 3600 divided by pi, which brings coordinates in radians to the arc-seconds the rest of
// the code works in.
const double ArcSecondsPerRadian = 206264.80624709636;

// Takes a plain char of any value and ignores the locale, unlike std::isspace. Line breaks count
// as blanks, so numbers can be read across the ends of lines.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text of a fixed-width field without its surrounding blanks.
std::string FieldText(const std::string& rec, size_t off, size_t width) {
    // substr throws when off lies beyond the text, so callers first pad their record to its full
    // width.
    std::string f = rec.substr(off, width);
    size_t b = 0, e = f.size();
    while (b < e && IsSpace(f[b])) ++b;
    while (e > b && IsSpace(f[e - 1])) --e;
    return f.substr(b, e - b);
}

// An integer field; false when blank or not wholly a number.
bool IntField(const std::string& rec, size_t off, size_t width, int& value) {
    std::string t = FieldText(rec, off, width);
    if (t.empty()) return false;
    return ReadWholeNumber(t.c_str(), INT_MIN, INT_MAX, value);
}

// A real field written with D (or E) exponents; false when blank or not a
// number.
bool RealField(const std::string& rec, size_t off, size_t width, double& value) {
    std::string t = FieldText(rec, off, width);
    if (t.empty()) return false;
    // Fortran writes double precision exponents with D: 0.3D+02 becomes 0.3E+02, which is 30.
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    return ReadFileNumber(t.c_str(), value);
}

// Reads one "%6d" field at pos: blanks skipped, then at most six characters
// of optional sign and digits.
bool ReadI6(const std::string& text, size_t& pos, int& value) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    // The limit of six characters separates fields that touch: -32767-32767 gives two elevations.
    // It also keeps the value well within an int.
    size_t p = pos, limit = std::min(text.size(), pos + 6);
    bool neg = false;
    if (p < limit && (text[p] == '-' || text[p] == '+')) { neg = text[p] == '-'; ++p; }
    size_t digits = p;
    long v = 0;
    while (p < limit && text[p] >= '0' && text[p] <= '9') v = v * 10 + (text[p++] - '0');
    // On failure pos stands at the first character that is not blank, so the caller can tell the
    // end of the text from a bad field.
    if (p == digits) return false;
    pos = p;
    value = int(neg ? -v : v);
    return true;
}

// Always returns 1, so a caller can report and leave in one statement. The numbers arrive as long,
// so every format must use %ld for them.
int Fail(const std::string& fileName, const char* fmt, long a = 0, long b = 0, long c = 0, long d = 0) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    std::fprintf(stderr, "%s: %s\n", fileName.c_str(), text);
    std::fflush(stderr);
    Messages::Refuse("", text);
    return 1;
}

// The whole rest of the stream into text (a 1-degree DEM is about 9 MB).
// False when it passes MaxFileBytes.
bool ReadRest(FILE* in, std::string& text) {
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        // Tested before the append, so the text never grows past the limit.
        if (text.size() + got > MaxFileBytes) return false;
        text.append(chunk, got);
    }
    return true;
}

}  // namespace

int DtmGrid::Read(FILE* in, const std::string& fileName) {
    std::string text;
    if (!ReadRest(in, text)) return Fail(fileName, "file too large for a DEM");
    size_t recordEnd = 0;
    int profiles = 0;
    if (ReadTypeARecord(text, fileName, recordEnd, profiles)) return 1;
    // Records are lines when the file breaks its lines, else 1024-byte blocks.
    const bool lineRecords = text.find('\n') != std::string::npos;
    Profiles read;
    if (ReadProfiles(text, recordEnd, lineRecords, profiles, fileName, read)) return 1;
    // What follows the last profile (a type C record) is not ours.
    std::string().swap(text);

    std::vector<int> offset;
    int rows = 0;
    if (PlaceProfiles(read, fileName, offset, rows)) return 1;
    // The origin comes from the profile headers, with the corner of the type A record as the
    // fallback.
    TakeOrigin(read);
    // Must come before FillColumns, which needs the arrays, their dimensions and the lowest
    // elevation already in metres.
    if (AllocateGrid(profiles, rows)) return 1;
    FillColumns(read, offset);
    // A large datum or resolution can overflow a float to infinity, which shows up in the extremes
    // gathered while filling.
    if (!std::isfinite(lowestHeight) || !std::isfinite(highestHeight))
        return Fail(fileName, "the elevations times the z resolution and their datum are too large");
    std::fflush(stdout);
    std::printf("\nDone loading.\n");
    std::fflush(stdout);
    return 0;
}

int DtmGrid::ReadReferenceSystem(const std::string& a, const std::string& fileName) {
    int code = 0;
    // A blank or unreadable code counts as geographic, which then requires units code 3 or 0. A
    // missing units code reads as 0 and so means radians here, while a UTM file without one is
    // refused.
    referenceSystem = IntField(a, 156, 6, code) ? code : Geographic;
    zone = IntField(a, 162, 6, code) ? code : 0;
    unitsCode = IntField(a, 528, 6, code) ? code : 0;
    std::fprintf(stderr, "units code %d\n", unitsCode);
    if (referenceSystem == Geographic) {
        // Arc-seconds, or radians (code 0).
        if (unitsCode != 3 && unitsCode != 0)
            return Fail(fileName, "type A record: geographic coordinates in units code %ld (3 arc-seconds or 0 radians are read)",
                        unitsCode);
        planarUnit = unitsCode == 3 ? 1.0 : ArcSecondsPerRadian;
    } else if (referenceSystem == Utm) {
        if (zone == 0 || zone < -60 || zone > 60)
            return Fail(fileName, "type A record: UTM zone %ld (1 to 60, negative in the southern hemisphere)", zone);
        if (unitsCode != 2 && unitsCode != 1)
            return Fail(fileName, "type A record: UTM coordinates in units code %ld (2 metres or 1 feet are read)",
                        unitsCode);
        planarUnit = unitsCode == 2 ? 1.0 : MetresPerFoot;
    } else {
        return Fail(fileName, "type A record: planimetric reference system %ld is not read (0 geographic, 1 UTM)",
                    referenceSystem);
    }
    // Elevations in feet (code 1) become metres; every other code is metres.
    elevationUnit = IntField(a, 534, 6, code) && code == 1 ? MetresPerFoot : 1.0;
    return 0;
}

int DtmGrid::ReadTypeARecord(const std::string& text, const std::string& fileName, size_t& recordEnd,
                             int& profiles) {
    // Type A record: 1024 characters, or the first line when a line break
    // (with its trailing blanks trimmed) comes earlier.
    size_t nl = text.find('\n');
    size_t aLen = std::min(RecordLength, nl == std::string::npos ? text.size() : nl);
    std::string a = text.substr(0, aLen);
    while (!a.empty() && a.back() == '\r') a.pop_back();
    // 864 is where the last field used ends: the number of profiles, six characters at offset 858.
    // A line trimmed after it is still accepted.
    if (a.size() < RecordAMinimum)
        return Fail(fileName, "not a USGS DEM: its type A record holds %ld characters, at least %ld are needed",
                    long(a.size()), long(RecordAMinimum));
    // Padding gives every fixed offset a character to read, so a trimmed field reads as blank.
    a.resize(RecordLength, ' ');
    // The length before padding is kept, so the profiles start right after the record in the text.
    // A line break there is skipped as a blank.
    recordEnd = aLen;

    std::printf("%.143s\n", a.c_str());
    std::fflush(stdout);
    int code = 0;
    patternCode = IntField(a, 150, 6, code) ? code : 0;
    std::fprintf(stderr, "pattern code %d\n", patternCode);
    if (ReadReferenceSystem(a, fileName)) return 1;

    double corner[8];
    // Four corners of x and y, 24 characters each. Only the first and third are used, as
    // south-west and north-east, so a bad number in the other two does not refuse the file.
    for (int i = 0; i < 8; ++i) {
        if (!RealField(a, 546 + 24 * i, 24, corner[i]) && (i < 2 || (i >= 4 && i < 6)))
            return Fail(fileName, "type A record: corner coordinate %ld is not a number", i + 1);
    }
    const double swX = corner[0], swY = corner[1], neX = corner[4], neY = corner[5];
    std::fprintf(stderr, "Long:  %s  %s\n", CoordinateText(swX).c_str(), CoordinateText(neX).c_str());
    std::fprintf(stderr, "Lat:   %s  %s\n", CoordinateText(swY).c_str(), CoordinateText(neY).c_str());
    std::fflush(stderr);
    cornerX = swX;
    cornerY = swY;

    double lo = 0, hi = 0;
    if (!RealField(a, 738, 24, lo) || !RealField(a, 762, 24, hi))
        return Fail(fileName, "type A record: the elevation extremes are not numbers");
    // Still in the file's own units; AllocateGrid turns both extremes into metres.
    minElevation = float(lo);
    maxElevation = float(hi);
    std::printf("Max: %g  Min: %g\n", maxElevation, minElevation);

    double res[3];
    for (int i = 0; i < 3; ++i)
        if (!RealField(a, 816 + 12 * i, 12, res[i]))
            return Fail(fileName, "type A record: spatial resolution %ld is not a number", i + 1);
    xResolution = float(res[0]);
    yResolution = float(res[1]);
    zResolution = float(res[2]);
    std::printf("xres: %g yres: %g zres: %g\n", xResolution, yResolution, zResolution);
    std::fflush(stdout);
    // Written as not greater than zero so that a value that is not a number is refused as well.
    if (!(xResolution > 0.0f) || !(yResolution > 0.0f) || !(zResolution > 0.0f))
        return Fail(fileName, "type A record: the x, y and z resolutions must be positive");
    // Metres per arc-second along the equator, for geographic DEMs.
    const double metresPerUnit = referenceSystem == Geographic ? planarUnit * 30.887479623588888 : planarUnit;
    gridCell = float(double(xResolution) * metresPerUnit);
    // Metres per step of the stored integers: whole feet give 0.3048.
    heightScale = float(elevationUnit * zResolution);
    // A node spacing or height step that a float cannot hold, or nodes
    // closer than a millimetre, give no drawable grid.
    const float stepY = float(double(yResolution) * metresPerUnit);
    if (!std::isfinite(gridCell) || !std::isfinite(stepY) || !(gridCell >= MinimumSpacing) ||
        !(stepY >= MinimumSpacing) || !std::isfinite(heightScale) || !(heightScale > 0.0f))
        return Fail(fileName, "type A record: the resolutions give no usable grid cell");
    std::fprintf(stderr, "Gridcellsize  :%g\n", gridCell);
    std::fflush(stderr);

    int profileRows = 0;
    if (!IntField(a, 852, 6, profileRows) || !IntField(a, 858, 6, profiles))
        return Fail(fileName, "type A record: the numbers of rows and columns of profiles are missing");
    if (profiles < 1 || profiles > MaxProfiles)
        return Fail(fileName, "type A record: %ld profiles (1 to %ld allowed)", profiles, MaxProfiles);
    return 0;
}

int DtmGrid::ReadProfiles(const std::string& text, size_t pos, bool lineRecords, int profiles,
                          const std::string& fileName, Profiles& out) {
    std::vector<Profile>& list = out.list;
    std::vector<int32_t>& values = out.values;
    // All elevations go into one array, and each profile remembers where its own begin and how
    // many they are.
    list.assign(static_cast<size_t>(profiles), Profile());
    values.clear();
    out.sameLength = true;
    // Reads a type B header at pos: four six-character integers, the second
    // naming the profile.  0 ok, 1 end of file, 2 not numeric, 3 another profile.
    auto readHeader = [&](size_t& at, int id[4], int p) {
        for (int k = 0; k < 4; ++k) {
            if (!ReadI6(text, at, id[k])) {
                while (at < text.size() && IsSpace(text[at])) ++at;
                // Only blanks left means the file has ended; anything else is a field that is not
                // a number.
                return at >= text.size() ? 1 : 2;
            }
        }
        return id[1] == p + 1 ? 0 : 3;
    };
    size_t profileEnd = pos;  // just after the last elevation of the profile before
    for (int p = 0; p < profiles; ++p) {
        int id[4];
        int status = readHeader(pos, id, p);
        // The first attempt reads on directly behind the last elevation. If that gives no matching
        // header, the next record is tried, except for the first profile, which has none before
        // it.
        if (status != 0 && p > 0) {
            // Values after a profile's last elevation (padding of its last
            // record) are skipped: the next profile starts a new record.
            size_t next = lineRecords ? text.find('\n', profileEnd)
                                      : (profileEnd + RecordLength - 1) / RecordLength * RecordLength;
            if (next != std::string::npos && next > profileEnd) {
                size_t at = lineRecords ? next + 1 : next;
                int again[4];
                // The second try reads into its own array, so when it fails too, the message still
                // describes the first header.
                if (readHeader(at, again, p) == 0) {
                    pos = at;
                    for (int k = 0; k < 4; ++k) id[k] = again[k];
                    status = 0;
                }
            }
        }
        if (status == 1) return Fail(fileName, "the file ends before profile %ld of %ld", p + 1, profiles);
        if (status == 2)
            return Fail(fileName, "profile %ld of %ld: the type B record header is not numeric", p + 1, profiles);
        if (status == 3)
            return Fail(fileName,
                        "profile %ld of %ld: its header names profile %ld (the profile before holds more or fewer "
                        "elevations than its header gives)", p + 1, profiles, id[1]);
        if (id[3] != 1)
            return Fail(fileName, "profile %ld: %ld columns of elevations, a profile has one", p + 1, id[3]);
        // The count is checked before it sizes the array, so a damaged header cannot ask for a
        // huge one.
        if (id[2] < 1 || id[2] > MaxElevations)
            return Fail(fileName, "profile %ld: %ld elevations (1 to %ld allowed)", p + 1, id[2], MaxElevations);
        // 120 characters of coordinates; a line break ends them early in
        // files whose records were trimmed.
        size_t cEnd = pos;
        while (cEnd < text.size() && cEnd - pos < 120 && text[cEnd] != '\n') ++cEnd;
        std::string coords = text.substr(pos, cEnd - pos);
        coords.resize(120, ' ');
        pos = cEnd;
        Profile& pr = list[size_t(p)];
        // Whether a start coordinate was readable is remembered, because the origin and the row
        // offsets must leave out those that were not. A missing datum simply counts as 0.
        pr.haveX0 = RealField(coords, 0, 24, pr.x0);
        pr.haveY0 = RealField(coords, 24, 24, pr.y0);
        if (!RealField(coords, 48, 24, pr.datum)) pr.datum = 0.0;
        pr.count = id[2];
        // Taken before the array grows, so it is the index of this profile's first elevation.
        pr.first = values.size();
        // Profiles of one length all start in row 0; PlaceProfiles works out offsets only when
        // this turns false.
        if (p > 0 && pr.count != list[0].count) out.sameLength = false;
        try {
            values.resize(values.size() + size_t(pr.count));
        } catch (const std::bad_alloc&) {
            Messages::RefusePrinted("Can't allocate heights array! Buy more ram!\n");
            return 1;
        }
        for (int k = 0; k < pr.count; ++k) {
            // Reading skips blanks and line breaks between values, so a profile may run over any
            // number of records.
            if (!ReadI6(text, pos, values[pr.first + size_t(k)])) {
                while (pos < text.size() && IsSpace(text[pos])) ++pos;
                if (pos >= text.size())
                    return Fail(fileName, "the file ends in profile %ld of %ld, after %ld of its %ld elevations",
                                p + 1, profiles, k, pr.count);
                return Fail(fileName, "profile %ld of %ld: elevation %ld of %ld is not a number", p + 1, profiles,
                            k + 1, pr.count);
            }
        }
        // The search for the next record starts here if the following header does not match.
        profileEnd = pos;
    }
    return 0;
}

int DtmGrid::PlaceProfiles(const Profiles& in, const std::string& fileName, std::vector<int>& offset, int& rows) {
    const std::vector<Profile>& list = in.list;
    const int profiles = static_cast<int>(list.size());
    offset.assign(list.size(), 0);
    // With equal lengths the first profile's count is the number of rows, and every offset stays 0
    // whatever the start coordinates say.
    rows = list[0].count;
    if (!in.sameLength) {
        double minY0 = 0;
        bool any = false;
        for (const Profile& pr : list)
            if (pr.haveY0 && (!any || pr.y0 < minY0)) { minY0 = pr.y0; any = true; }
        rows = 0;
        for (int p = 0; p < profiles; ++p) {
            const Profile& pr = list[size_t(p)];
            if (any && pr.haveY0) {
                // Rows north of the southernmost start, to the nearest whole row. With a y
                // resolution of 30 and a start 95 further north, 95 / 30 + 0.5 is 3.67, so the
                // profile begins in row 3.
                double o = std::floor((pr.y0 - minY0) / yResolution + 0.5);
                // Limited while still a double, since converting a huge quotient to int is
                // undefined. An offset at the limit makes the row check below fail.
                offset[size_t(p)] = int(std::min<double>(std::max(o, 0.0), MaxElevations));
            }
            // An offset of 3 with 100 elevations needs 103 rows.
            rows = std::max(rows, offset[size_t(p)] + pr.count);
        }
        if (rows > MaxElevations)
            return Fail(fileName, "profiles span %ld elevations (at most %ld allowed)", rows, MaxElevations);
    }
    // Multiplied in 64 bits, as the product of two ints could overflow before it is compared.
    if (int64_t(profiles) * rows > MaxNodes)
        return Fail(fileName, "a grid of %ld x %ld nodes is too large", profiles, rows);
    return 0;
}

void DtmGrid::TakeOrigin(const Profiles& in) {
    const Profile& first = in.list.front();
    // West comes from the first profile alone, whereas south is the lowest start among all
    // profiles: the same minimum that PlaceProfiles uses for row 0 when lengths differ.
    originX = first.haveX0 ? first.x0 : cornerX;
    bool any = false;
    for (const Profile& pr : in.list)
        if (pr.haveY0 && (!any || pr.y0 < originY)) {
            originY = pr.y0;
            any = true;
        }
    if (!any) originY = cornerY;
}

int DtmGrid::AllocateGrid(int profiles, int rows) {
    // Heights are drawn in metres, as the nodes are placed: true size.
    std::printf("VERT_S: %g, gridcell: %g\n", 1.0, gridCell);
    std::printf("Heightscale:  %g\n", heightScale);
    // Scaled here and not in ReadTypeARecord, because FillColumns uses the minimum as a height in
    // metres.
    maxElevation *= heightScale;
    minElevation *= heightScale;
    std::printf("Allocating %d x %d array.\n", profiles, rows);
    std::fflush(stdout);

    const size_t nodes = size_t(profiles) * size_t(rows);
    try {
        normals.assign(nodes * 3, 0);
    } catch (const std::bad_alloc&) {
        Messages::RefusePrinted("Can't allocate Normals array! Buy more ram!\n");
        return 1;
    }
    try {
        heights.assign(nodes, 0.0f);
    } catch (const std::bad_alloc&) {
        // The normals are emptied so that they do not outlive the heights they belong to.
        normals.clear();
        Messages::RefusePrinted("Can't allocate heights array! Buy more ram!\n");
        return 1;
    }
    // The dimensions are set only after both arrays exist.
    profileCount = profiles;
    elevationsPerProfile = rows;
    return 0;
}

void DtmGrid::FillColumns(const Profiles& in, const std::vector<int>& offset) {
    const int profiles = profileCount, rows = elevationsPerProfile;
    // Each profile is a column, its first (southern) elevation in row 0 or
    // at its offset.  Voids and the ends of short profiles take the nearest
    // elevation of the same profile.
    std::vector<float> column(static_cast<size_t>(rows));
    // The column buffer is reused and still holds the profile before; these flags tell which of
    // its rows belong to the present one.
    std::vector<char> known(static_cast<size_t>(rows));
    std::vector<int> below(static_cast<size_t>(rows));
    bool anyHeight = false;
    for (int p = 0; p < profiles; ++p) {
        const Profile& pr = in.list[size_t(p)];
        std::fill(known.begin(), known.end(), 0);
        bool anyKnown = false;
        for (int k = 0; k < pr.count; ++k) {
            int v = in.values[pr.first + size_t(k)];
            // Voids are left unmarked and filled from their neighbours below.
            if (v <= VoidElevation) continue;
            const int r = offset[size_t(p)] + k;
            // The datum is in the file's elevation unit, so it is added before the conversion:
            // 1200 at resolution 1, datum 0 and in feet, gives 365.76 metres.
            column[size_t(r)] = float((pr.datum + double(v) * zResolution) * elevationUnit);
            known[size_t(r)] = 1;
            anyKnown = true;
        }
        // A profile without a single elevation lies flat at the minimum from the type A record and
        // does not count towards the extremes.
        if (!anyKnown) {
            for (int r = 0; r < rows; ++r) heights[Index(r, p)] = minElevation;
            continue;
        }
        // Forward pass: the last known value at or below each row; the
        // backward pass takes the known value above when nearer.
        int lastKnown = -1;
        for (int r = 0; r < rows; ++r) {
            if (known[size_t(r)]) lastKnown = r;
            below[size_t(r)] = lastKnown;
        }
        int nextKnown = -1;
        for (int r = rows - 1; r >= 0; --r) {
            if (known[size_t(r)]) nextKnown = r;
            const int b = below[size_t(r)];
            int src = b;
            // With elevations in rows 2 and 7, row 4 takes row 2, being 2 away rather than 3, and
            // row 5 takes row 7. A tie goes to the row below. As the profile has at least one
            // elevation, src is a valid row from here on.
            if (src < 0 || (nextKnown >= 0 && nextKnown - r < r - b)) src = nextKnown;
            const float h = column[size_t(src)];
            heights[Index(r, p)] = h;
            if (!anyHeight || h < lowestHeight) lowestHeight = h;
            if (!anyHeight || h > highestHeight) highestHeight = h;
            anyHeight = true;
        }
    }
    // With no elevation in the whole file, the grid is flat and both extremes take its level.
    if (!anyHeight) lowestHeight = highestHeight = minElevation;
}

void DtmGrid::SetSpacing(float dx, float dy) {
    stepX = dx;
    stepY = dy;
    // Swapping with an empty vector gives the memory back, which clear would not. An evenly spaced
    // grid needs no positions for single nodes.
    std::vector<float>().swap(nodeX);
    std::vector<float>().swap(nodeY);
    ComputeNormals();
}

void DtmGrid::SetNodePositions(std::vector<float> x, std::vector<float> y) {
    stepX = stepY = 0.0f;
    nodeX = std::move(x);
    nodeY = std::move(y);
    // Both arrays must match the heights, because nodes are looked up in them by the same index.
    if (nodeX.size() != heights.size() || nodeY.size() != heights.size()) {
        // Not one position per node: the grid keeps no positions at all.
        std::vector<float>().swap(nodeX);
        std::vector<float>().swap(nodeY);
    }
    // Normals depend on the positions, so any change of position has to end with this call.
    ComputeNormals();
}

float DtmGrid::HeightAtNode(double fx, double fy) const {
    if (!HasHeights()) return NoHeight;
    double h = 0.0;
    // The lookup is given the column position before the row, but asks for single heights by row
    // and then column.
    auto heightOf = [this](int r, int c) { return double(Height(r, c)); };
    if (!CellTriangles::HeightAt(fx, fy, Columns(), Rows(), heightOf, h)) return NoHeight;
    return float(h);
}

void DtmGrid::ComputeNormals() {
    const int rows = Rows(), cols = Columns();
    // Does nothing until AllocateGrid has made an array that fits the dimensions.
    if (rows < 1 || cols < 1 || normals.size() != size_t(rows) * size_t(cols) * 3) return;
    auto set = [this](int r, int c, float x, float y, float z) {
        int16_t* n = &normals[Index(r, c) * 3];
        n[0] = PackUnit(x);
        n[1] = PackUnit(y);
        n[2] = PackUnit(z);
    };
    auto copy = [this](int r, int c, int fr, int fc) {
        std::memcpy(&normals[Index(r, c) * 3], &normals[Index(fr, fc) * 3], 3 * sizeof(int16_t));
    };
    // A single row or column has no neighbour: its normals point up.
    if (rows < 2 || cols < 2) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) set(r, c, 0.0f, 0.0f, 1.0f);
        return;
    }
    for (int r = 0; r <= rows - 2; ++r) {
        for (int c = 0; c <= cols - 2; ++c) {
            // The cross product of the edges to the east and north neighbours.
            const float east[3] = {NodeX(r, c + 1) - NodeX(r, c), NodeY(r, c + 1) - NodeY(r, c),
                                   Height(r, c + 1) - Height(r, c)};
            const float north[3] = {NodeX(r + 1, c) - NodeX(r, c), NodeY(r + 1, c) - NodeY(r, c),
                                    Height(r + 1, c) - Height(r, c)};
            float n[3];
            // East crossed with north points up. With nodes 30 apart and a rise of 30 to the east,
            // (30, 0, 30) and (0, 30, 0) give (-900, 0, 900), or about (-0.707, 0, 0.707) as a
            // unit vector.
            vec3::Cross(east, north, n);
            const float len = vec3::Length(n);
            // Heights too large for a float, or nodes on top of each other,
            // point straight up.
            if (std::isfinite(len) && len > 0.0f && n[2] > 0.0f)
                set(r, c, n[0] / len, n[1] / len, n[2] / len);
            else
                set(r, c, 0.0f, 0.0f, 1.0f);
        }
        // The last column has no eastern neighbour and repeats the normal beside it.
        copy(r, cols - 1, r, cols - 2);
    }
    // Runs after the loop above, so the row it copies is complete, including its last column; that
    // also gives the corner node its normal.
    for (int c = 0; c < cols; ++c) copy(rows - 1, c, rows - 2, c);
}

int DtmGrid::InteractiveStep(float factor, int rows) {
    // Grows with the factor and the grid: 0.5 with 1201 rows gives 30. A small product truncates
    // to 0 and becomes 1, since a step of 0 would stop the drawing loop from advancing.
    int step = int(factor * float(rows) * 0.05f);
    return step < 1 ? 1 : step;
}

DtmGrid::Band DtmGrid::ProgressiveBand(int progressRow, int rows) {
    Band b{progressRow, progressRow + 10, false};
    // The end is exclusive and at most the last row, as each strip also uses the row after its
    // own. With 1201 rows the band from 1190 ends at 1200 and is not yet the last; the next one,
    // from 1200 to 1200, is empty and marks the end.
    if (float(b.end) > float(rows) - 1.0f) {
        b.end = rows - 1;
        b.last = true;
    }
    return b;
}
