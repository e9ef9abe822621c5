// The point-cloud object; see Points.h.
#include "geodata/Points.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "core/DrawContext.h"
#include "core/Messages.h"
#include "core/PackedNormal.h"
#include "geodata/ColourCode.h"
#include "geodata/FaceNormal.h"
#include "geodata/FreeFormatScanner.h"
#include "scene/Extent.h"
#include "scene/Scene3D.h"

namespace {

// The row order is the colour index, so moving a row recolours the markers of existing files.
const float kMarkerColours[Points::kMarkerColourCount][3] = {
    {1.0f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.2f}, {0.3f, 0.3f, 1.0f}, {0.9f, 1.0f, 0.0f}, {0.7f, 0.1f, 0.7f},
    {0.8f, 0.8f, 1.0f}, {0.8f, 0.6f, 0.2f}, {0.2f, 0.9f, 0.9f}, {0.1f, 0.5f, 0.1f}, {0.6f, 0.6f, 0.6f},
};

}  // namespace

Points::Points() : Object(true, ObjectPickMask) {
    // No keyword header: the reader scans the file itself.
    SetFileType(nullptr, 1, 0);
    BuildGlyph();
}

Points::~Points() = default;

// Gives null when the object's memory cannot be had, rather than throwing.
Object* Points::Create() { return new (std::nothrow) Points(); }

int Points::ReadFromPath(const char* path) { return ReadFreshObject<Points>(path); }

const ObjectTypeRecord* Points::GetTypeRecord() {
    // Looked up on the first call and shared by all instances afterwards.
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Points);
    return record;
}

int Points::ColourIndexOf(const std::string& word) {
    // The data sets' letters, but for the two (K, W) past the markers' ten.
    const int index = ColourCode(word.empty() ? '\0' : word[0]);
    return index < kMarkerColourCount ? index : kDefaultColour;
}

const float* Points::MarkerColour(int index) {
    return kMarkerColours[(index >= 0 && index < kMarkerColourCount) ? index : kDefaultColour];
}

// ---- reading ----

int Points::Load(FILE* stream) {
    FILE* in = stream ? stream : input;
    const char* file = GetFileName() ? GetFileName() : "";
    std::printf("Loading %s ... \n", file);
    std::fflush(stdout);
    if (!in) return 1;
    FreeFormatScanner scan(in);
    long count = 0;
    // The order follows the file: the header can only be read after BEGIN, and it sets the layout
    // flags that ReadRecord goes by. Either step has printed its own message when it fails.
    if (!FindBegin(scan) || !ReadHeader(scan, count)) return 1;
    // A failure leaves the points read so far in the arrays, but returns before their bounds are
    // taken.
    for (long i = 0; i < count; ++i)
        if (!ReadRecord(scan, i)) {
            Messages::RefusePrinted("Point file %s ends or breaks off in point %ld of %ld.\n", file, i + 1, count);
            return 1;
        }
    BoundMarkers();
    std::fflush(stdout);
    std::printf("\nDone loading.\n");
    return 0;
}

void Points::BoundMarkers() {
    Extent box;
    const float* rim = glyphVertices[0];
    const float* apex = glyphVertices[32];
    const float* stick = glyphVertices[33];
    for (int i = 0; i < Count(); ++i) {
        const float* p = Position(i);
        // Rim point 0 lies straight along y, so its y is the cone's radius, 2. A marker of size 3
        // at z 10 reaches 6 to each side, up to 13 and down to -140.
        const double s = Size(i), r = rim[1] * s;
        // A negative size turns the marker over: both ends still bound it.
        box.Add(p[0] - r, p[1] - r, p[2] + apex[2] * s);
        box.Add(p[0] + r, p[1] + r, p[2] + stick[2] * s);
    }
    if (!box.ToBounds(localBounds))
        for (double& b : localBounds) b = 0.0;
}

bool Points::GetExtent(double out[6]) {
    // An empty set has all-zero bounds, which would otherwise pass for a real extent at the
    // origin.
    return Count() > 0 && Object::GetExtent(out);
}

// Drops words up to the one that is exactly "BEGIN"; false at end of file.
bool Points::FindBegin(FreeFormatScanner& scan) {
    std::string word;
    while (scan.Word(word))
        if (word == "BEGIN") return true;
    Messages::RefusePrinted("Point file %s has no BEGIN.\n", GetFileName() ? GetFileName() : "");
    return false;
}

// Type and version, the count, the layout word and the GeoRef.
bool Points::ReadHeader(FreeFormatScanner& scan, long& count) {
    std::string type, word, layout;
    float version = 0.0f;
    double origin[3] = {0, 0, 0};
    bool ok = scan.Word(type) && scan.Float(version);
    if (ok) std::printf("%s\n", type.c_str());
    // The word before the count is read only to step over it; its text is not checked.
    ok = ok && scan.Word(word) && scan.Int(count, 0, kMaxCount);
    if (!ok) {
        Messages::RefusePrinted("Point file %s: the header needs a type, a version and a count of 0 to %ld%s%s.\n",
                        GetFileName() ? GetFileName() : "", kMaxCount, scan.Failed().empty() ? "" : ", not ",
                        scan.Failed().c_str());
        return false;
    }
    std::printf("Points %ld\n", count);
    // The second word, between the layout and the origin, is stepped over in the same way.
    if (!scan.Word(layout) || !scan.Word(word) || !scan.Double(origin[0]) || !scan.Double(origin[1]) ||
        !scan.Double(origin[2])) {
        Messages::RefusePrinted("Point file %s: the header needs a layout word and an origin x y z.\n",
                        GetFileName() ? GetFileName() : "");
        return false;
    }
    // Any other layout word leaves all three flags off, and each record is then read as x y z
    // alone. The flags also tell the accessors whether sizes and colourIndex may be indexed.
    hasColour = layout == "XYZC" || layout == "XYZDC" || layout == "XYZDCT";
    hasSize = layout == "XYZDC" || layout == "XYZDCT";
    hasText = layout == "XYZDCT";
    SetGeoRef(origin);
    // The storage grows with the records actually read.
    const size_t expected = static_cast<size_t>(std::min(count, 65536L));
    positions.reserve(3 * expected);
    return true;
}

// Record i: x y z, then size, colour word and quoted text as the layout says.
bool Points::ReadRecord(FreeFormatScanner& scan, long i) {
    (void)i;
    float p[3], size = 1.0f;
    std::string colour, text;
    if (!scan.Float(p[0]) || !scan.Float(p[1]) || !scan.Float(p[2])) return false;
    if (hasSize && !scan.Float(size)) return false;
    if (hasColour && !scan.Word(colour)) return false;
    if (hasText) {
        if (!scan.QuotedText(text)) return false;
        if (scan.Truncated())
            Messages::WarnPrinted("The text of point %ld is longer than %zu characters and was cut.\n", i + 1,
                          FreeFormatScanner::kMaxText);
    }
    // Nothing is stored until the whole record has been read, so a broken record cannot leave the
    // arrays with different lengths. Each optional array is either empty or has one entry a point.
    positions.insert(positions.end(), p, p + 3);
    if (hasSize) sizes.push_back(size);
    if (hasColour) colourIndex.push_back(ColourIndexOf(colour));
    if (hasText) texts.push_back(std::move(text));
    return true;
}

// The cone: rim points 0-31 around the apex 32, the stick's end 33, and one
// normal a rim point (of the face that starts there).
void Points::BuildGlyph() {
    float* apex = glyphVertices[32];
    apex[0] = 0.0f, apex[1] = 0.0f, apex[2] = 1.0f;
    float* stick = glyphVertices[33];
    stick[0] = 0.0f, stick[1] = 0.0f, stick[2] = -50.0f;
    for (int i = 0; i < 32; ++i) {
        // One 32nd of a turn a step, in radians. Point 0 is (0, 2, -1) and point 8, a quarter turn
        // on, is (2, 0, -1); BoundMarkers relies on point 0 having the full radius in y.
        const double a = (360.0 * i) * 0.03125 * 0.01745329252;
        glyphVertices[i][0] = static_cast<float>(2.0 * std::sin(a));
        glyphVertices[i][1] = static_cast<float>(2.0 * std::cos(a));
        glyphVertices[i][2] = -1.0f;
    }
    // A separate loop, because each face needs the next rim point in place; the remainder joins
    // point 31 back to point 0.
    for (int i = 0; i < 32; ++i) {
        float normal[3];
        FaceNormal(apex, glyphVertices[i], glyphVertices[(i + 1) % 32], normal);
        PackNormal(normal, glyphNormals[i]);
    }
}

// ---- drawing ----

void Points::DrawGlyph(bool full) {
    // The coarse glyph uses rim points 0, 8, 16 and 24, which makes four sides.
    const int stride = full ? 1 : 8;
    glBegin(GL_TRIANGLE_FAN);
    glVertex3fv(glyphVertices[32]);
    for (int i = 0; i < 32; i += stride) {
        glNormal3sv(glyphNormals[i]);
        glVertex3fv(glyphVertices[i]);
    }
    // Repeating the first rim point closes the fan; without it the last side would be missing.
    glNormal3sv(glyphNormals[0]);
    glVertex3fv(glyphVertices[0]);
    glEnd();
    glBegin(GL_LINES);
    glVertex3fv(glyphVertices[32]);
    glVertex3fv(glyphVertices[33]);
    glEnd();
}

void Points::DrawMarker(int i, bool full) {
    glPushMatrix();
    const float* p = Position(i);
    // The translation comes before the scaling so that the size acts on the glyph alone; the other
    // way round it would multiply the position too.
    glTranslatef(p[0], p[1], p[2]);
    glColor3fv(MarkerColour(ColourIndex(i)));
    if (hasSize) glScalef(sizes[i], sizes[i], sizes[i]);
    DrawGlyph(full);
    glPopMatrix();
}

void Points::SetMarkerState() {
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
}

void Points::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    (void)context;
    SetMarkerState();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        // The name is the marker's index, which Explain uses to find its text. glLoadName replaces
        // the top of the name stack, so the stack must already hold an entry. Picking draws the
        // full glyph, so hits are tested against the whole cone.
        if (IsPickDrawing()) glLoadName(static_cast<GLuint>(i));
        DrawMarker(i, IsPickDrawing());
    }
    // The progressive drawing starts again from marker 0 after an interactive frame.
    RestartDraw();
}

// Draws at most one marker a call and answers true once all are done. With 3 markers and eye 2,
// calls one to three draw and the fourth sets progress and answers true.
bool Points::DrawProgressive(int eye, const DrawContext& context) {
    SetMarkerState();
    if (progress == 0) {
        if (progressIndex < Count()) {
            DrawMarker(progressIndex, true);
            // The index moves on only after the dominant eye or eye 2. Another eye must therefore
            // draw before the dominant one for both to show the same marker.
            if (eye == context.dominantEye || eye == 2) ++progressIndex;
        } else {
            progress = 1;
        }
    }
    return progress != 0;
}

void Points::RestartDraw() {
    progressIndex = 0;
    progress = 0;
}

void Points::Explain(const uint32_t* hits, int hitCount) {
    Scene3D* scene = Scene3D::Instance();
    // The first hit is checked against the number of texts before it is used as an index. The base
    // information follows whether or not there was a text.
    if (scene && hits && hitCount > 0 && hasText && hits[0] < texts.size()) {
        scene->AppendObjectInfo((texts[hits[0]] + "\n").c_str(), false);
        scene->AppendObjectInfo("--- Generic Info:---\n", false);
    }
    Object::Explain(hits, hitCount);
}
