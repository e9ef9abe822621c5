// The curtain object; see Curtain.h.
#include "geodata/Curtain.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/CoordinateText.h"
#include "core/DrawContext.h"
#include "core/KeywordTable.h"
#include "scene/Extent.h"
#include "textures/Clut.h"
#include "textures/TextureMap.h"

namespace {

// A word's position here is the index HandleKeyword receives, and PrintSummary prints the colour
// mode's name from the same table. New words must go after the object's own, and not between the
// three colour words.
constexpr const char* kKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "CLUT", "RGB", "RGBA",
                                     "USE_LIGHTING", "XY_ONLY", "NCOLS", "Z_STEP", nullptr};
static_assert(OpensWithObjectWords(kKeywords), "the object's own words first");
// The indices are looked up by word, so they follow the table when it grows; the switch in
// HandleKeyword needs no renumbering.
enum {
    kClutWord = KeywordIndex(kKeywords, "CLUT"),
    kRgbWord = KeywordIndex(kKeywords, "RGB"),
    kRgbaWord = KeywordIndex(kKeywords, "RGBA"),
    kUseLighting = KeywordIndex(kKeywords, "USE_LIGHTING"),
    kXyOnly = KeywordIndex(kKeywords, "XY_ONLY"),
    kNcols = KeywordIndex(kKeywords, "NCOLS"),
    kZStep = KeywordIndex(kKeywords, "Z_STEP")
};
// The colour words name the colour modes in their order.
static_assert(kRgbWord - kClutWord == Curtain::kRgb && kRgbaWord - kClutWord == Curtain::kRgba,
              "colour words in the order of the colour modes");

// Bytes per sample in the data field, indexed by colour mode. Each byte is two hex digits, so one
// RGB sample takes six characters.
const int kBytesPerSample[] = {1, 3, 4};
static_assert(sizeof kBytesPerSample / sizeof kBytesPerSample[0] == Curtain::kRgba + 1, "one size for each mode");

}  // namespace

// The colour table starts as 256 opaque black entries and stays so until TextureChanged brings a
// colour table.
Curtain::Curtain() : Object(true, ObjectPickMask), colourTable(256 * 4, 0) {
    SetFileType("CURTAIN", 1, 0);
    SetKeywords(kKeywords);
    for (int i = 0; i < 256; ++i) colourTable[4 * i + 3] = 255;
}

// Needs the window's GL context current if a panel has been drawn. Panels that were never drawn
// have name 0 and make no GL call, so a curtain that was only read can be destroyed without a
// window.
Curtain::~Curtain() {
    for (CurtainPanel& p : panels)
        if (p.textureName) glDeleteTextures(1, &p.textureName);
}

Object* Curtain::Create() { return new (std::nothrow) Curtain(); }

int Curtain::ReadFromPath(const char* path) { return ReadFreshObject<Curtain>(path); }

const ObjectTypeRecord* Curtain::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Curtain);
    return record;
}

// Nothing goes to the stream, and the 1 tells the caller that the save failed.
int Curtain::Write(FILE* stream) {
    (void)stream;
    std::fprintf(stderr, "A Curtain cannot be saved: %s is left as it was.\n",
                 GetFileName() ? GetFileName() : "its file");
    return 1;
}

// ---- reading ----

int Curtain::HandleKeyword(int index, char** fields) {
    long n = 0;
    double d = 0.0;
    switch (index) {
        case kClutWord:
        case kRgbWord:
        case kRgbaWord:
            // The distance from CLUT is the mode itself: RGBA stands two places after CLUT and
            // gives 2. When a header has several colour words, the last one counts.
            colourMode = index - kClutWord;
            return 0;
        case kUseLighting:
            useLighting = true;
            return 0;
        case kXyOnly:
            xyOnly = true;
            return 0;
        case kNcols:
            // Zero is accepted here and refused later by CheckHeader, which also catches a header
            // without NCOLS if the field starts at 0.
            if (!ReadWholeNumber(Field(1), 0, kMaxColumnCount, n)) {
                Messages::RefusePrinted("NCOLS must be a whole number from 0 to %d, not %s\n",
                                kMaxColumnCount, Field(1) ? Field(1) : "nothing");
                return 1;
            }
            ncols = n;
            return 0;
        case kZStep:
            // The sign is not restricted here; CheckHeader refuses only 0.
            if (!ReadFileNumber(Field(1), d)) {
                Messages::RefusePrinted("Z_STEP must be a number, not %s\n", Field(1) ? Field(1) : "nothing");
                return 1;
            }
            zStep = d;
            return 0;
        default:
            return Object::HandleKeyword(index, fields);
    }
}

// The order matters. The header sets the colour mode, XY_ONLY, NCOLS and Z_STEP that the column
// lines are read by. Path length, normals and panel boundaries are measured on the projected
// positions, so they follow ProjectData, and BuildPanels must set each panel's column range before
// FillPanelTexture uses it. Any failure returns 1 at once.
int Curtain::Load(FILE* stream) {
    if (Object::Load(stream) != 0 || RefuseCutHeader()) return 1;
    for (int k = 0; k < 3; ++k) lowest[k] = highest[k] = geoRef[k];
    // The bounds are the single point GeoRef until ReadColumns has read its last line, so a header
    // or column that is refused leaves them there.
    SetBounds(nullptr);
    if (!CheckHeader() || !ReadColumns()) return 1;
    if (ProjectData(ColumnCount(), positions.data(), true) != 0) {
        Messages::RefusePrinted("Cannot project the curtain's positions.\n");
        return 1;
    }
    ComputePathLength();
    ComputeColumnNormals();
    BuildPanels();
    std::printf("Creating panels...\n");
    for (CurtainPanel& p : panels) FillPanelTexture(p);
    PrintSummary();
    std::printf("\nDone loading.\n");
    std::fflush(stdout);
    SetModified(false);
    return 0;
}

// The header's Z_STEP and NCOLS make a curtain; false with a message.
bool Curtain::CheckHeader() {
    // A zero step would give every quad a height of 0.
    if (zStep == 0.0) {
        Messages::RefusePrinted("Z_STEP cannot be 0\n");
        return false;
    }
    if (ncols == 0) {
        Messages::RefusePrinted("Curtain contains no columns. No data loaded.\n\n");
        return false;
    }
    return true;
}

// Reads the ncols column lines; the running extremes become the bounds.
bool Curtain::ReadColumns() {
    // The storage grows with the lines actually read: a large NCOLS in a
    // short file costs nothing.
    const size_t expected = static_cast<size_t>(std::min<long>(ncols, 65536));
    // The two vectors run in parallel: column k owns positions 3k to 3k + 2.
    columns.clear();
    positions.clear();
    columns.reserve(expected);
    positions.reserve(3 * expected);
    // x low, x high, y low, y high, z low, z high
    double extremes[6] = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
    // This is the largest count ReadColumn accepts, so the first column read always sets the true
    // minimum or equals it.
    minSamples = 1000000;
    maxSamples = 0;
    for (long k = 0; k < ncols; ++k)
        if (!ReadColumn(static_cast<int>(k), extremes)) return false;
    depthExtent = maxSamples * zStep;
    // These extremes are taken before ProjectData runs, so the bounds are in the file's own
    // coordinates, unlike the box from GetExtent.
    SetBounds(extremes);
    return true;
}

// Reads column line k (0-based; shown 1-based) and appends the column.
bool Curtain::ReadColumn(int k, double extremes[6]) {
    // A null line here means fewer than NCOLS column lines could be read. Lines after the last
    // expected column are never looked at.
    char** fields = ReadLine(false, true);
    if (!fields) {
        Messages::RefusePrinted("Error reading curtain column %d!\n", k + 1);
        return false;
    }
    const int base = xyOnly ? 3 : 4;  // fields before the data
    const int n = FieldCount();
    // The data field may be left out, but only for a column of 0 samples. With XY_ONLY in CLUT
    // mode, "5 7 0" is a valid empty column and "5 7 2 0A0B" one of two samples.
    if (n != base && n != base + 1) {
        Messages::RefusePrinted("Curtain column %d has missing/extra fields, should be %s!\n", k + 1,
                        xyOnly ? "<x, y, n, data>" : "<x, y, z, n, data>");
        return false;
    }
    double x = 0, y = 0, z = 0;
    long count = 0;
    // With XY_ONLY no z is read and it stays 0, so the column hangs from the reference level.
    if (!ReadFileNumber(Field(0), x) || !ReadFileNumber(Field(1), y) || (!xyOnly && !ReadFileNumber(Field(2), z))) {
        Messages::RefusePrinted("Curtain column %d has a position that is not a number!\n", k + 1);
        return false;
    }
    // The count is the last field before the data. Its limit of a million keeps the int casts and
    // the size sums below in range.
    if (!ReadWholeNumber(Field(base - 1), 0, 1000000, count)) {
        Messages::RefusePrinted("Curtain column %d has an invalid number of samples %s!\n", k + 1,
                        Field(base - 1));
        return false;
    }
    // Swapped before anything is stored, so the extremes, the positions and all later steps can
    // take x as first.
    if (reversedXY) std::swap(x, y);
    CurtainColumn column;
    if (n == base) {
        if (count != 0) {
            Messages::RefusePrinted("Curtain column %d missing data!\n", k + 1);
            return false;
        }
    } else if (!DecodeSamples(k, Field(base), static_cast<int>(count), column)) {
        return false;
    }
    extremes[0] = std::min(extremes[0], x);
    extremes[1] = std::max(extremes[1], x);
    extremes[2] = std::min(extremes[2], y);
    extremes[3] = std::max(extremes[3], y);
    // Samples run down from z, one step each: z 0 with 100 samples at a step of 0.5 reaches -50.
    extremes[4] = std::min(extremes[4], z - count * zStep);
    extremes[5] = std::max(extremes[5], z);
    minSamples = std::min(minSamples, static_cast<int>(count));
    maxSamples = std::max(maxSamples, static_cast<int>(count));
    // Appended only after every check has passed, so columns and positions grow together and a
    // refused line leaves no half column.
    columns.push_back(std::move(column));
    positions.push_back(static_cast<float>(x));
    positions.push_back(static_cast<float>(y));
    positions.push_back(static_cast<float>(z));
    return true;
}

// Decodes the data field of column k, n samples, into column; false with a
// message when its length or a digit is wrong.
bool Curtain::DecodeSamples(int k, const char* data, int n, CurtainColumn& column) {
    const int bytes = kBytesPerSample[colourMode];
    // Two digits a byte: three RGB samples need exactly 2 * 3 * 3 = 18 characters.
    const size_t length = std::strlen(data);
    // The length is checked before n sizes anything.
    if (length != static_cast<size_t>(2) * bytes * n) {
        Messages::RefusePrinted("Curtain column %d number of samples %d does not match amount of data %zu!\n",
                        k + 1, n, length / (2 * bytes));
        return false;
    }
    column.count = n;
    // CLUT keeps one index a sample, the other modes four bytes. The fill of 255 is what makes RGB
    // opaque, since its loop writes only three of the four: "FF8000" is stored as 255, 128, 0,
    // 255.
    column.samples.assign(static_cast<size_t>(n) * (colourMode == kClut ? 1 : 4), 255);
    for (int s = 0; s < n; ++s) {
        for (int b = 0; b < bytes; ++b) {
            int v = HexByte(data + 2 * (s * bytes + b));
            if (v < 0) {
                Messages::RefusePrinted("Column %d invalid hex number in data line!\n", k + 1);
                return false;
            }
            // Source and target strides differ for RGB: byte 2 of sample 1 is read at character 10
            // and stored at 4 * 1 + 2 = 6.
            size_t at = colourMode == kClut ? static_cast<size_t>(s) : static_cast<size_t>(4) * s + b;
            column.samples[at] = static_cast<uint8_t>(v);
        }
    }
    return true;
}

// The value of two hex digits in either case, or -1 for null or any other character: "1f" gives 1
// * 16 + 15 = 31. A string that ends early stops at its terminator, before the next character is
// read.
int Curtain::HexByte(const char* two) {
    if (!two) return -1;
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(two[i])));
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// The local bounds: GeoRef plus the extremes (x, y, z low and high pairs),
// or the point GeoRef without them.
void Curtain::SetBounds(const double extremes[6]) {
    static const double none[6] = {0, 0, 0, 0, 0, 0};
    const double* e = extremes ? extremes : none;
    for (int a = 0; a < 3; ++a) {
        lowest[a] = e[2 * a];
        highest[a] = e[2 * a + 1];
    }
    // The order here differs from the extremes: y before x, and high before low. With GeoRef x at
    // 100 and columns from x 1 to 5, entries 2 and 3 become 105 and 101.
    localBounds[0] = geoRef[1] + highest[1];
    localBounds[1] = geoRef[1] + lowest[1];
    localBounds[2] = geoRef[0] + highest[0];
    localBounds[3] = geoRef[0] + lowest[0];
    localBounds[4] = geoRef[2] + highest[2];
    localBounds[5] = geoRef[2] + lowest[2];
}

// pathLength: the horizontal distances between consecutive columns, plus
// half the first and half the last.
void Curtain::ComputePathLength() {
    const int n = ColumnCount();
    pathLength = 0.0;
    meanInterval = 0.0;
    // A single column has no interval to measure, so both values stay 0.
    if (n < 2) return;
    auto distance = [this](int a, int b) {
        const float* p = Position(a);
        const float* q = Position(b);
        return std::hypot(double(q[0]) - p[0], double(q[1]) - p[1]);
    };
    for (int k = 1; k < n; ++k) pathLength += distance(k - 1, k);
    // The halves match the overhang that ComputePanelBoundaries gives the end columns. Columns at
    // x 0, 10 and 30 give 10 + 20, plus 5 and 10, so 45.
    pathLength += 0.5 * distance(0, 1) + 0.5 * distance(n - 2, n - 1);
    meanInterval = pathLength / (n - 1);
}

// Each column faces across the track: the horizontal normal of the
// difference of its neighbours.  Columns standing on one spot keep the
// normal of the column before (or (1, 0, 0)).
void Curtain::ComputeColumnNormals() {
    const int n = ColumnCount();
    float previous[3] = {1.0f, 0.0f, 0.0f};
    for (int k = 0; k < n; ++k) {
        float* normal = columns[k].normal;
        // At either end the missing neighbour is replaced by the column itself, which makes the
        // difference one-sided.
        int a = std::max(k - 1, 0), b = std::min(k + 1, n - 1);
        double dx = double(Position(b)[0]) - Position(a)[0];
        double dy = double(Position(b)[1]) - Position(a)[1];
        double length = std::hypot(dx, dy);
        if (n > 1 && length > 0.0 && std::isfinite(length)) {
            // The track direction turned by 90 degrees: neighbours at (0, 0) and (3, 4) give the
            // unit normal (-0.8, 0.6, 0).
            previous[0] = static_cast<float>(-dy / length);
            previous[1] = static_cast<float>(dx / length);
            previous[2] = 0.0f;
        }
        for (int i = 0; i < 3; ++i) normal[i] = previous[i];
    }
}

void Curtain::BuildPanels() {
    const int n = ColumnCount();
    // Rounded up, so the last panel takes the remainder: a limit of 10 would split 25 columns into
    // 10, 10 and 5.
    const int count = (n + CurtainPanel::kMaxColumns - 1) / CurtainPanel::kMaxColumns;
    panels.clear();
    panels.resize(count);
    for (int p = 0; p < count; ++p) {
        CurtainPanel& panel = panels[p];
        panel.first = CurtainPanel::kMaxColumns * p;
        panel.count = std::min(CurtainPanel::kMaxColumns, n - panel.first);
        panel.tallest = 0;
        for (int j = 0; j < panel.count; ++j)
            panel.tallest = std::max(panel.tallest, columns[panel.first + j].count);
        ComputePanelBoundaries(panel);
    }
}

// Boundary j lies between columns first + j - 1 and first + j: their
// midpoint with the z of the later one.  The curtain's two ends reach half
// an interval past the end columns; a single column is as wide as one
// depth step, across its normal.
void Curtain::ComputePanelBoundaries(CurtainPanel& panel) {
    const int n = ColumnCount();
    // One more boundary than columns, three floats each. The last boundary of a panel and the
    // first of the next come from the same k, so the panels meet without a gap.
    panel.boundaries.assign(3 * (panel.count + 1), 0.0f);
    for (int j = 0; j <= panel.count; ++j) {
        const int k = panel.first + j;
        float* out = &panel.boundaries[3 * j];
        if (n == 1) {
            const float* p = Position(0);
            const float* normal = columns[0].normal;
            // The absolute value keeps the two edges in the same order for either sign of Z_STEP.
            float half = static_cast<float>(std::fabs(zStep) * 0.5) * (j == 0 ? -1.0f : 1.0f);
            out[0] = p[0] + normal[1] * half;
            out[1] = p[1] - normal[0] * half;
            out[2] = p[2];
        } else if (k == 0) {
            const float* p = Position(0);
            const float* q = Position(1);
            // The first interval is extended backwards by half: columns at 10 and 14 put the edge
            // at 8.
            out[0] = p[0] + (p[0] - q[0]) * 0.5f;
            out[1] = p[1] + (p[1] - q[1]) * 0.5f;
            out[2] = p[2];
        } else if (k == n) {
            // Position(n) does not exist, so the far edge is extended from the last two columns.
            const float* p = Position(n - 1);
            const float* q = Position(n - 2);
            out[0] = p[0] + (p[0] - q[0]) * 0.5f;
            out[1] = p[1] + (p[1] - q[1]) * 0.5f;
            out[2] = p[2];
        } else {
            const float* p = Position(k - 1);
            const float* q = Position(k);
            out[0] = (p[0] + q[0]) * 0.5f;
            out[1] = (p[1] + q[1]) * 0.5f;
            // DrawPanel relies on this: entry j holds the z of column first + j itself, from which
            // it takes the quad's top.
            out[2] = q[2];
        }
    }
}

// Gives 1 for n of 1 or less and 8 for 5. The cap at 2^30 keeps the shift from overflowing an int.
int Curtain::PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

// The panel's texels from its columns; the texture itself is made when the
// panel is next drawn, in the window's context.
void Curtain::FillPanelTexture(CurtainPanel& panel) {
    const int width = PowerOfTwoAtLeast(panel.count);
    const int height = PowerOfTwoAtLeast(panel.tallest);
    if (width != panel.width || height != panel.height || panel.texels.empty()) {
        panel.width = width;
        panel.height = height;
        // Cleared to alpha 0, so texels below a short column or right of the last one are dropped
        // by the alpha test in DrawPanels. A refill of the same size keeps the buffer, as it
        // writes the same texels again.
        panel.texels.assign(static_cast<size_t>(width) * height * 4, 0);
    }
    for (int j = 0; j < panel.count; ++j) {
        const CurtainColumn& column = columns[panel.first + j];
        for (int s = 0; s < column.count; ++s) {
            // Texture columns are curtain columns and rows are samples, with the first sample in
            // row 0.
            uint8_t* texel = &panel.texels[4 * (static_cast<size_t>(s) * width + j)];
            // CLUT indices become colours here, not at drawing time, so a new colour table shows
            // only after the panel has been filled again.
            const uint8_t* colour = colourMode == kClut ? TableColour(column.samples[s])
                                                        : &column.samples[4 * static_cast<size_t>(s)];
            std::memcpy(texel, colour, 4);
        }
    }
    panel.uploadPending = true;
}

void Curtain::PrintSummary() {
    std::printf("Curtain: %s\n", GetName() ? GetName() : "");
    std::printf("  data type %s, %d columns, depth interval =  %s\n", kKeywords[kClutWord + colourMode],
                ColumnCount(), CoordinateText(zStep).c_str());
    std::printf("  path length = %s mean horizontal interval = %s\n", CoordinateText(pathLength).c_str(),
                CoordinateText(meanInterval).c_str());
    std::printf("  local origin = [%s]\n", CoordinateList(geoRef, 3).c_str());
    std::printf("  bounding box = [%s]  [%s]\n", CoordinateList(lowest, 3).c_str(), CoordinateList(highest, 3).c_str());
}

// ---- colours ----

void Curtain::TextureChanged(TextureMap* texture) {
    Clut* clut = dynamic_cast<Clut*>(texture);
    // A null texture fails the cast and returns before GetKind is called. RGB and RGBA curtains
    // carry their own colours and ignore colour tables.
    if (!clut || texture->GetKind() != TEXTURE_CLUT || colourMode != kClut) return;
    const int entries = clut->EntryCount();
    // At least 256 entries, so that every index a sample byte can hold has a colour; those the
    // table does not supply stay opaque black.
    colourTable.assign(static_cast<size_t>(std::max(256, entries)) * 4, 0);
    for (size_t i = 3; i < colourTable.size(); i += 4) colourTable[i] = 255;
    for (int i = 0; i < entries; ++i)
        if (const uint8_t* rgba = clut->EntryColour(i)) std::memcpy(&colourTable[4 * static_cast<size_t>(i)], rgba, 4);
    for (int p = 0; p < PanelCount(); ++p) {
        std::printf("Texturing panel %d\n", p);
        // This makes no GL call; it marks the panel, and the next draw uploads the texels.
        FillPanelTexture(panels[p]);
    }
}

// ---- drawing ----

int Curtain::InteractiveStep(float factor) {
    // The cast truncates towards zero, and the 0.001 holds exact eighths just under the next step.
    // Factor 0 gives exponent 1 and step 2; 0.5 gives -3.999, cut to -3, so exponent 4 and step
    // 16; 1 gives step 256, the largest.
    const int exponent = 1 - static_cast<int>(factor * -8.0f + 0.001f);
    return 1 << std::clamp(exponent, 0, 8);
}

// Binds on every draw but uploads only after a fill. GL must be current and outside glBegin and
// glEnd, which is why DrawPanel calls this first.
void Curtain::UploadPanelTexture(CurtainPanel& panel) {
    if (!panel.textureName) glGenTextures(1, &panel.textureName);
    glBindTexture(GL_TEXTURE_2D, panel.textureName);
    if (!panel.uploadPending) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Nearest keeps the samples as sharp blocks close up. The reduction filter reads mipmaps, so
    // the full set of levels must be built below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB5_A1, panel.width, panel.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      panel.texels.data());
    panel.uploadPending = false;
}

// One quad per step columns, its samples as the texture's rows.
void Curtain::DrawPanel(CurtainPanel& panel, int step) {
    // A step of 0 would never advance the loop.
    if (step < 1) step = 1;
    const bool textured = !panel.texels.empty();
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        UploadPanelTexture(panel);
    }
    const float sScale = panel.width > 0 ? 1.0f / panel.width : 1.0f;
    const float tScale = panel.height > 0 ? 1.0f / panel.height : 1.0f;
    const float half = static_cast<float>(zStep * 0.5);
    // Offset from a quad's first column to its middle one. It is worked out again for a cut last
    // quad so that j + h stays inside the panel: 10 columns at step 4 give quads from 0, 4 and 8
    // with middles 2, 6 and 9.
    int h = step / 2;
    glBegin(GL_QUADS);
    for (int j = 0; j < panel.count; j += step) {
        int j2 = j + step;
        if (j2 > panel.count) {
            j2 = panel.count;
            h = (panel.count - j) / 2;
        }
        const CurtainColumn& column = columns[panel.first + j];
        const CurtainColumn& middle = columns[panel.first + j + h];
        const float* b1 = &panel.boundaries[3 * j];
        const float* b2 = &panel.boundaries[3 * j2];
        // Half a step above z, which centres each sample on its depth: z 0, Z_STEP 2 and 3 samples
        // span 1 to -5, with centres at 0, -2 and -4.
        const float top = panel.boundaries[3 * (j + h) + 2] + half;
        const float bottom = top - static_cast<float>(middle.count * zStep);
        // Only the filled part of the texture's height is used: 5 samples in a height of 8 end at
        // 0.625.
        const float tBottom = column.count * tScale;
        glNormal3fv(column.normal);
        glTexCoord2f(j * sScale, 0.0f);
        glVertex3f(b1[0], b1[1], top);
        glTexCoord2f(j * sScale, tBottom);
        glVertex3f(b1[0], b1[1], bottom);
        // At a coarse step the quad still spans the texels of all its columns; only the geometry
        // gets simpler.
        glTexCoord2f(j2 * sScale, tBottom);
        glVertex3f(b2[0], b2[1], bottom);
        glTexCoord2f(j2 * sScale, 0.0f);
        glVertex3f(b2[0], b2[1], top);
    }
    glEnd();
    // The next panel may have no texture.
    if (textured) glDisable(GL_TEXTURE_2D);
}

// The drawing state both passes share around the panels (the pass puts the
// window's back after).
void Curtain::DrawPanels(int step) {
    glEnable(GL_LIGHTING);
    // The curtain is a single sheet that can be seen from behind, so its back is lit with the
    // normal reversed.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_FLAT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_ALPHA_TEST);
    // Drops the texels with alpha 0, both the padding from FillPanelTexture and transparent RGBA
    // samples.
    glAlphaFunc(GL_GREATER, 0.0f);
    // GL_REPLACE ignores the lit colour, so without USE_LIGHTING the data colours appear unchanged
    // although lighting is enabled.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, useLighting ? GL_MODULATE : GL_REPLACE);
    for (CurtainPanel& p : panels) DrawPanel(p, step);
}

void Curtain::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    DrawPanels(InteractiveStep(factor));
}

bool Curtain::DrawProgressive(int eye, const DrawContext& context) {
    // The whole curtain is one progressive element, finished once progress is 1.
    if (progress != 0) return true;
    DrawPanels(1);
    // A pass for the other eye leaves progress at 0, so the dominant eye still gets its drawing.
    if (eye == context.dominantEye || eye == 2) progress = 1;
    return progress != 0;
}

bool Curtain::GetExtent(double out[6]) {
    Extent box;
    for (int k = 0; k < ColumnCount() && size_t(3 * k + 2) < positions.size(); ++k) {
        const float* p = Position(k);
        box.Add(p[0], p[1], p[2]);
        // Adding both ends of the column makes the box right for either sign of Z_STEP. It uses
        // the projected positions, as the drawing does.
        box.Add(p[0], p[1], p[2] - double(columns[size_t(k)].count) * zStep);
    }
    return box.ToBounds(out);
}
