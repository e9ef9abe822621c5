// Data points: reading, drawing, colouring, text commands and the wrapper
// channel; see DataPoints.h.
#include "geodata/DataPoints.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/DrawContext.h"
#include "core/Messages.h"
#include "core/TclWords.h"
#include "core/InputMediator.h"
#include "core/Persistence.h"
#include "geodata/ColourCode.h"
#include "geodata/GeoDataWords.h"
#include "geodata/Glyph.h"


// Loads a table of points and draws each record as a shared glyph or a GL point, with optional
// drop lines and labels. Load fills parallel arrays indexed by record, and drawing, text commands
// and the wrapper channel all work on them. An interactive draw may skip records and sets the
// progressive position back to zero; repeated progressive draws then go through the whole set at
// full detail and add the labels. Attribute colours start white and are computed by TextureChanged
// or when a record is moved. The keyword rows must keep the order of the Keyword enum, whose
// values index this list.
const char* const DataPoints::Keywords[] = {KV_GEODATA_SHARED_KEYWORDS(KV_KEYWORD_WORD)
                                            KV_DATA_POINTS_WORDS(KV_KEYWORD_WORD) ""};

namespace {
// The drop line runs this far below each point, in the point's frame.
constexpr float kDropLength = 50.0f;
// Records drawn per progressive step.
constexpr int kProgressiveBatch = 10;
// init's largest set.
constexpr int kMaxInit = 1 << 24;
}  // namespace

// SlotGlyph is the last column slot of this class, so the slot count passed to the base is one
// more than its index.
DataPoints::DataPoints() : GeoData(SlotGlyph + 1, "DATA_POINTS", Keywords) { readsTextColumn = true; }

DataPoints::~DataPoints() = default;

// The nothrow form gives null when the memory for the object cannot be had, so the caller has to
// test the result.
Object* DataPoints::Create() { return new (std::nothrow) DataPoints(); }

// The registry is searched on the first call only; the static keeps the result for every
// DataPoints object.
const ObjectTypeRecord* DataPoints::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::DataPoints);
    return record;
}

// Both a set drawn as points and a record whose own glyph word was not recognised end up as -1. An
// index outside recordGlyphs gives -1 too, so callers need only test for a negative value.
int DataPoints::RecordGlyph(int i) const {
    if (glyph == GlyphPerRecord) return i >= 0 && i < int(recordGlyphs.size()) ? recordGlyphs[size_t(i)] : -1;
    return glyph == KwPoint ? -1 : glyph;
}

// The stride grows slowly and then steeply with the factor: 0 gives 1, 0.5 gives 2.1 / 1.1 = 1.9,
// cut to 1, and 0.8 gives 2.1 / 0.5 = 4.2, cut to 4. The lower limit of 1 keeps the drawing loops
// moving forward.
int DataPoints::Stride(float factor) const {
    if (degradation != KwNth) return 1;
    return std::max(1, int(2.1 / (2.1 - 2.0 * double(factor))));
}

// ---- header ----

int DataPoints::HandleKeyword(int index, char** fields) {
    if (index == KwGlyph) {
        const char* word = Field(1) ? Field(1) : "";
        // The whole word is tried first because POINT is listed in full; CONE is not found this
        // way and is then cut to CON.
        int found = LookupKeyword(word, false);
        if (found < 0) {
            // CONE, CUBE, SPHERE and the like name their glyph by their
            // first three letters.
            const std::string first(word, std::min<size_t>(3, std::strlen(word)));
            found = LookupKeyword(first.c_str(), true);
        }
        if (found == KwColumn) {
            glyph = GlyphPerRecord;
            return SetColumn(SlotGlyph, 2, "GLYPH COLUMN");
        }
        // Shared glyphs are stored as an offset from KwCon, so SPHERE becomes SPH and then 5. This
        // relies on the rows from KwCon to KwUsp staying together and in the order of the shared
        // glyph indices.
        if (found == KwPoint) glyph = KwPoint;
        else if (found >= KwCon && found <= KwUsp) glyph = found - KwCon;
        else {
            // An unknown glyph word only warns and still returns 0, unlike an unknown DROP_LINE
            // word, which returns 1.
            Messages::WarnPrinted("Invalid glyph identifier %s.  Expecting POINT, CON, CUB, CYL, DIA, INV, or SPH.\n",
                          word);
            Messages::WarnPrinted("Defaulting to POINT\n");
            glyph = KwPoint;
        }
        return 0;
    }
    if (index == KwDropLine) {
        const int word = WordAt(fields, 1, true);
        if (word < 0) return 1;
        dropLine = word;
        return 0;
    }
    return GeoData::HandleKeyword(index, fields);
}

// ---- loading ----

int DataPoints::PrepareColours() {
    // The reservation stops at 1048576 records, so a huge count in the header does not claim its
    // memory before any data is read. Larger sets still load, as ReadRecord appends and the
    // vectors grow.
    const size_t reserve = size_t(std::min(recordCount, 1 << 20));
    // ReadRecord appends to these arrays, so anything left from before would shift every record's
    // index.
    positions.clear();
    colours.clear();
    attributes.clear();
    attributeColours.clear();
    recordGlyphs.clear();
    positions.reserve(3 * reserve);
    if (AttributeColoured()) {
        attributes.reserve(reserve);
        attributeColours.reserve(4 * reserve);
    } else if (!(colourMode & (ColourRGB | ColourCodes))) {
        Messages::RefusePrinted("Invalid COLOR parameter\n");
        return 1;
    }
    colours.reserve(3 * reserve);
    return 0;
}

// Values are appended, not stored at k, so calls must come in record order, once per record. Each
// array grows by the same number of elements per record, which is what makes index 3 * i or 4 * i
// valid elsewhere.
void DataPoints::ReadRecord(int k) {
    ReadRecordColumns(k);
    for (int c = 0; c < 3; ++c) positions.push_back(float(SlotNumber(SlotX + c)));
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    if (ColumnOfSlot(SlotRed) >= 0)
        for (int c = 0; c < 3; ++c) rgb[c] = float(SlotNumber(SlotRed + c));
    float attribute = 0.0f;
    if (ColumnOfSlot(SlotAttribute) >= 0) {
        // With colour codes the attribute column holds a letter, and its table colour replaces any
        // red, green and blue read above. Otherwise the column is a number kept for
        // RecolourRecord.
        if (colourMode & ColourCodes) {
            const float* entry = ColourCodeTable[ColourCode(SlotLetter(SlotAttribute))];
            std::copy(entry, entry + 3, rgb);
        } else {
            attribute = float(SlotNumber(SlotAttribute));
        }
    }
    colours.insert(colours.end(), rgb, rgb + 3);
    if (AttributeColoured()) {
        attributes.push_back(attribute);
        // White holds the place until RecolourRecord writes the real colour, so that
        // attributeColours stays in step with attributes.
        attributeColours.insert(attributeColours.end(), {255, 255, 255, 255});
    }
    if (glyph == GlyphPerRecord) {
        // A word that names no shared glyph draws the record as a point.
        const char* field = ColumnOfSlot(SlotGlyph) >= 0 ? Field(ColumnOfSlot(SlotGlyph)) : nullptr;
        const int word = field ? LookupKeyword(field, true) : -1;
        recordGlyphs.push_back(int8_t(word >= KwCon && word <= KwUsp ? word - KwCon : -1));
    }
}

// Starting from record 0 instead of zero keeps the origin out of the box. Only the record centres
// count, not glyph sizes or drop lines. An empty set leaves localBounds as it was.
void DataPoints::ComputeBounds() {
    if (recordCount < 1) return;
    float lo[3], hi[3];
    for (int c = 0; c < 3; ++c) lo[c] = hi[c] = positions[size_t(c)];
    for (int i = 1; i < recordCount; ++i)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], positions[size_t(3 * i + c)]);
            hi[c] = std::max(hi[c], positions[size_t(3 * i + c)]);
        }
    // The order is y, x, z, with the maximum before the minimum. Points (1, 2, 3) and (4, 0, 5)
    // give 2, 0, 4, 1, 5, 3.
    const double bounds[6] = {hi[1], lo[1], hi[0], lo[0], hi[2], lo[2]};
    std::copy(bounds, bounds + 6, localBounds);
}

int DataPoints::Load(FILE* stream) {
    if (Object::Load(stream) != 0) return 1;
    if (PrepareRecordArrays() != 0 || PrepareColours() != 0) return 1;
    const int wanted = recordCount;
    for (int k = 0; k < wanted; ++k) {
        if (!ReadDataLine()) {
            // When the data ends early, k is the number of records read so far. The load still
            // goes on and returns 0.
            ReportShortFile(k);
            break;
        }
        ReadRecord(k);
    }
    // The projection gets the positions before the bounds are taken, so that the bounds describe
    // the coordinates that are drawn.
    ProjectData(recordCount, positions.data(), true);
    ComputeBounds();
    SetChannelCount(1);
    return 0;
}

void DataPoints::TextureChanged(TextureMap*) {
    if (!AttributeColoured()) return;
    const float offset = AttributeOffset();
    for (int i = 0; i < recordCount && i < int(attributes.size()); ++i) RecolourRecord(i, offset);
}

// Neither index is checked here; callers first make sure that i lies within attributes.
void DataPoints::RecolourRecord(int i, float offset) {
    ColourOfValue(offset + attributes[size_t(i)], &attributeColours[size_t(4 * i)]);
}

// ---- drawing ----

void DataPoints::SetRecordColour(int i) const {
    if (AttributeColoured() && size_t(4 * i) < attributeColours.size()) glColor4ubv(&attributeColours[size_t(4 * i)]);
    else if (size_t(3 * i) < colours.size()) glColor3fv(&colours[size_t(3 * i)]);
}

// A size column replaces base. Per-axis sizes multiply the record's size, and an axis without a
// value uses that size alone. With sizeFactor 2, a record size of 3 and an x size of 0.5, the x
// scale is 6 * 0.5 = 3.
void DataPoints::RecordScale(int i, float base, float scale[3], float& size) const {
    size = base;
    if (sizeMode & SizeFromColumn) size = RecordSize(i) * sizeFactor;
    scale[0] = scale[1] = scale[2] = size;
    if (sizeMode & SizePerAxis) {
        const float b = HasSizes() ? RecordSize(i) * sizeFactor : sizeFactor;
        auto axis = [&](const std::vector<float>& v) { return i < int(v.size()) ? b * v[size_t(i)] : b; };
        scale[0] = axis(xSizes);
        scale[1] = axis(ySizes);
        scale[2] = axis(zSizes);
    }
}

void DataPoints::DrawRecord(int i, float base, float detail, bool dropLines) const {
    const float* p = Position(i);
    glPushMatrix();
    glTranslatef(p[0], p[1], p[2]);
    float size = base, scale[3];
    RecordScale(i, base, scale, size);
    const int g = RecordGlyph(i);
    const Glyph* shape = g >= 0 ? SharedGlyph(g) : nullptr;
    if (!shape) {
        // GL rejects a point size of zero or less, so such a size leaves the previous one in
        // force.
        if (size > 0.0f) glPointSize(size);
    } else if ((sizeMode & SizePerAxis) || size != 1.0f) {
        glScalef(scale[0], scale[1], scale[2]);
    }
    if (!ConstantColoured()) SetRecordColour(i);
    // Names can be loaded only outside glBegin and glEnd, which is why picking uses this method
    // and not DrawBatch.
    if (IsPickDrawing()) glLoadName(GLuint(i));
    if (shape) {
        shape->Draw(detail);
    } else {
        glBegin(GL_POINTS);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glEnd();
    }
    if (dropLines) {
        glShadeModel(GL_FLAT);
        glBegin(GL_LINES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(0.0f, 0.0f, -kDropLength);
        glEnd();
    }
    glPopMatrix();
}

void DataPoints::DrawBatch(int stride, bool interactive) const {
    // When records are skipped, the remaining points are drawn at twice the size to make up for
    // the thinner set.
    const float size = sizeFactor * (stride > 1 ? 2.0f : 1.0f);
    if (size > 0.0f) glPointSize(size);
    const bool constant = ConstantColoured();
    glBegin(GL_POINTS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < recordCount; i += stride) {
        if (!constant) SetRecordColour(i);
        glVertex3fv(Position(i));
    }
    glEnd();
    const bool drops = dropLine == KwOn || (dropLine == KwTransient && interactive) ||
                       (dropLine == KwFragile && !interactive);
    if (!drops) return;
    glBegin(GL_LINES);
    for (int i = 0; i < recordCount; i += stride) {
        if (!constant) SetRecordColour(i);
        const float* p = Position(i);
        glVertex3fv(p);
        glVertex3f(p[0], p[1], p[2] - kDropLength);
    }
    glEnd();
}

// The projection uses the current matrices with the record's position passed in, so this must run
// outside DrawRecord's translated frame.
float DataPoints::LabelOffset(int i, float base) const {
    float size = base, scale[3];
    RecordScale(i, base, scale, size);
    const int g = RecordGlyph(i);
    const Glyph* shape = g >= 0 ? SharedGlyph(g) : nullptr;
    if (!shape) return size > 0.0f ? 0.5f * size : 0.0f;
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float* p = Position(i);
    GLdouble cx, cy, cz;
    if (gluProject(p[0], p[1], p[2], model, projection, viewport, &cx, &cy, &cz) != GL_TRUE) return 0.0f;
    // The corners of the cube that holds the glyph, as it is scaled.
    double right = 0.0;
    const float r = shape->Reach();
    // The three bits of k choose the sign on each axis: k = 5 is +x, -y, +z. All eight corners are
    // needed because the view may turn any of them to the right.
    for (int k = 0; k < 8; ++k) {
        GLdouble x, y, z;
        if (gluProject(p[0] + ((k & 1) ? r : -r) * scale[0], p[1] + ((k & 2) ? r : -r) * scale[1],
                       p[2] + ((k & 4) ? r : -r) * scale[2], model, projection, viewport, &x, &y, &z) == GL_TRUE)
            right = std::max(right, x - cx);
    }
    // A corner close to the eye plane can project extremely far out, so the offset is limited to
    // 4096 pixels.
    return static_cast<float>(std::min(right, 4096.0));
}

// This makes white the current colour, so a step draws its labels after its records;
// constant-coloured records set no colour of their own. The base must be the one the records were
// drawn with, or the offset will not fit them.
void DataPoints::DrawLabels(int first, int end, float base) const {
    if (textMode == TextNone) return;
    for (int i = first; i < end && i < recordCount; ++i) {
        const std::string* text = RecordText(i);
        if (!text || text->empty()) continue;
        const float* p = Position(i);
        glColor3f(1.0f, 1.0f, 1.0f);
        // A gap of 3 pixels, and the text's middle at the centre's height.
        DrawLabelAt(p[0], p[1], p[2], LabelOffset(i, base) + 3.0f, -4.0f, text->c_str(), true);
    }
}

void DataPoints::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    int stride = Stride(factor);
    float detail = factor;
    // A detail of 0 is full detail, the value the progressive pass uses.
    if (IsPickDrawing() || degradation == KwOff) detail = 0.0f;
    // Every record carries its own name in the pick pass, so that a pick
    // names the record under the pointer.
    if (IsPickDrawing()) stride = 1;
    glShadeModel(GL_FLAT);
    if (ConstantColoured()) glColor3fv(ConstantColour());
    if (glyph == KwPoint && sizeMode == SizeConstant && !IsPickDrawing()) {
        DrawBatch(stride, true);
    } else {
        float base = sizeMode == SizeConstant ? sizeFactor * (stride > 1 ? 2.0f : 1.0f) : 1.0f;
        const bool drops = dropLine == KwOn || dropLine == KwTransient;
        for (int i = 0; i < recordCount; i += stride) DrawRecord(i, base, detail, drops);
    }
    // Every interactive draw makes the progressive pass start again at the first record.
    progressivePosition = 0;
    progress = 0;
}

// Each call draws one step, and true comes only from the call after the last step. With 25 glyph
// records the calls draw 10, 10 and 5 and return false, and the fourth returns true. A context
// that does not advance progress leaves the position alone, so the next call repeats the same
// records.
bool DataPoints::DrawProgressive(int eye, const DrawContext& context) {
    (void)eye;
    if (progress || progressivePosition >= recordCount) {
        progress = 1;
        return true;
    }
    glShadeModel(GL_FLAT);
    // The constant colour is set again at each step because the labels of the step before left
    // white behind.
    if (ConstantColoured()) glColor3fv(ConstantColour());
    const bool advances = context.AdvancesProgress();
    if (glyph == KwPoint && sizeMode == SizeConstant) {
        DrawBatch(1, false);
        DrawLabels(0, recordCount, sizeFactor);
        if (advances) progressivePosition = recordCount;
    } else {
        const float base = sizeMode == SizeConstant ? sizeFactor : 1.0f;
        const bool drops = dropLine == KwOn || dropLine == KwFragile;
        const int end = std::min(recordCount, progressivePosition + kProgressiveBatch);
        for (int i = progressivePosition; i < end; ++i) DrawRecord(i, base, 0.0f, drops);
        DrawLabels(progressivePosition, end, base);
        if (advances) progressivePosition = end;
    }
    return progress != 0;
}

// ---- text commands ----

int DataPoints::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    return TellAndRedraw(TellRecords(argc, argv, interp), argc, argv, interp);
}

int DataPoints::ListCommands(Tcl_Interp* interp) {
    // The trailing space separates these words from those Object appends. The list must be kept in
    // step with TellRecords.
    Tcl_AppendResult(interp, "init position color size dropline ", (char*)nullptr);
    return Object::ListCommands(interp);
}

// The set's own words; -1 for the others.  Each one changes what is drawn.
int DataPoints::TellRecords(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1) return -1;
    const std::string word = Tcl_GetString(argv[0]);
    int i = 0;
    // The argument count is tested first, so argv[1] is read only when it exists. The count
    // includes the word itself: 5 for an index and three numbers. On success i holds a valid
    // record index.
    auto record = [&](int needed) {
        return argc >= needed && ReadTclInt(argv[1], i) && i >= 0 && i < recordCount;
    };
    if (word == "init") {
        int n = 0;
        // Only an empty set can be initialised. The upper limit of 16777216 also keeps 3 * n, at
        // most 50331648, within an int.
        if (argc < 2 || recordCount != 0 || !ReadTclInt(argv[1], n) || n < 1 || n > kMaxInit) return TCL_ERROR;
        recordCount = n;
        positions.assign(size_t(3 * n), 0.0f);
        colours.assign(size_t(3 * n), 1.0f);
        attributes.clear();
        attributeColours.clear();
        colourMode = ColourPerElement | ColourRGB;
        // Sizes of 1 are stored for each record so that the size command has an entry to change;
        // it refuses indices beyond the array.
        sizeMode = SizeFromColumn;
        wantSizes = true;
        sizes.assign(size_t(n), 1.0f);
        glyph = KwPoint;
        ComputeBounds();
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    if (word == "position") {
        float p[3];
        // All three numbers are parsed before anything is copied, so a bad one leaves the record
        // unchanged.
        if (!record(5) || !ReadTclFloat(argv[2], p[0]) || !ReadTclFloat(argv[3], p[1]) || !ReadTclFloat(argv[4], p[2]))
            return TCL_ERROR;
        std::copy(p, p + 3, &positions[size_t(3 * i)]);
        return TCL_OK;
    }
    if (word == "color") {
        float c[3];
        if (!record(5) || !ReadTclFloat(argv[2], c[0]) || !ReadTclFloat(argv[3], c[1]) || !ReadTclFloat(argv[4], c[2]))
            return TCL_ERROR;
        std::copy(c, c + 3, &colours[size_t(3 * i)]);
        return TCL_OK;
    }
    if (word == "size") {
        float s = 0.0f;
        if (!record(3) || i >= int(sizes.size()) || !ReadTclFloat(argv[2], s)) return TCL_ERROR;
        sizes[size_t(i)] = s;
        return TCL_OK;
    }
    if (word == "dropline") {
        int on = 0;
        if (argc < 2 || !ReadTclInt(argv[1], on)) return TCL_ERROR;
        // Any nonzero number gives KwOn, drawn in both passes; the transient and fragile modes
        // come only from the DROP_LINE keyword.
        dropLine = on ? KwOn : KwOff;
        return TCL_OK;
    }
    return -1;
}

// ---- wrapper support ----

float* DataPoints::RecordPositions(int channel) {
    // The pointer leads straight into the vector, so a later Load can make it stale, and writing
    // through it neither recolours nor posts an event as SetRecordPosition does.
    return channel == 0 && !positions.empty() ? positions.data() : nullptr;
}

// -1 marks a channel that does not exist, as distinct from 0 for an empty set.
int DataPoints::RecordCount(int channel) { return channel == 0 ? recordCount : -1; }

// The mask is ignored, so all three coordinates are replaced. A wrong channel or index returns
// false before anything is changed or posted.
bool DataPoints::SetRecordPosition(int record, const float p[3], PoseMask*, int channel) {
    if (channel != 0 || record < 0 || record >= recordCount) return false;
    std::copy(p, p + 3, &positions[size_t(3 * record)]);
    if (AttributeColoured() && (colourMode & ColourAsHeight) && record < int(attributes.size())) {
        // A height attribute read from the z column follows the record's
        // new height.
        if (ColumnOfSlot(SlotAttribute) == ColumnOfSlot(SlotZ)) attributes[size_t(record)] = p[2];
        RecolourRecord(record, AttributeOffset());
    }
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
    return true;
}
