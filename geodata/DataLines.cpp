// Data lines: reading record blocks, tube rings, drawing with thinning,
// colouring, text commands and the wrapper channels; see DataLines.h.
#include "geodata/DataLines.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/DrawContext.h"
#include "core/TclWords.h"
#include "core/InputMediator.h"
#include "core/PackedNormal.h"
#include "core/Vec3.h"
#include "geodata/ColourCode.h"
#include "geodata/GeoDataWords.h"

// Reads sets of polylines from record blocks, keeps each with its points, colours and optional
// tube rings, and draws them through OpenGL as lines, tubes or both. Loading takes the header
// words first, then the records, and builds the rings last, since they derive from the finished
// points. The interactive pass draws the whole set with points and facets thinned by a factor,
// while the progressive pass draws full detail in small batches and remembers where it stopped.
// Text commands and the channel methods edit the same records in place, so rings must be rebuilt
// when a point of a tube moves.
const char* const DataLines::Keywords[] = {KV_GEODATA_SHARED_KEYWORDS(KV_KEYWORD_WORD)
                                           KV_DATA_LINES_WORDS(KV_KEYWORD_WORD) ""};

namespace {
// Segments drawn per progressive step.
constexpr int kProgressiveBatch = 10;
// Upper limit of the init command, 4194304 lines; a larger count is refused before anything is
// allocated.
constexpr int kMaxInit = 1 << 22;

// The unit circle in 6-degree steps, 61 entries (the last repeats the first).
struct UnitCircle {
    float sine[61], cosine[61];
    UnitCircle() {
        for (int k = 0; k < 60; ++k) {
            // 0.10471975 is pi / 30, 6 degrees in radians, so entry 15 stands at 90 degrees.
            sine[k] = std::sin(k * 0.10471975f);
            cosine[k] = std::cos(k * 0.10471975f);
        }
        sine[60] = sine[0];
        cosine[60] = cosine[0];
    }
};
const UnitCircle& Circle() {
    // Built on the first call and shared by all sets from then on.
    static const UnitCircle circle;
    return circle;
}

}  // namespace

DataLines::DataLines() : GeoData(SharedSlotCount, "DATA_LINES", Keywords) {
    // Unless changed later, interactive drawing thins both the points along a line and the facets
    // around a tube.
    degradation = KwFacetsNth;
    // Fills the shared table now, so that the first ring built does not pay for it.
    Circle();
}

DataLines::~DataLines() = default;

// Gives null when the object itself cannot be allocated, so the caller has to test the result.
Object* DataLines::Create() { return new (std::nothrow) DataLines(); }

const ObjectTypeRecord* DataLines::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::DataLines);
    return record;
}

// ---- header ----

int DataLines::HandleKeyword(int index, char** fields) {
    if (index == KwLine) {
        const int word = WordAt(fields, 1, true);
        // An unknown word fails the header line and leaves the mode as it was.
        if (word < 0) return 1;
        lineMode = word;
        return 0;
    }
    if (index == KwTube) {
        const int word = WordAt(fields, 1, true);
        if (word < 0) return 1;
        tubeMode = word;
        if (word != KwOff && Field(2) && std::strcmp(Field(2), "FACETS") == 0) {
            const char* count = Field(3) ? Field(3) : "";
            // The range test is written negated so that a NaN also ends in the warning branch. A
            // fraction is cut off: 7.9 gives 7 facets. BuildRings divides 60 by this number, so it
            // must stay between 3 and 60.
            const double n = LeadingFileNumber(count);
            // Beyond 60 every facet would lie at one angle of the table, and
            // the rings would only take memory.
            if (!(n >= 3.0 && n <= kMaxFacets)) {
                Messages::WarnPrinted("Invalid number of FACETS (%s.  Setting value to 20.\n", count);
                facets = 20;
            } else {
                facets = int(n);
            }
        }
        return 0;
    }
    return GeoData::HandleKeyword(index, fields);
}

// ---- loading ----

void DataLines::ReadRecordColour(Polyline& line, int& i) {
    // Fills entry 0 of arrays that StartRecordColours must have sized before. Attributes win over
    // RGB, and RGB over letter codes. The index i is shared with the caller and moves past what
    // was read; a missing code word leaves it in place.
    if (!(colourMode & ColourPerRecord)) return;
    if (AttributeColoured()) {
        line.attributes[0] = float(NextDouble(i));
    } else if (colourMode & ColourRGB) {
        for (int c = 0; c < 3; ++c) line.colours[size_t(c)] = float(NextDouble(i));
    } else if (colourMode & ColourCodes) {
        const char* word = Field(i);
        const float* entry = ColourCodeTable[ColourCode(word ? word[0] : '\0')];
        std::copy(entry, entry + 3, line.colours.begin());
        if (word) ++i;
    }
}

// Appends one point and, in the per-element modes, exactly one colour entry with it, so that point
// k and colour k stay paired: three floats of RGB, or one attribute with four colour bytes.
void DataLines::ReadPoint(Polyline& line) {
    for (int c = 0; c < 3; ++c) line.points.push_back(float(SlotNumber(SlotX + c)));
    if (!(colourMode & ColourPerElement)) return;
    if (AttributeColoured()) {
        line.attributes.push_back(float(SlotNumber(SlotAttribute)));
        // Opaque white holds the place until the records are recoloured from a table.
        line.attributeColours.insert(line.attributeColours.end(), {255, 255, 255, 255});
        return;
    }
    // White stands unless the file has colour columns; a letter code, where present, overrides the
    // RGB values just read.
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    if (ColumnOfSlot(SlotRed) >= 0)
        for (int c = 0; c < 3; ++c) rgb[c] = float(SlotNumber(SlotRed + c));
    if ((colourMode & ColourCodes) && ColumnOfSlot(SlotAttribute) >= 0) {
        const float* entry = ColourCodeTable[ColourCode(SlotLetter(SlotAttribute))];
        std::copy(entry, entry + 3, rgb);
    }
    line.colours.insert(line.colours.end(), rgb, rgb + 3);
}

// Appends one polyline and fills it in file order: record line, colour, size and text, then the
// points. False ends the reading, either because the record line gave no positive count or because
// no point followed it.
bool DataLines::ReadRecord(int k) {
    const int n = ReadRecordLine(k);
    if (n < 1) return false;
    records.emplace_back();
    Polyline& line = records.back();
    line.facets = facets;
    // The declared count is capped here, so a huge number in a damaged file cannot claim memory
    // before its points have been read; longer lines simply grow.
    line.points.reserve(size_t(3 * std::min(n, kBlockReserveLimit)));
    StartRecordColours(line);
    // The colour starts at field 2. ReadRecordColour advances i, and size and text are read from
    // there, so these two calls cannot change places.
    int i = 2;
    ReadRecordColour(line, i);
    ReadRecordSizeAndText(k, i);
    if (ReadRecordPoints(n, [&] { ReadPoint(line); }) == 0 && n > 0) {
        // A line without points is no line: reading ends before it.
        records.pop_back();
        ReportShortFile(k);
        return false;
    }
    // Uses the number of points actually held, not the declared n. Projection comes before the
    // bounds and rings, which Load derives from the projected points.
    ProjectData(line.Count(), line.points.data(), false);
    return true;
}

int DataLines::Load(FILE* stream) {
    if (Object::Load(stream) != 0) return 1;
    // Tested after the base class has loaded its part, and before any record is read.
    if (colourMode & ColourTexture) {
        Messages::RefusePrinted("Invalid COLOR parameter\n");
        return 1;
    }
    if (PrepareRecordArrays() != 0) return 1;
    ReadRecordBlocks(records, [this](int k) { return ReadRecord(k); });
    StoreBoundsOfRecords(records, &Polyline::points);
    // Needs all points and sizes in place, since ring positions come from both.
    Rebuild();
    SetChannelCount(recordCount);
    return 0;
}

// ---- tubes ----

void DataLines::Rebuild() {
    // Without tubes no ring memory is taken; DrawSegmentTube checks for that by size.
    if (tubeMode == KwOff) return;
    for (int r = 0; r < int(records.size()); ++r) BuildRings(r, 0, records[size_t(r)].Count() - 1);
}

// Computes the rings of points first to last of record r. Each ring lies across the local
// direction of the line: two unit vectors a and b perpendicular to the tangent span its plane, and
// f corners are placed around the point by the circle table.
void DataLines::BuildRings(int r, int first, int last) {
    Polyline& line = records[size_t(r)];
    const int n = line.Count();
    const int f = line.facets;
    // Resizing zeroes every ring of the line, so a call that triggers it must cover all points, as
    // Rebuild does. A partial call relies on the arrays already having the right size.
    if (line.ringVertices.size() != size_t(n * f * 3)) {
        line.ringVertices.assign(size_t(n * f * 3), 0.0f);
        line.ringNormals.assign(size_t(n * f * 3), 0);
    }
    const UnitCircle& circle = Circle();
    // The same size value serves as tube radius here and as line width when lines are drawn.
    const float radius = sizeMode == SizeConstant ? sizeFactor : RecordSize(r);
    // The range is clipped to the line, so callers may pass one before the first point or one past
    // the last.
    for (int j = std::max(first, 0); j <= last && j < n; ++j) {
        const float* p = &line.points[size_t(3 * j)];
        float t[3] = {0.0f, 0.0f, 0.0f};
        for (int c = 0; c < 3; ++c) {
            // The steps before and after the point add up to the chord between its neighbours.
            // With x at 0, 1 and 3, the middle point gets 1 + 2 = 3; an end point has just one
            // step.
            if (j > 0) t[c] += p[c] - p[c - 3];
            if (j < n - 1) t[c] += p[c + 3] - p[c];
        }
        // A lone point, coincident points or a line that doubles back exactly give no direction;
        // the x axis stands in, so the cross products below do not vanish.
        if (t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f) t[0] = 1.0f;
        // The helper must not be parallel to the tangent. For a vertical line (0, 0, 1) would be,
        // so x is added whenever the tangent has almost no x part: tangent (0, 0, 1) with helper
        // (1, 0, 1) gives a = (0, 1, 0).
        const float u[3] = {(t[0] >= -0.0001f && t[0] <= 0.0001f) ? 1.0f : 0.0f, 0.0f, 1.0f};
        float a[3], b[3];
        vec3::Cross(t, u, a);
        vec3::NormaliseIfLong(a, 0.0001f);
        vec3::Cross(a, t, b);
        vec3::NormaliseIfLong(b, 0.0001f);
        for (int k = 0; k < f; ++k) {
            // Picks evenly spaced table entries: 20 facets take every third one, 18 degrees apart.
            const int e = k * (60 / f);
            float normal[3];
            for (int c = 0; c < 3; ++c) normal[c] = a[c] * circle.cosine[e] + b[c] * circle.sine[e];
            // Rings lie one after another, f corners each: with 20 facets, corner 5 of ring 2
            // starts at (2 * 20 + 5) * 3 = 135. DrawSegmentTube uses the same formula, so both
            // must change together.
            const size_t at = size_t((j * f + k) * 3);
            PackNormal(normal, &line.ringNormals[at]);
            for (int c = 0; c < 3; ++c) line.ringVertices[at + size_t(c)] = p[c] + radius * normal[c];
        }
    }
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
}

// ---- drawing ----

int DataLines::Stride(float detail) const {
    // A larger detail value means coarser drawing, here and in FacetStep; 0 draws everything.
    if (degradation != KwNth && degradation != KwFacetsNth) return 1;
    // Detail 0 gives 1, 0.5 gives int(1.9) = 1, and 0.8 gives int(4.2) = 4. The 2.1 keeps the
    // divisor above zero up to detail 1.
    return std::max(1, int(2.1 / (2.1 - 2.0 * double(detail))));
}

int DataLines::FacetStep(float detail) const {
    if (degradation != KwFacets && degradation != KwFacetsNth) return 1;
    // With 20 facets the factor is 20 / 3 - 1 = 5, so detail 0.5 gives int(3.5) = 3 and detail 1
    // gives 6. The step never exceeds a third of the facets there, which leaves a tube at least
    // three sides.
    return std::max(1, int(float(facets / 3 - 1) * detail + 1.0f));
}

bool DataLines::Shows(int mode, bool interactive) const {
    // Fragile parts vanish during interactive drawing and transient parts appear only then; other
    // words, such as off, show nothing.
    return mode == KwOn || (mode == KwFragile && !interactive) || (mode == KwTransient && interactive);
}

void DataLines::SetColour(const Polyline& line, int c) const {
    if (AttributeColoured()) {
        // When the entry is missing, no colour is set and the current OpenGL colour stays in
        // force.
        if (size_t(4 * c + 3) < line.attributeColours.size()) glColor4ubv(&line.attributeColours[size_t(4 * c)]);
    } else if (size_t(3 * c + 2) < line.colours.size()) {
        glColor3fv(&line.colours[size_t(3 * c)]);
    }
}

void DataLines::PointColour(const Polyline& line, int c) const {
    // A constant colour overrides whatever the line stores. Otherwise entry c belongs to point c
    // only in the per-element modes; a record colour sits in entry 0.
    if (colourMode & ColourConstant)
        glColor3fv(ConstantColour());
    else
        SetColour(line, (colourMode & ColourPerElement) ? c : 0);
}

void DataLines::DrawSegment(int r, int a, bool interactive, int span, int facetStep) const {
    const Polyline& line = records[size_t(r)];
    const int b = a + span;
    // Refuses a segment reaching past the last point, so the indexing below stays in range.
    if (a < 0 || b >= line.Count() || span < 1) return;
    if (Shows(lineMode, interactive)) {
        glShadeModel(GL_SMOOTH);
        if (sizeMode != SizeConstant) {
            const float width = RecordSize(r);
            // OpenGL rejects widths of zero or less, so the previous width stays. A constant size
            // is set once by the drawing pass instead.
            if (width > 0.0f) glLineWidth(width);
        }
        glBegin(GL_LINES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        PointColour(line, a);
        glVertex3fv(&line.points[size_t(3 * a)]);
        PointColour(line, b);
        glVertex3fv(&line.points[size_t(3 * b)]);
        glEnd();
    }
    if (Shows(tubeMode, interactive)) DrawSegmentTube(r, a, b, facetStep);
}

void DataLines::DrawRecordLines(int r, bool interactive, int stride) const {
    const Polyline& line = records[size_t(r)];
    const int n = line.Count();
    // Both helpers below count on at least two points and a positive stride; a stride of 0 would
    // never end their loops.
    if (!Shows(lineMode, interactive) || n < 2 || stride < 1) return;
    glShadeModel(GL_SMOOTH);
    if (sizeMode != SizeConstant) {
        const float width = RecordSize(r);
        if (width > 0.0f) glLineWidth(width);
    }
    glNormal3f(0.0f, 0.0f, 1.0f);
    if (!DrawStridedStrip(line, stride)) DrawRecordSegments(line, stride);
}

bool DataLines::DrawStridedStrip(const Polyline& line, int stride) const {
    const int n = line.Count();
    // Only then does each vertex need a colour of its own; in the other cases one colour set
    // before the draw covers the strip.
    const bool perPoint = (colourMode & ColourPerElement) && !(colourMode & ColourConstant);
    const bool attribute = AttributeColoured();
    // Points whose colours are missing (a set built by command) take the
    // segment-by-segment path, which checks every colour it reads.
    if (perPoint && (attribute ? line.attributeColours.size() < size_t(4 * n) : line.colours.size() < size_t(3 * n)))
        return false;
    // The segments (0, s), (s, 2s), ... and the piece to the last point join
    // up: one strip through those points, gathered into arrays of their own
    // when the stride skips points.  The last piece goes in the same draw: a
    // segment of its own in immediate mode after each array draw costs a
    // software renderer more than the whole strip, and drawing by index
    // would hand the renderer every point between.
    const float* points = line.points.data();
    const void* colours = attribute ? static_cast<const void*>(line.attributeColours.data())
                                    : static_cast<const void*>(line.colours.data());
    GLsizei count = GLsizei(n);
    if (stride > 1) {
        // The gathered arrays are scratch members that the next thinned line overwrites, and
        // filling them may move them. Their addresses are therefore taken after this call and used
        // up by the draw below.
        GatherStrip(line, stride, perPoint, attribute);
        points = stripPoints.data();
        colours = attribute ? static_cast<const void*>(stripAttributeColours.data())
                            : static_cast<const void*>(stripColours.data());
        count = GLsizei(stripPoints.size() / 3);
    }
    // Saves the array state, so that no pointer into these vectors stays enabled for later
    // drawing.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points);
    if (perPoint) {
        glEnableClientState(GL_COLOR_ARRAY);
        if (attribute)
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
        else
            glColorPointer(3, GL_FLOAT, 0, colours);
    } else {
        PointColour(line, 0);
    }
    glDrawArrays(GL_LINE_STRIP, 0, count);
    glPopClientAttrib();
    return true;
}

void DataLines::GatherStrip(const Polyline& line, int stride, bool perPoint, bool attribute) const
{
    const int n = line.Count();
    stripPoints.clear();
    stripColours.clear();
    stripAttributeColours.clear();
    auto take = [&](int a) {
        stripPoints.insert(stripPoints.end(), &line.points[size_t(3 * a)], &line.points[size_t(3 * a + 3)]);
        if (!perPoint) return;
        if (attribute)
            stripAttributeColours.insert(stripAttributeColours.end(), &line.attributeColours[size_t(4 * a)],
                                         &line.attributeColours[size_t(4 * a + 4)]);
        else
            stripColours.insert(stripColours.end(), &line.colours[size_t(3 * a)], &line.colours[size_t(3 * a + 3)]);
    };
    // Stops short of the last point, which is then added once. Ten points at stride 4 give 0, 4, 8
    // and 9; nine points give 0, 4 and 8.
    for (int a = 0; a < n - 1; a += stride) take(a);
    take(n - 1);
}

void DataLines::DrawRecordSegments(const Polyline& line, int stride) const {
    const int n = line.Count();
    glBegin(GL_LINES);
    for (int a = 0; a < n - 1; a += stride) {
        // Shortens the last piece to end at the last point: ten points at stride 4 give 0-4, 4-8
        // and 8-9.
        const int b = a + stride < n ? a + stride : n - 1;
        PointColour(line, a);
        glVertex3fv(&line.points[size_t(3 * a)]);
        PointColour(line, b);
        glVertex3fv(&line.points[size_t(3 * b)]);
    }
    glEnd();
}

void DataLines::DrawSegmentTube(int r, int a, int b, int facetStep) const {
    const Polyline& line = records[size_t(r)];
    const int f = line.facets;
    // Rings that were not built, or built for another number of points or facets, draw nothing
    // rather than being read out of range.
    if (line.ringVertices.size() != size_t(line.Count() * f * 3)) return;
    // Picking only asks what is hit, so the lighting normals are left out.
    const bool normals = !IsPickDrawing();
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUAD_STRIP);
    auto corner = [&](int point, int k) {
        const size_t at = size_t((point * f + k) * 3);
        PointColour(line, point);
        if (normals) glNormal3sv(&line.ringNormals[at]);
        glVertex3fv(&line.ringVertices[at]);
    };
    // Each step adds one edge running from ring a to ring b. With 20 facets and step 6 the edges
    // are 0, 6, 12 and 18; the lower limit of 1 keeps the loop moving.
    for (int k = 0; k < f; k += std::max(1, facetStep)) {
        corner(a, k);
        corner(b, k);
    }
    // Repeats the first edge to close the tube.
    corner(a, 0);
    corner(b, 0);
    glEnd();
}

void DataLines::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    const bool pick = IsPickDrawing();
    // Picking and undegraded sets use detail 0, so every segment is drawn and can be hit.
    const float d = (pick || degradation == KwOff) ? 0.0f : factor;
    const int stride = Stride(d), facetStep = FacetStep(d);
    if (sizeMode == SizeConstant && sizeFactor > 0.0f) glLineWidth(sizeFactor);
    for (int r = 0; r < int(records.size()); ++r) {
        // The record index becomes the selection name, which tells the picker which line was hit.
        if (pick) glLoadName(GLuint(r));
        // Picking counts as not interactive here, so fragile parts can be picked and transient
        // ones cannot.
        DrawRecordLines(r, !pick, stride);
        if (!Shows(tubeMode, !pick)) continue;
        const int n = records[size_t(r)].Count();
        for (int a = 0; a < n - 1; a += stride) DrawSegmentTube(r, a, a + stride < n ? a + stride : n - 1, facetStep);
    }
    // Interactive drawing makes any partial progressive picture stale, so the next progressive
    // pass starts from the first segment.
    RestartDraw();
}

bool DataLines::DrawProgressive(int eye, const DrawContext& context) {
    (void)eye;
    if (progress || progressiveRecord >= int(records.size())) {
        progress = 1;
        return true;
    }
    if (sizeMode == SizeConstant && sizeFactor > 0.0f) glLineWidth(sizeFactor);
    int r = progressiveRecord, j = progressivePoint;
    // Only drawn segments count towards the batch; lines of fewer than two points are stepped
    // over. With lines of 4 and 20 points, the first call draws 3 segments of the first and 7 of
    // the second, and stops at record 1, point 7.
    for (int drawn = 0; drawn < kProgressiveBatch && r < int(records.size());) {
        if (j < records[size_t(r)].Count() - 1) {
            DrawSegment(r, j, false, 1, 1);
            ++j;
            ++drawn;
        } else {
            ++r;
            j = 0;
        }
    }
    // When the context does not advance progress, the position is kept and the next call draws the
    // same batch again.
    if (context.AdvancesProgress()) {
        progressiveRecord = r;
        progressivePoint = j;
    }
    // Still false after the last batch; the next call finds no record left and reports completion.
    return progress != 0;
}

void DataLines::RestartDraw() {
    progressiveRecord = 0;
    progressivePoint = 0;
    GeoData::RestartDraw();
}

void DataLines::TextureChanged(TextureMap*) { RecolourRecords(records); }

// ---- text commands ----

int DataLines::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    return TellAndRedraw(TellRecords(argc, argv, interp), argc, argv, interp);
}

int DataLines::ListCommands(Tcl_Interp* interp) {
    // The trailing space separates these words from the list the base class appends.
    Tcl_AppendResult(interp, "init position color size ", (char*)nullptr);
    return Object::ListCommands(interp);
}

// The set's own words; -1 for the others.  Each one changes what is drawn.
int DataLines::TellRecords(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1) return -1;
    const std::string word = Tcl_GetString(argv[0]);
    int i = 0;
    auto line = [&](int needed) {
        // Checks the argument count first, so argv[1] exists when it is read, and leaves a valid
        // record index in i.
        return argc >= needed && ReadTclInt(argv[1], i) && i >= 0 && i < int(records.size());
    };
    if (word == "init") {
        int n = 0;
        // Works on an empty set only, so it cannot replace lines that are already there.
        if (argc < 2 || !records.empty() || !ReadTclInt(argv[1], n) || n < 1 || n > kMaxInit) return TCL_ERROR;
        records.assign(size_t(n), Polyline());
        for (Polyline& l : records) {
            // Two points at the origin, one segment, to be placed by the position command.
            l.points.assign(6, 0.0f);
            l.colours.assign(3, 1.0f);
            l.facets = facets;
        }
        recordCount = n;
        lineMode = KwOn;
        tubeMode = KwOff;
        // Matches the single RGB colour given to each line above; modes, sizes and the channel
        // count must all agree with the n records.
        colourMode = ColourPerRecord | ColourRGB;
        sizeMode = SizePerRecord;
        wantSizes = true;
        sizes.assign(size_t(n), 1.0f);
        SetChannelCount(n);
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    if (word == "position") {
        float p[6];
        // Needs the word, the index and six numbers. All six are parsed before the copy, so a bad
        // number leaves the line unchanged; only its first two points are replaced.
        if (!line(8) || records[size_t(i)].Count() < 2) return TCL_ERROR;
        for (int k = 0; k < 6; ++k)
            if (!ReadTclFloat(argv[2 + k], p[k])) return TCL_ERROR;
        std::copy(p, p + 6, records[size_t(i)].points.begin());
        return TCL_OK;
    }
    if (word == "color") {
        float c[3];
        if (!line(5) || records[size_t(i)].colours.size() < 3) return TCL_ERROR;
        for (int k = 0; k < 3; ++k)
            if (!ReadTclFloat(argv[2 + k], c[k])) return TCL_ERROR;
        std::copy(c, c + 3, records[size_t(i)].colours.begin());
        return TCL_OK;
    }
    if (word == "size") {
        float s = 0.0f;
        // The size array can be shorter than the records, so it gets a check of its own.
        if (!line(3) || i >= int(sizes.size()) || !ReadTclFloat(argv[2], s)) return TCL_ERROR;
        sizes[size_t(i)] = s;
        return TCL_OK;
    }
    return -1;
}

// ---- wrapper support ----

float* DataLines::RecordPositions(int channel) {
    // The pointer leads into the line's own vector and holds only until that vector is resized.
    if (channel < 0 || channel >= int(records.size()) || records[size_t(channel)].points.empty()) return nullptr;
    return records[size_t(channel)].points.data();
}

int DataLines::RecordCount(int channel) {
    // -1 marks a channel that does not exist, as opposed to 0 for a line without points.
    if (channel < 0 || channel >= int(records.size())) return -1;
    return records[size_t(channel)].Count();
}

bool DataLines::SetRecordPosition(int index, const float p[3], PoseMask*, int channel) {
    if (channel < 0 || channel >= int(records.size())) return false;
    Polyline& line = records[size_t(channel)];
    if (index < 0 || index >= line.Count()) return false;
    std::copy(p, p + 3, &line.points[size_t(3 * index)]);
    // A moved point also turns the tangents of its neighbours, so three rings are rebuilt; for
    // index 0 the range -1 to 1 is clipped to rings 0 and 1.
    if (tubeMode != KwOff) BuildRings(channel, index - 1, index + 1);
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
    return true;
}
