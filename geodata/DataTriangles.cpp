// Data triangles: reading record blocks, normals, drawing, colouring and
// the text commands; see DataTriangles.h.
#include "geodata/DataTriangles.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/DrawContext.h"
#include "core/PackedNormal.h"
#include "core/TclWords.h"
#include "core/Vec3.h"
#include "geodata/ColourCode.h"
#include "geodata/FaceNormal.h"
#include "geodata/GeoDataWords.h"
#include "scene/VerticalScale.h"

// A word's place in this table is its Kw index: the shared words come first and the class's own
// follow, the order in which the Keyword enum counts on from SharedKeywordCount. New words go into
// the row macro, so that table and enum stay in step.
const char* const DataTriangles::Keywords[] = {KV_GEODATA_SHARED_KEYWORDS(KV_KEYWORD_WORD)
                                               KV_DATA_TRIANGLES_WORDS(KV_KEYWORD_WORD) ""};

namespace {
constexpr int kProgressiveBatch = 5;
constexpr int kMaxInit = 1 << 22;

// A sum of count unit vectors scaled to 16 bits, as the mean times 32767.
void PackSum(const float sum[3], int count, int16_t out[3]) {
    // The factors are 32767 divided by the count, so three normals of (0, 0, 1) sum to 3 and pack
    // to about 32767. The mean is not brought back to unit length: where the faces tilt apart, the
    // packed normal comes out shorter.
    const float scale = count == 3 ? 10922.3f : count == 2 ? 16383.5f : 32767.0f;
    for (int c = 0; c < 3; ++c) out[c] = PackScaled(sum[c] * scale);
}
}  // namespace

DataTriangles::DataTriangles() : GeoData(SlotNormalZ + 1, "DATA_TRIANGLES", Keywords) { degradation = KwOff; }

DataTriangles::~DataTriangles() = default;

Object* DataTriangles::Create() { return new (std::nothrow) DataTriangles(); }

const ObjectTypeRecord* DataTriangles::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::DataTriangles);
    return record;
}

// ---- header ----

int DataTriangles::HandleKeyword(int index, char** fields) {
    if (index == KwFill || index == KwNormals || index == KwFan) {
        const int word = WordAt(fields, 1, true);
        if (word < 0) return 1;
        if (index == KwFill) fillMode = word;
        else if (index == KwFan) fanMode = word;
        else {
            normalsMode = word;
            // The three column numbers follow the mode word, in fields 2 to 4, and fill the x, y
            // and z normal slots that ReadVertex reads.
            if (word == KwXYZColumns)
                for (int k = 0; k < 3; ++k)
                    if (SetColumn(SlotNormalX + k, 2 + k, "NORMALS XYZ_COLUMNS")) return 1;
        }
        return 0;
    }
    return GeoData::HandleKeyword(index, fields);
}

// ---- loading ----

void DataTriangles::ReadRecordColour(Surface& s, int& i) {
    // Moves i past the fields it takes, because ReadRecord goes on from there to the fill word,
    // the normals word and the size. Without a colour per record, i stays where it is.
    if (!(colourMode & ColourPerRecord)) return;
    if (AttributeColoured()) {
        s.attributes[0] = float(NextDouble(i));
        ColourOfValue(s.attributes[0], s.attributeColours.data());
    } else if (colourMode & ColourRGB) {
        for (int c = 0; c < 3; ++c) s.colours[size_t(c)] = float(NextDouble(i));
    } else if (colourMode & ColourCodes) {
        // Just the first letter of the word selects the colour. A missing word is looked up as the
        // null character and leaves i unmoved.
        const char* word = Field(i);
        const float* entry = ColourCodeTable[ColourCode(word ? word[0] : '\0')];
        std::copy(entry, entry + 3, s.colours.begin());
        if (word) ++i;
    }
}

void DataTriangles::ReadVertex(Surface& s) {
    // Every array grows by one vertex at a time and in step, so vertex v is found at 3v in
    // vertices, colours and normals and at 4v in attributeColours. DrawRecord relies on these
    // places.
    for (int c = 0; c < 3; ++c) s.vertices.push_back(float(SlotNumber(SlotX + c)));
    if (colourMode & ColourPerElement) {
        if (AttributeColoured()) {
            const float attribute = float(SlotNumber(SlotAttribute));
            uint8_t rgba[4];
            ColourOfValue(attribute, rgba);
            s.attributes.push_back(attribute);
            s.attributeColours.insert(s.attributeColours.end(), rgba, rgba + 4);
        } else if (!(colourMode & ColourTexture)) {
            // White stands in when no colour column is given. A letter column is looked at after
            // red, green and blue and so wins over them.
            float rgb[3] = {1.0f, 1.0f, 1.0f};
            if (ColumnOfSlot(SlotRed) >= 0)
                for (int c = 0; c < 3; ++c) rgb[c] = float(SlotNumber(SlotRed + c));
            if ((colourMode & ColourCodes) && ColumnOfSlot(SlotAttribute) >= 0) {
                const float* entry = ColourCodeTable[ColourCode(SlotLetter(SlotAttribute))];
                std::copy(entry, entry + 3, rgb);
            }
            s.colours.insert(s.colours.end(), rgb, rgb + 3);
        }
    }
    // A normal is stored in every mode to keep the array in step with the vertices. Unless normals
    // come from columns, this upward one is a placeholder until Load calls Rebuild.
    int16_t packed[3] = {0, 0, 32767};
    if (normalsMode == KwXYZColumns) {
        float n[3];
        for (int c = 0; c < 3; ++c) n[c] = float(SlotNumber(SlotNormalX + c));
        const float length = vec3::Length(n);
        // A zero or broken normal points up rather than nowhere.
        if (length > 0.0f && std::isfinite(length)) {
            for (float& v : n) v /= length;
            PackNormal(n, packed);
        }
    }
    s.normals.insert(s.normals.end(), packed, packed + 3);
    if (ColumnOfSlot(SlotTextureS) >= 0) {
        s.textureCoordinates.push_back(float(SlotNumber(SlotTextureS)));
        s.textureCoordinates.push_back(float(SlotNumber(SlotTextureT)));
    }
}

bool DataTriangles::ReadRecord(int k) {
    const int n = ReadRecordLine(k);
    if (n < 1) return false;
    records.emplace_back();
    Surface& s = records.back();
    // The reserve is capped because n comes from the file: a huge count there must not claim
    // memory before any points are read. Longer records simply grow the vector.
    s.vertices.reserve(size_t(3 * std::min(n, kBlockReserveLimit)));
    StartRecordColours(s);
    // The optional fields have a fixed order from field 2 on: colour, fill word, normals word,
    // then size and text. Each step moves i, so changing their order changes the file format.
    int i = 2;
    ReadRecordColour(s, i);
    if (fillMode == KwPerRecord) {
        const int word = WordAt(Fields(), i++, true);
        // A word that is not recognised still uses up its field, and the surface keeps its
        // default.
        if (word >= 0) s.fillMode = word;
    }
    if (normalsMode == KwPerRecord) {
        const int word = WordAt(Fields(), i++, true);
        if (word >= 0) s.normalsMode = word;
    }
    ReadRecordSizeAndText(k, i);
    // The surface was added before its points were read, so it is taken out again when none came.
    // A record that got some of its points stays.
    if (ReadRecordPoints(n, [&] { ReadVertex(s); }) == 0 && n > 0) {
        records.pop_back();
        ReportShortFile(k);
        return false;
    }
    // Projection comes before Load makes the normals, so these are computed from the projected
    // vertices.
    ProjectData(s.Count(), s.vertices.data(), false);
    return true;
}

int DataTriangles::Load(FILE* stream) {
    if (Object::Load(stream) != 0) return 1;
    if (PrepareRecordArrays() != 0) return 1;
    ReadRecordBlocks(records, [this](int k) { return ReadRecord(k); });
    StoreBoundsOfRecords(records, &Surface::vertices);
    // Rebuild waits until all blocks are read; normals read from columns must not be overwritten.
    if (normalsMode != KwXYZColumns) Rebuild();
    return 0;
}

// ---- normals ----

void DataTriangles::Rebuild() {
    for (Surface& s : records) ComputeNormals(s);
}

void DataTriangles::ComputeNormals(Surface& s) {
    // A record's own word counts only when the header leaves the choice to the records.
    const int mode = normalsMode == KwPerRecord ? s.normalsMode : normalsMode;
    if (mode == KwXYZColumns) return;
    const int n = s.Count();
    // This also sizes the array for records made by init, which start with vertices but no
    // normals.
    s.normals.assign(size_t(3 * n), 0);
    // Fewer than three vertices make no triangle: the normal points up.
    for (int v = 0; v < n; ++v) s.normals[size_t(3 * v + 2)] = 32767;
    if (n < 3) return;
    const int faces = n - 2;
    std::vector<float> f(size_t(3 * faces));
    // Face i uses vertices i, i + 1 and i + 2, and the winding of a strip reverses with each
    // triangle. The flag therefore swaps the last two corners on alternate faces, and the mode
    // decides which order face 0 takes.
    bool flag = mode == KwLeftHanded;
    for (int i = 0; i < faces; ++i) {
        const float* p = &s.vertices[size_t(3 * i)];
        float* out = &f[size_t(3 * i)];
        if (flag) FaceNormal(p, p + 3, p + 6, out, VerticalScale);
        else FaceNormal(p, p + 6, p + 3, out, VerticalScale);
        flag = !flag;
        // Up and down are settled by the sign of z, whatever the winding gave. A vertical face,
        // with z exactly 0, is left as computed.
        if ((mode == KwUp && out[2] < 0.0f) || (mode == KwDown && out[2] > 0.0f))
            for (int c = 0; c < 3; ++c) out[c] = -out[c];
    }
    // Each vertex takes the mean of the up to three faces it belongs to.
    for (int v = 0; v < n; ++v) {
        float sum[3] = {0.0f, 0.0f, 0.0f};
        int count = 0;
        // Vertex v belongs to faces v - 2 to v, cut to those that exist. With 5 vertices and 3
        // faces, vertex 0 takes face 0, vertex 1 faces 0 and 1, vertex 2 all three, vertex 3 faces
        // 1 and 2, and vertex 4 face 2. The count is thus never 0.
        for (int i = std::max(0, v - 2); i <= std::min(v, faces - 1); ++i, ++count)
            for (int c = 0; c < 3; ++c) sum[c] += f[size_t(3 * i + c)];
        PackSum(sum, count, &s.normals[size_t(3 * v)]);
    }
}

void DataTriangles::SetVerticalScale(float scale) {
    // The base class gets the scale first, since ComputeNormals works with VerticalScale. Normals
    // from columns stay as read, and DrawRecord applies the scale to them.
    Object::SetVerticalScale(scale);
    if (!records.empty() && normalsMode != KwXYZColumns) Rebuild();
}

// ---- drawing ----

void DataTriangles::DrawRecord(int r, bool interactive, int stride) {
    Surface& s = records[size_t(r)];
    const bool draped = (colourMode & ColourTexture) != 0;
    // Draping goes before the colour modes, and perVertex is off for it too, so white stays
    // current through the whole surface.
    if (draped) glColor3f(1.0f, 1.0f, 1.0f);
    else if (colourMode & ColourConstant) glColor3fv(ConstantColour());
    else if (colourMode & ColourPerRecord) {
        if (AttributeColoured() && s.attributeColours.size() >= 4) glColor4ubv(s.attributeColours.data());
        else if (s.colours.size() >= 3) glColor3fv(s.colours.data());
    }
    if (fillMode == KwPerRecord) {
        // Fragile surfaces are outlined in interactive drawing and transient ones at rest. The
        // mode is set both ways for each record, as the one before may have left the other.
        const bool outline = s.fillMode == KwOff || (s.fillMode == KwFragile && interactive) ||
                             (s.fillMode == KwTransient && !interactive);
        glPolygonMode(GL_FRONT_AND_BACK, outline ? GL_LINE : GL_FILL);
    }
    if (draped) BindTexture(false);
    const bool perVertex = (colourMode & ColourPerElement) && !draped;
    const bool columnNormals = (normalsMode == KwPerRecord ? s.normalsMode : normalsMode) == KwXYZColumns;
    const float zScale = VerticalScale != 0.0f ? VerticalScale : 1.0f;
    const int n = s.Count();
    glBegin(fanMode == KwOn ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP);
    // A stride below 1 would never end the loop, so it counts as 1.
    for (int v = 0; v < n; v += std::max(1, stride)) {
        if (perVertex) {
            if (AttributeColoured()) {
                // Colour arrays can be shorter than the vertices, for instance after init on a set
                // with other colours per vertex; a vertex without an entry keeps the current
                // colour.
                if (size_t(4 * v + 3) < s.attributeColours.size()) glColor4ubv(&s.attributeColours[size_t(4 * v)]);
            } else if (size_t(3 * v + 2) < s.colours.size()) {
                glColor3fv(&s.colours[size_t(3 * v)]);
            }
        }
        if (!IsPickDrawing() && size_t(3 * v + 2) < s.normals.size()) {
            const int16_t* nv = &s.normals[size_t(3 * v)];
            // Stretching heights tilts a surface's normal towards the horizontal, hence the
            // division: (0, 23170, 23170) at scale 2 becomes (0, 23170, 11585). Unlike
            // glNormal3sv, glNormal3f does not map to -1 to 1, so the length stays in thousands
            // unless GL normalises it.
            if (columnNormals) glNormal3f(float(nv[0]), float(nv[1]), float(nv[2]) / zScale);
            else glNormal3sv(nv);
        }
        glVertex3fv(&s.vertices[size_t(3 * v)]);
    }
    glEnd();
    if (draped) UnbindTexture();
}

void DataTriangles::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    (void)context;
    const bool pick = IsPickDrawing();
    if (sizeMode == SizeConstant && sizeFactor > 0.0f) glLineWidth(sizeFactor);
    if (fillMode == KwOff || (fillMode == KwFragile && !pick)) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    for (int r = 0; r < int(records.size()); ++r) {
        // The record's index is its pick name, so a hit leads back to the record.
        if (pick) glLoadName(GLuint(r));
        DrawRecord(r, !pick, 1);
    }
    RestartDraw();
}

// Draws five records a call and reports the end one call after the last batch. With 12 records,
// advancing calls draw 0 to 4, 5 to 9 and 10 to 11, and the fourth draws nothing and returns true.
bool DataTriangles::DrawProgressive(int eye, const DrawContext& context) {
    (void)eye;
    if (progress || progressivePosition >= int(records.size())) {
        progress = 1;
        return true;
    }
    if (sizeMode == SizeConstant && sizeFactor > 0.0f) glLineWidth(sizeFactor);
    if (fillMode == KwOff || fillMode == KwTransient) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const int end = std::min(int(records.size()), progressivePosition + kProgressiveBatch);
    for (int r = progressivePosition; r < end; ++r) DrawRecord(r, false, 1);
    // When the context does not advance, the same batch is drawn again by the next call.
    if (context.AdvancesProgress()) progressivePosition = end;
    return progress != 0;
}

void DataTriangles::TextureChanged(TextureMap*) { RecolourRecords(records); }

// ---- text commands ----

int DataTriangles::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    return TellAndRedraw(TellRecords(argc, argv, interp), argc, argv, interp);
}

int DataTriangles::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "init position color size ", (char*)nullptr);
    return Object::ListCommands(interp);
}

// The set's own words; -1 for the others.  Each one changes what is drawn.
int DataTriangles::TellRecords(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1) return -1;
    const std::string word = Tcl_GetString(argv[0]);
    int i = 0;
    // Checks the argument count before touching argv[1], and leaves the record index in i for the
    // caller.
    auto record = [&](int needed) {
        return argc >= needed && ReadTclInt(argv[1], i) && i >= 0 && i < int(records.size());
    };
    auto numbers = [&](float* out, int count) {
        for (int k = 0; k < count; ++k)
            if (!ReadTclFloat(argv[2 + k], out[k])) return false;
        return true;
    };
    // Works only on an empty set. Each record gets four vertices at the origin, coloured white,
    // which position, color and size then fill in.
    if (word == "init") {
        int n = 0;
        if (argc < 2 || !records.empty() || !ReadTclInt(argv[1], n) || n < 1 || n > kMaxInit) return TCL_ERROR;
        records.assign(size_t(n), Surface());
        for (Surface& s : records) {
            s.vertices.assign(12, 0.0f);
            s.colours.assign(12, 1.0f);
        }
        recordCount = n;
        // The modes must match the arrays just made: one RGB colour per vertex and one size per
        // record.
        colourMode = ColourPerElement | ColourRGB;
        normalsMode = KwRightHanded;
        sizeMode = SizePerRecord;
        wantSizes = true;
        sizes.assign(size_t(n), 1.0f);
        Rebuild();
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    if (word == "position" || word == "color") {
        float v[12];
        // Fourteen words are the command, the record index and twelve numbers. They go to a local
        // array first, so a bad number leaves the record untouched.
        if (!record(14) || !numbers(v, 12)) return TCL_ERROR;
        Surface& s = records[size_t(i)];
        std::vector<float>& target = word == "position" ? s.vertices : s.colours;
        // A loaded record may have fewer than four vertices, or a single colour, and is refused.
        // In a longer one just the first four vertices change.
        if (target.size() < 12) return TCL_ERROR;
        std::copy(v, v + 12, target.begin());
        if (word == "position") ComputeNormals(s);
        return TCL_OK;
    }
    if (word == "size") {
        float s = 0.0f;
        if (!record(3) || i >= int(sizes.size()) || !ReadTclFloat(argv[2], s)) return TCL_ERROR;
        sizes[size_t(i)] = s;
        return TCL_OK;
    }
    return -1;
}
