// The coordinate grid object; see CoordinateGrid.h.
#include "geodata/CoordinateGrid.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/DrawContext.h"
#include "scene/Extent.h"
#include "pose/PosableStateBase.h"

namespace {

// The keyword table, in the file format's order (25 words).
constexpr const char* kTable[] = {KV_COORDINATE_GRID_WORDS(KV_KEYWORD_WORD) nullptr};
// Checked at compile time because HandleKeyword passes the indexes it does not handle on to
// Object, so both classes must agree on what an index means.
static_assert(OpensWithObjectWords(kTable), "the object's own words first");

// Indexed by the result of LabelFormatFor. Entries from 2 up are in kilometres, and DrawLabelAt
// scales the value by the same rule, so the order here and that test must change together.
const char* const kFormats[] = {"%.2f m", "%.0f m", "%.1f km", "%.0f km"};

// The index of word in the table (exact match), else -1.
int WordIndex(const char* word) {
    // A missing field counts as an unknown word, so callers can pass the result of Field straight
    // in.
    if (!word) return -1;
    for (int i = 0; kTable[i]; ++i)
        if (std::strcmp(kTable[i], word) == 0) return i;
    return -1;
}

// The number of positions from, from + step, ... not past to.
double PositionCount(double from, double to, double step) {
    // The negated comparisons also turn NaN into 0 positions. A range with to below from counts as
    // empty, which FitRange uses to switch an axis off.
    if (!(to >= from) || !(step > 0.0)) return 0.0;
    // The small addition keeps a last step that rounding would lose: 0.3 / 0.1 comes out just
    // under 3, yet from 0 to 0.3 in steps of 0.1 there are 4 positions.
    return std::floor((to - from) / step + 1e-9) + 1.0;
}

// Positions an axis may hold while drawing; a guard for view-fitted ranges.
constexpr int kMaxAxisPositions = 100000;

// The cap is applied while the count is still a double, so the cast cannot overflow.
int AxisCount(const CoordinateSpec& spec, int entry) {
    double n = PositionCount(spec.from[entry], spec.to[entry], spec.step[entry]);
    return static_cast<int>(std::min<double>(n, kMaxAxisPositions));
}

// Multiplying from the start, rather than adding step after step, keeps far positions from
// drifting.
double AxisValue(const CoordinateSpec& spec, int entry, int k) { return spec.from[entry] + k * spec.step[entry]; }

}  // namespace

CoordinateGrid::CoordinateGrid() : Object(true, ObjectPickMask) {
    SetFileType("COORD", 1, 0);
    SetKeywords(kTable);
}

CoordinateGrid::~CoordinateGrid() = default;

Object* CoordinateGrid::Create() { return new (std::nothrow) CoordinateGrid(); }

int CoordinateGrid::ReadFromPath(const char* path) { return ReadFreshObject<CoordinateGrid>(path); }

const ObjectTypeRecord* CoordinateGrid::GetTypeRecord() {
    // The registry is asked once, on the first call, and the answer is kept.
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::CoordinateGrid);
    return record;
}

// Picks the first format whose divisor does not divide s evenly: 2.5 gives 0 (two decimals, m), 50
// gives 1 (whole m), 500 gives 2 (one decimal, km) and 5000 gives 3 (whole km). A multiple of all
// four, such as 200000, keeps the previous format.
int CoordinateGrid::LabelFormatFor(double s, int previous) {
    static const double divisors[] = {1.0, 100.0, 1000.0, 100000.0};
    for (int f = 0; f < 4; ++f)
        if (std::fmod(s, divisors[f]) != 0.0) return f;
    return previous;
}

const char* CoordinateGrid::LabelFormat(int format) { return kFormats[std::clamp(format, 0, 3)]; }

// Answers the step sizes to draw, finest first, each base times the one before. The finest is the
// smallest such size of at least 15 pixels; unusable input gives an empty list. Base 10 with
// pixelSize 1 and limit 100000 gives 100, 1000 and 10000.
std::vector<double> CoordinateGrid::DynamicLevels(double base, double pixelSize, double limit) {
    std::vector<double> levels;
    if (!(pixelSize > 0.0) || !std::isfinite(pixelSize) || !(base > 1.0) || !std::isfinite(base)) return levels;
    const double target = 15.0 * pixelSize;
    double s = base;
    // Bounds both loops, since a base barely above 1 changes s very little at each turn.
    int guard = 0;
    // A base that is already wide enough is divided down only while the result still reaches the
    // target: with base 10 and a target of 1.5, s stays 10 because 1 would be too small.
    if (s >= target) {
        while (s / base >= target && ++guard < 2000) s /= base;
    } else {
        s = base * base;
        while (s < target && ++guard < 2000) s *= base;
    }
    // The repeated multiplication or division can end at infinity or zero, and neither is a usable
    // step.
    if (!std::isfinite(s) || !(s > 0.0)) return levels;
    for (; s < limit && static_cast<int>(levels.size()) < kMaxLevels; s *= base) levels.push_back(s);
    return levels;
}

// ---- the header ----

int CoordinateGrid::HandleKeyword(int index, char** fields) {
    int i = 1;
    switch (index) {
        case kProject:
        case kReversedXY:
            Messages::RefusePrinted("%s is not yet supported by CoordinateGrid.\n", kTable[index]);
            return 1;
        case kDimensions: {
            // Worked out afresh by each DIMENSIONS line. DrawSpec uses it as the limit for dynamic
            // levels under a LOCAL reference.
            largestDimension = 0.0f;
            const char* axesWord = Field(1) ? Field(1) : "";
            int axis = 0;
            i = 2;
            for (const char* c = axesWord; *c; ++c) {
                // Each letter takes the next size field, so XYZ 100 200 50 sets x, y and z in
                // turn, while ZX 50 100 sets z to 50 and x to 100.
                if (*c == 'X' || *c == 'Y' || *c == 'Z') {
                    axis = *c - 'X';
                    dimensionAxes |= 0x10 << axis;
                }
                double size = 0.0;
                // A missing, unreadable or negative size refuses the header; 0 is accepted and
                // makes a flat box.
                if (!ReadFileNumber(Field(i), size) || size < 0.0) {
                    Messages::RefusePrinted("DIMENSIONS needs a size of 0 or more for each axis of %s.\n", axesWord);
                    return 1;
                }
                ++i;
                dimensions[axis] = static_cast<float>(size);
                largestDimension = std::max(largestDimension, dimensions[axis]);
            }
            return 0;
        }
        case kReference: {
            int w = WordIndex(Field(1));
            if (w != kLocal && w != kGlobal) {
                // An unknown word is only warned about: the line is accepted and the reference
                // stays as it was.
                Messages::WarnPrinted("Unknown REFERENCE %s: must be LOCAL or GLOBAL.\n", Field(1) ? Field(1) : "");
                return 0;
            }
            reference = w;
            return 0;
        }
        case kBackground:
            return HandleBackground();
        case kBgColor:
            NextFloat3(backgroundColour, i, false);
            return 0;
        case kLineColor:
            NextFloat3(lineColour, i, false);
            return 0;
        case kBackgroundOffset: {
            double d = NextDouble(i);
            // A value that is not finite becomes 0, because BuildPlanes adds this offset to plane
            // corners.
            backgroundOffset = std::isfinite(d) ? static_cast<float>(d) : 0.0f;
            return 0;
        }
        default:
            return Object::HandleKeyword(index, fields);
    }
}

// BACKGROUND n plane...: each plane word names the two axes it spans, then
// MIN for the minimum face of the third axis (else the maximum face).
int CoordinateGrid::HandleBackground() {
    // The count on the line is held between 0 and the number of words that follow it, so the loop
    // below never asks for a field beyond the end.
    long n = LeadingFileInteger(Field(1));
    if (n < 0) n = 0;
    const long found = std::max(0, FieldCount() - 2);
    if (n > found) {
        Messages::WarnPrinted("Not enough plane specifications.  %ld expected, but only %ld found.\n", n, found);
        n = found;
    }
    // A later BACKGROUND line replaces the planes of an earlier one.
    planes.clear();
    for (long p = 0; p < n; ++p) {
        const char* word = Field(static_cast<int>(2 + p));
        Plane plane;
        const char* c = word;
        // Letters are read up to the first M, and the remainder decides the face: XYMIN sets 0x10,
        // 0x20 and 0x100, while plain XY leaves an empty remainder and gets 0x200.
        for (; *c && *c != 'M'; ++c)
            if (*c == 'X' || *c == 'Y' || *c == 'Z') plane.flags |= 0x10 << (*c - 'X');
        plane.flags |= std::strcmp(c, "MIN") == 0 ? 0x100 : 0x200;
        planes.push_back(plane);
    }
    return 0;
}

// ---- the elements ----

int CoordinateGrid::Load(FILE* stream) {
    // The order matters: elements and planes are computed from the dimensions, offset and
    // reference, so the header has to be complete first.
    if (Object::Load(stream) != 0 || RefuseCutHeader()) return 1;
    if (!ReadElements()) return 1;
    BuildPlanes();
    RestartDraw();
    std::printf("\nDone loading.\n");
    std::fflush(stdout);
    SetModified(false);
    return 0;
}

// Reads until ReadElement answers something other than 0: -1 ends the list and the load succeeds,
// 1 makes the load fail.
bool CoordinateGrid::ReadElements() {
    for (;;) {
        int r = ReadElement();
        if (r == 1) return false;
        if (r == -1) return true;
    }
}

// A line holds an optional FRAGILE or TRANSIENT, the kind, the direction, one or two locations, an
// optional size for ticks and labels, and an optional spacing. The index i moves on only past
// optional words that are present, so the order of these steps is the order of the format.
int CoordinateGrid::ReadElement() {
    if (!ReadLine(false, true)) return -1;
    CoordinateSpec pattern;
    int i = 0;
    int w = WordIndex(Field(i));
    // The mode selects the drawing path: DrawInteractive leaves out FRAGILE elements and
    // DrawProgressive leaves out TRANSIENT ones.
    if (w == kFragile || w == kTransient) {
        pattern.displayMode = w;
        w = WordIndex(Field(++i));
    }
    // The range test relies on the kinds being consecutive in the keyword order, from kLines to
    // kGrid.
    if (w < kLines || w > kGrid) {
        Messages::RefusePrinted("Invalid coordinate specifier.  Must be one of ");
        Messages::RefusePrinted("LINES, TICKS, LABELS, TICKS_LABELS, or GRID.\n");
        return -1;
    }
    const int kind = w;
    const bool grid = kind == kGrid, ticksOrLabels = kind != kLines && kind != kGrid;
    // A GRID is stored as lines: GRID XY becomes lines along x placed through y, and lines along y
    // placed through x.
    pattern.kind = grid ? kLines : kind;
    ++i;

    // The direction: running axes, then '-' and placement axes.
    const char* direction = Field(i++);
    if (!direction) direction = "";
    bool running[3] = {false, false, false}, placed[3] = {false, false, false}, named[3] = {false, false, false};
    bool afterDash = false;
    // Ticks and labels run along one axis, so only the first letter of their direction is read.
    const size_t length = ticksOrLabels ? std::min<size_t>(std::strlen(direction), 1) : std::strlen(direction);
    for (size_t k = 0; k < length; ++k) {
        const char c = direction[k];
        if (c == '-') {
            afterDash = true;
            continue;
        }
        if (c != 'X' && c != 'Y' && c != 'Z') {
            Messages::RefusePrinted("Invalid character '%c' in direction specification %s\n", c, direction);
            return 1;
        }
        const int a = c - 'X';
        named[a] = true;
        if (grid)
            running[a] = placed[a] = true;
        else if (afterDash)
            placed[a] = true;
        else
            running[a] = true;
    }
    if (!running[0] && !running[1] && !running[2]) {
        Messages::RefusePrinted("Direction %s names no axis to run along.\n", direction);
        return 1;
    }

    // The locations: one per axis, and which word placed it (set 1 or 2).
    auto locationOf = [&](const char* word) {
        switch (WordIndex(word)) {
            case kMin: return kAtMin;
            case kMax: return kAtMax;
            case kMinMax: return kAtMinMax;
            case kThrough: return kAtThrough;
            default:
                Messages::RefusePrinted("Invalid location %s.  Must be one of MIN, MAX, MIN_MAX, or THROUGH\n",
                                word ? word : "");
                return 0;
        }
    };
    // Tests without a message, since the second location is optional and the word here may already
    // be the size or the spacing.
    auto isLocation = [](const char* word) {
        int x = WordIndex(word);
        return x == kMin || x == kMax || x == kMinMax || x == kThrough;
    };
    int location[3] = {0, 0, 0}, set[3] = {0, 0, 0};
    const int location1 = locationOf(Field(i++));
    // For a GRID the named axes are stepped through the box, and the one location given places the
    // axis left over.
    if (grid) {
        for (int a = 0; a < 3; ++a) {
            location[a] = placed[a] ? kAtThrough : location1;
            set[a] = placed[a] ? 1 : 2;
        }
    } else {
        int given = 0;
        for (int a = 0; a < 3; ++a)
            if (placed[a]) {
                location[a] = location1, set[a] = 1, ++given;
            }
        // Without placement axes after a dash, the first location goes to x, or to y if x is named
        // already. LINES X MIN MAX thus puts the lines at the minimum of y and, by the second
        // location below, at the maximum of z.
        if (given == 0) {
            const int extra = named[0] ? 1 : 0;
            location[extra] = location1, set[extra] = 1, named[extra] = true;
        }
        // With two placement axes named, both already hold the first location and no second one is
        // looked for.
        if (given < 2) {
            int location2 = 0;
            if (isLocation(Field(i))) location2 = locationOf(Field(i++));
            for (int a = 0; a < 3; ++a)
                if (!named[a] && set[a] == 0) location[a] = location2, set[a] = 2;
        }
    }

    double number = 0.0;
    // The size is recognised by being a number; anything else is left in place for the spacing
    // words.
    if (ticksOrLabels && ReadFileNumber(Field(i), number)) {
        pattern.size = static_cast<float>(number);
        ++i;
    }
    double spacing[3] = {0, 0, 0};
    bool hasSpacing = false;
    const int spacingWord = WordIndex(Field(i));
    if (spacingWord == kSpacingXyz) {
        for (int a = 0; a < 3; ++a) ReadFileNumber(Field(i + 1 + a), spacing[a]);
        hasSpacing = true;
    } else if (spacingWord == kSpacingEven || spacingWord == kSpacingDynamic) {
        ReadFileNumber(Field(i + 1), spacing[0]);
        if (spacingWord == kSpacingDynamic) {
            pattern.dynamic = true;
            // The levels come from multiplying and dividing by the base, which leads nowhere for 1
            // or less, so 10 stands in.
            if (!(spacing[0] > 1.0)) spacing[0] = 10.0;
            pattern.base = spacing[0];
        }
        spacing[1] = spacing[2] = spacing[0];
        hasSpacing = true;
    }
    // An axis run through the box needs a step to place its positions. Lines between faces need
    // none, so they may leave the spacing out.
    bool through = ticksOrLabels;  // their running axis is placed through the box
    for (int a = 0; a < 3; ++a) through = through || location[a] == kAtThrough;
    if (through && !hasSpacing) {
        Messages::WarnPrinted("THROUGH specified for %s without SPACING_EVEN, SPACING_XYZ, or SPACING_DYNAMIC.\n",
                      kTable[kind]);
        Messages::WarnPrinted("This %s will not be displayed.\n", kTable[kind]);
        // The element is dropped but the answer is 0, so the rest of the file is still read.
        return 0;
    }
    AddSpec(pattern, running, location, set, spacing, hasSpacing);
    return 0;
}

// One element for each running axis, in x, y, z order.
bool CoordinateGrid::AddSpec(const CoordinateSpec& pattern, const bool running[3], const int location[3],
                             const int set[3], const double spacing[3], bool hasSpacing) {
    (void)hasSpacing;
    // Each running axis gets its own copy of the pattern, so LINES XY yields up to two specs.
    for (int r = 0; r < 3; ++r) {
        if (!running[r]) continue;
        CoordinateSpec spec = pattern;
        spec.axes[0] = r;
        int others[2], n = 0;
        for (int a = 0; a < 3; ++a)
            if (a != r) others[n++] = a;
        // Set 1 first, then set 2 (always placement axis 2), then the rest.
        auto rank = [set](int a) { return set[a] == 0 ? 3 : set[a]; };
        // Swaps only when strictly lower, so equal ranks keep x, y, z order. For a run along x
        // with y in set 2 and z in set 1, the axes become x, z, y.
        if (rank(others[1]) < rank(others[0])) std::swap(others[0], others[1]);
        spec.axes[1] = others[0];
        spec.axes[2] = others[1];
        // Remembered for FitSpecToView, which refits only the placement axes that run through the
        // box.
        spec.through1 = location[spec.axes[1]] == kAtThrough;
        spec.through2 = location[spec.axes[2]] == kAtThrough;
        SpecRange(spec, 1, location[spec.axes[1]], spacing);
        SpecRange(spec, 2, location[spec.axes[2]], spacing);
        // Lines need just their two ends along the running axis, while ticks and labels need every
        // step of it.
        SpecRange(spec, 0, pattern.kind == kLines ? kAtMinMax : kAtThrough, spacing);
        spec.labelFormat = LabelFormatFor(spec.step[0], 3);
        // The product is taken in doubles so that huge counts cannot overflow. Dynamic specs are
        // exempt because their ranges are fitted again to the view at each drawing, and a refusal
        // skips this running axis alone.
        const double positions = PositionCount(spec.from[0], spec.to[0], spec.step[0]) *
                                 PositionCount(spec.from[1], spec.to[1], spec.step[1]) *
                                 PositionCount(spec.from[2], spec.to[2], spec.step[2]);
        if (!spec.dynamic && positions > kMaxPositions) {
            Messages::WarnPrinted("This %s would put more than %.0f positions on the box and will not be displayed.\n",
                          kTable[pattern.kind], kMaxPositions);
            continue;
        }
        specs.push_back(spec);
    }
    return true;
}

// The positions of entry's axis for a location.
void CoordinateGrid::SpecRange(CoordinateSpec& spec, int entry, int location, const double spacing[3]) {
    const int axis = spec.axes[entry];
    const double dimension = dimensions[axis];
    double& from = spec.from[entry];
    double& to = spec.to[entry];
    double& step = spec.step[entry];
    if (location == kAtThrough) {
        step = spacing[axis];
        // A spacing that is missing, zero or negative becomes 1, as the positions could not be
        // counted without a positive step.
        if (!(step > 0.0)) step = 1.0;
        if (reference == kLocal) {
            from = 0.0;
        } else {
            // On multiples of the step in geographic coordinates.
            from = step - std::fmod(geoRef[axis], step);
            if (from >= step) from -= step;
        }
        to = dimension;
    } else {
        // With the whole dimension as its step, MIN_MAX counts exactly two positions, 0 and the
        // dimension, while MIN or MAX alone gives one. A dimension of 0 still needs a positive
        // step, hence the 1.
        step = dimension > 0.0 ? dimension : 1.0;
        from = (location & kAtMin) ? 0.0 : dimension;
        to = (location & kAtMax) ? dimension : 0.0;
    }
}

// Each plane's corners on its face, offset outside the box.
void CoordinateGrid::BuildPlanes() {
    for (Plane& plane : planes) {
        int spanned[2] = {0, 1}, n = 0, normal = 2;
        // Only the first two axes named, in x, y, z order, span the plane.
        for (int a = 0; a < 3 && n < 2; ++a)
            if (plane.flags & (0x10 << a)) spanned[n++] = a;
        if (n < 2) {
            // A word naming fewer than two axes: the floor.
            spanned[0] = 0, spanned[1] = 1;
        }
        // The axis indexes add up to 3, so a plane over x and z (0 + 2) has axis 1, y, as its
        // normal.
        normal = 3 - spanned[0] - spanned[1];
        const float level = (plane.flags & 0x100) ? -backgroundOffset : dimensions[normal] + backgroundOffset;
        const float di = dimensions[spanned[0]], dj = dimensions[spanned[1]];
        // The corners go round the rectangle; in another order the quad drawn by DrawPlanes would
        // cross itself.
        const float corner[4][2] = {{0, 0}, {0, dj}, {di, dj}, {di, 0}};
        for (int c = 0; c < 4; ++c) {
            plane.corners[c][spanned[0]] = corner[c][0];
            plane.corners[c][spanned[1]] = corner[c][1];
            plane.corners[c][normal] = level;
        }
    }
}

// ---- drawing ----

CoordinateGrid::ViewInfo CoordinateGrid::ViewOf(const DrawContext& context) {
    ViewInfo v;
    // The eye is taken relative to the object's position, as FitRange compares it with the box's
    // own coordinates. Without a state the position counts as the origin.
    const float* p = state ? state->GetPosition(PoseCurrentPosition) : nullptr;
    for (int k = 0; k < 3; ++k) v.eye[k] = context.view.position[k] - (p ? p[k] : 0.0f);
    // The view manager's ratio A (500 / view scale) and view distance (1600
    // / view scale), from ratio B (2100 / view scale).
    v.ratioA = context.view.ratioB * (500.0 / 2100.0);
    v.distance = context.view.ratioB * (1600.0 / 2100.0);
    v.pixelSize = context.view.pixelSize;
    return v;
}

void CoordinateGrid::DrawPlanes() {
    if (planes.empty()) return;
    glColor3fv(backgroundColour);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    for (const Plane& plane : planes)
        for (const auto& corner : plane.corners) glVertex3fv(corner);
    glEnd();
}

// A fixed spec is drawn once with the ranges worked out at loading. A dynamic one is drawn once
// per level, each coarser level with a line one unit wider, so the main divisions stand out.
void CoordinateGrid::DrawSpec(const CoordinateSpec& spec, const ViewInfo& view) {
    if (!spec.dynamic) {
        levelScale = 1.0;
        glLineWidth(1.0f);
        DrawSpecLines(spec);
        return;
    }
    // Levels stop below the box's largest side for a LOCAL reference and below 100000 for a GLOBAL
    // one.
    const double limit = reference == kGlobal ? 100000.0 : largestDimension;
    CoordinateSpec level = spec;  // the levels fit a copy: the base stays
    float width = 1.0f;
    for (double s : DynamicLevels(spec.base, view.pixelSize, limit)) {
        // Ticks and label gaps grow with the level: base 10 at a step of 1000 gives a scale of
        // 100. DrawSpecLines reads this member, so it has to be set before that call.
        levelScale = s / spec.base;
        FitSpecToView(level, s, view);
        glLineWidth(width);
        DrawSpecLines(level);
        width += 1.0f;
    }
    levelScale = 1.0;
}

// Sets the steps and ranges of one level around the eye. Placement axes fixed to a face keep the
// range they got at loading.
void CoordinateGrid::FitSpecToView(CoordinateSpec& spec, double s, const ViewInfo& view) {
    const double t = (view.distance / (10.0 * view.pixelSize)) * s - (view.ratioA + view.distance);
    double r = t > view.ratioA ? t / 8.0 : view.ratioA / 8.0;
    // A reach r below 8 steps is widened: with s = 100, 500 becomes 800, while 300, being under 4
    // steps, is only doubled to 600.
    if (r < 8.0 * s) r = r >= 4.0 * s ? 8.0 * s : 2.0 * r;
    spec.step[0] = s;
    FitRange(spec, 0, r, s, spec.kind == kLines, view);
    if (spec.through1) {
        spec.step[1] = s;
        FitRange(spec, 1, r, s, false, view);
    }
    if (spec.through2) {
        spec.step[2] = s;
        FitRange(spec, 2, r, s, false, view);
    }
    spec.labelFormat = LabelFormatFor(s, spec.labelFormat);
}

// Cuts the stretch from eye - r to eye + r down to the box and moves its start up to a step
// position.
void CoordinateGrid::FitRange(CoordinateSpec& spec, int entry, double r, double s, bool lines, const ViewInfo& view) {
    const int axis = spec.axes[entry];
    const double dimension = dimensions[axis];
    double from = view.eye[axis] - r, to = view.eye[axis] + r;
    if (from > dimension || to < 0.0) {
        spec.from[entry] = 0.0;
        // An end below the start makes PositionCount answer 0, and DrawSpecLines returns early for
        // such a running line.
        spec.to[entry] = -1.0;  // nothing on this axis
        return;
    }
    if (from < 0.0) from = 0.0;
    if (reference == kGlobal && !lines) {
        // Steps are aligned in geographic terms: geoRef + from = 1030 with s = 100 adds 70. A
        // negative sum makes add exceed s, and one step is then taken off: -30 gives 130, so 30 is
        // added and the start falls on 0.
        const double add = s - std::fmod(geoRef[axis] + from, s);
        from += add > s ? add - s : add;
    } else if (from != 0.0) {
        // Here the start moves up to a multiple counted from the box's own corner: 130 with s =
        // 100 becomes 200. A start of 0 stays, so the face itself is kept.
        from += s - std::fmod(from, s);
    }
    if (to > dimension) to = dimension;
    spec.from[entry] = from;
    spec.to[entry] = to;
}

// Has to run before the specs are drawn, since DrawLabelAt uses both the label layout and the
// projected middle of the box.
void CoordinateGrid::BeginLabels(const DrawContext& context) {
    labels = context.labels;
    hasLabelCentre = LabelAnchor(0.5 * dimensions[0], 0.5 * dimensions[1], 0.5 * dimensions[2], labelCentre);
}

// A label reads rightwards from its point, but one of a vertical edge reads
// away from the box's middle: from most views the labels of a vertical edge
// and of the floor edge that meets it stand side by side on the screen, and
// they then spread apart.  A label is left out where it would cover one
// already there (of this grid or of another).
void CoordinateGrid::DrawLabelAt(const CoordinateSpec& spec, const double q[3], double c) {
    // A LOCAL label shows the distance from the box's corner, a GLOBAL one adds the geoRef of the
    // running axis. With format 2 a value of 12500 is scaled and prints as 12.5 km.
    double value = reference == kLocal ? c : c + geoRef[spec.axes[0]];
    if (spec.labelFormat >= 2) value *= 0.001;
    char text[64];
    std::snprintf(text, sizeof text, LabelFormat(spec.labelFormat), value);
    double anchor[2];
    // A point that gets no anchor on the screen has no label.
    if (!LabelAnchor(q[0], q[1], q[2], anchor)) return;
    const double width = LabelTextWidth(text) + 2.0;  // with the halo
    const bool vertical = spec.axes[0] == 2;
    const double centre = vertical && hasLabelCentre ? labelCentre[0] : anchor[0];
    const double dx = LabelLayout::AwayFrom(anchor[0], centre, width, vertical ? 3.0 : 1.0);
    // Helvetica 10 reaches 3 pixels below its base line and 10 above.
    const LabelBox box{anchor[0] + dx, anchor[1] - 3.0, anchor[0] + dx + width, anchor[1] + 11.0};
    // Without a layout in the context no overlap test is made and every label is drawn.
    if (labels && !labels->Claim(box, text)) return;
    glColor3fv(lineColour);
    ::DrawLabelAt(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(dx),
                  0.0f, text, true);
}

void CoordinateGrid::DrawSpecLines(const CoordinateSpec& spec) {
    // L is the full tick length, h its half, and o the distance of a label from its point, just
    // beyond the tick's end: size 2 at scale 1 gives h = 1 and o = 1.1.
    const double L = spec.size * levelScale, h = L / 2.0, o = levelScale * 0.1 + h;
    const int run = spec.axes[0], axis1 = spec.axes[1], axis2 = spec.axes[2];
    const int n0 = AxisCount(spec, 0), n1 = AxisCount(spec, 1), n2 = AxisCount(spec, 2);
    glColor3fv(lineColour);
    glNormal3f(0.0f, 0.0f, 1.0f);
    if (spec.kind == kLines) {
        if (!(spec.to[0] >= spec.from[0])) return;
        glBegin(GL_LINES);
        // One line for every pair of placement positions, so MIN_MAX on both axes draws the four
        // parallel edges of the box.
        for (int ka = 0; ka < n1; ++ka)
            for (int kb = 0; kb < n2; ++kb) {
                double p[3];
                p[axis1] = AxisValue(spec, 1, ka);
                p[axis2] = AxisValue(spec, 2, kb);
                p[run] = spec.from[0];
                glVertex3dv(p);
                p[run] = spec.to[0];
                glVertex3dv(p);
            }
        glEnd();
        return;
    }
    const bool ticks = spec.kind == kTicks || spec.kind == kTicksLabels;
    // Inside this method the name hides the member labels, the layout, which DrawLabelAt uses.
    const bool labels = spec.kind == kLabels || spec.kind == kTicksLabels;
    for (int ka = 0; ka < n1; ++ka)
        for (int kb = 0; kb < n2; ++kb)
            for (int kc = 0; kc < n0; ++kc) {
                double p[3];
                const double a = AxisValue(spec, 1, ka), b = AxisValue(spec, 2, kb), c = AxisValue(spec, 0, kc);
                p[axis1] = a, p[axis2] = b, p[run] = c;
                if (ticks) {
                    glBegin(GL_LINES);
                    // A tick is a small cross with a stroke along each axis. The stroke along the
                    // running axis is left out at the first and last positions of placement axis
                    // 1.
                    for (int axis : {axis1, axis2, run}) {
                        if (axis == run && (ka == 0 || ka == n1 - 1)) continue;
                        double e[3] = {p[0], p[1], p[2]};
                        e[axis] = p[axis] - h;
                        glVertex3dv(e);
                        e[axis] = p[axis] + h;
                        glVertex3dv(e);
                    }
                    glEnd();
                }
                if (!labels) continue;
                double q[3] = {p[0], p[1], p[2]};
                // Only the first and last positions of placement axis 1 carry labels, pushed
                // outwards by o; those between are skipped, so the inside of the box stays free of
                // text.
                if (ka == 0)
                    q[axis1] = a - o;
                else if (a + spec.step[1] > spec.to[1])
                    q[axis1] = a + o;
                else
                    continue;
                // Labels of a vertical run are limited to the ends of placement axis 2 as well,
                // which leaves them at the outer uprights only.
                if (run == 2) {
                    if (kb == 0)
                        q[axis2] = b - L;
                    else if (b + spec.step[2] > spec.to[2])
                        q[axis2] = b + L;
                    else
                        continue;
                }
                // The label at the start of the run moves back past the corner.
                if (c <= 0.0) q[run] = c - o;
                DrawLabelAt(spec, q, c);
            }
}

// Draws all the elements in one call, then resets the progressive state so that DrawProgressive
// begins again with the first element.
void CoordinateGrid::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    const ViewInfo view = ViewOf(context);
    BeginLabels(context);
    DrawPlanes();
    for (const CoordinateSpec& spec : specs)
        if (spec.displayMode != kFragile) DrawSpec(spec, view);
    RestartDraw();
}

// Draws one element per call and answers true once none is left. The caller repeats it until then;
// after that it answers true at once until RestartDraw is called.
bool CoordinateGrid::DrawProgressive(int eye, const DrawContext& context) {
    if (progress != 0 || progressiveSpec >= specs.size()) {
        progress = 1;
        return true;
    }
    BeginLabels(context);
    // The planes are drawn at every step, not just the first. A TRANSIENT element draws nothing
    // itself but still uses up its step.
    DrawPlanes();
    const CoordinateSpec& spec = specs[progressiveSpec];
    if (spec.displayMode != kTransient) DrawSpec(spec, ViewOf(context));
    // In stereo the index moves on only with the dominant eye, so that eye has to be drawn second
    // for both eyes to show the same element.
    if (eye == context.dominantEye || eye == 2) ++progressiveSpec;
    return false;
}

// Also called by Load, because an index left from the old elements would not fit the new ones.
void CoordinateGrid::RestartDraw() {
    progress = 0;
    progressiveSpec = 0;
}

// The box runs from the object's origin to its dimensions. The background offset and the labels,
// which reach outside it, are not included.
bool CoordinateGrid::GetExtent(double out[6]) {
    Extent box;
    box.Add(0, 0, 0);
    box.Add(dimensions[0], dimensions[1], dimensions[2]);
    return box.ToBounds(out);
}
