// The triangle-strip object; see Triangles.h.
#include "geodata/Triangles.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "core/DrawContext.h"
#include "core/Messages.h"
#include "core/PackedNormal.h"
#include "geodata/FaceNormal.h"
#include "geodata/FreeFormatScanner.h"

// Loads a text file of triangle strips into vertex and packed-normal arrays and draws them with
// immediate-mode OpenGL. Load takes the header and then each strip through one FreeFormatScanner,
// so the parts must be read in file order, and computes the normals once all strips are in.
// Drawing uses one vertex number to index both arrays of a strip, so the two must stay equally
// long. DrawInteractive sends all strips thinned by a step, while DrawProgressive sends one full
// strip a call and keeps its place in progressIndex until RestartDraw.
Triangles::Triangles() : Object(true, ObjectPickMask) {
    // No keyword header: the reader scans the file itself.
    SetFileType(nullptr, 1, 0);
}

Triangles::~Triangles() = default;

// Without memory this answers null instead of throwing, so the caller has to test the result.
Object* Triangles::Create() { return new (std::nothrow) Triangles(); }

int Triangles::ReadFromPath(const char* path) { return ReadFreshObject<Triangles>(path); }

const ObjectTypeRecord* Triangles::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Triangles);
    return record;
}

// ---- reading ----

int Triangles::Load(FILE* stream) {
    FILE* in = stream ? stream : input;
    const char* file = GetFileName() ? GetFileName() : "";
    std::printf("Loading %s ... \n", file);
    std::fflush(stdout);
    if (!in) return 1;
    FreeFormatScanner scan(in);
    long count = 0;
    if (!ReadHeader(scan, count)) return 1;
    // Strips are numbered from 0 here and from 1 in the messages. A failure ends the load at once,
    // before any normals are computed.
    for (long s = 0; s < count; ++s)
        if (!ReadStrip(scan, s)) return 1;
    std::printf("\nDone loading.\n");
    std::printf("Calculating normals...");
    ComputeNormals();
    std::printf("Done.\n");
    return 0;
}

// The title word, the strip count, the GeoRef and the bounding corners.
bool Triangles::ReadHeader(FreeFormatScanner& scan, long& count) {
    std::string title;
    double origin[3], low[3], high[3];
    const char* file = GetFileName() ? GetFileName() : "";
    if (!scan.Word(title)) {
        Messages::RefusePrinted("Strip file %s is empty.\n", file);
        return false;
    }
    std::printf("%s\n", title.c_str());
    // A count of 0 is accepted and gives an object without strips. An empty Failed() is printed as
    // "nothing".
    if (!scan.Int(count, 0, kMaxStrips)) {
        Messages::RefusePrinted("Strip file %s: the strip count must be a whole number from 0 to %ld, not %s.\n",
                        file, kMaxStrips, scan.Failed().empty() ? "nothing" : scan.Failed().c_str());
        return false;
    }
    std::printf("Strips %ld\n", count);
    for (double* point : {origin, low, high})
        for (int k = 0; k < 3; ++k)
            if (!scan.Double(point[k])) {
                Messages::RefusePrinted("Strip file %s: the header needs an origin and two corners of x y z.\n", file);
                return false;
            }
    SetGeoRef(origin);
    // The order is y, x, z with the upper bound before the lower: corners (1, 2, 3) and (4, 5, 6)
    // are stored as 5, 2, 4, 1, 6, 3.
    localBounds[0] = high[1];
    localBounds[1] = low[1];
    localBounds[2] = high[0];
    localBounds[3] = low[0];
    localBounds[4] = high[2];
    localBounds[5] = low[2];
    // The count is only a claim until the strips are read, so the reservation is capped; beyond
    // 65536 the vector grows by itself.
    strips.reserve(static_cast<size_t>(std::min(count, 65536L)));
    return true;
}

// Strip s: its vertex count, then that many x y z.
bool Triangles::ReadStrip(FreeFormatScanner& scan, long s) {
    const char* file = GetFileName() ? GetFileName() : "";
    long n = 0;
    if (!scan.Int(n, 0, kMaxVertices)) {
        Messages::RefusePrinted("Strip file %s: strip %ld needs a vertex count from 0 to %ld, not %s.\n", file, s + 1,
                        kMaxVertices, scan.Failed().empty() ? "the end of the file" : scan.Failed().c_str());
        return false;
    }
    Strip strip;
    // The storage grows with the vertices actually read.
    strip.vertices.reserve(static_cast<size_t>(std::min(n, 65536L)) * 3);
    // The loop counts coordinates, not vertices: v = 7 is the y of the third vertex, and 7 / 3 + 1
    // names it in the message.
    for (long v = 0; v < 3 * n; ++v) {
        float value = 0.0f;
        if (!scan.Float(value)) {
            Messages::RefusePrinted("Strip file %s: strip %ld ends or breaks off at vertex %ld of %ld.\n", file, s + 1,
                            v / 3 + 1, n);
            return false;
        }
        strip.vertices.push_back(value);
    }
    // ComputeNormals writes into this array by index, so it must have its full size before then.
    strip.normals.assign(static_cast<size_t>(3 * n), 0);
    // Only a complete strip is added; one that breaks off is dropped with the local variable.
    strips.push_back(std::move(strip));
    return true;
}

// The face normal of the triangle each vertex from the third on completes,
// wound as the strip winds; the first two take the third's (a strip too
// short for a triangle faces up).
void Triangles::ComputeNormals() {
    for (Strip& strip : strips) {
        const int n = strip.Size();
        const float* v = strip.vertices.data();
        for (int k = 2; k < n; ++k) {
            float normal[3];
            const float* a = v + 3 * (k - 2);
            const float* b = v + 3 * (k - 1);
            const float* c = v + 3 * k;
            // Each triangle of a strip winds opposite to the one before it, so for odd k the last
            // two corners are exchanged. Vertices 0, 1, 2 are taken in that order, the next
            // triangle as 1, 3, 2, and both normals point to the same side.
            if (k % 2 == 0)
                FaceNormal(a, b, c, normal);
            else
                FaceNormal(a, c, b, normal);
            PackNormal(normal, &strip.normals[3 * k]);
        }
        int16_t first[3] = {0, 0, 32767};
        if (n > 2) std::copy(&strip.normals[6], &strip.normals[9], first);
        for (int k = 0; k < std::min(n, 2); ++k) std::copy(first, first + 3, &strip.normals[3 * k]);
    }
}

// ---- drawing ----

std::vector<int> Triangles::DrawOrder(int n, int step) {
    // Whole pairs are kept so that even vertices stay at even places and the winding survives the
    // thinning. For n = 9 and step 2 the order is 0, 1, 4, 5, 8. A single vertex gives an empty
    // order.
    std::vector<int> order;
    // A step of 0 would keep the loop below from ending.
    if (step < 1) step = 1;
    for (int j = 0; j < n / 2; j += step) {
        order.push_back(2 * j);
        order.push_back(2 * j + 1);
    }
    if (n % 2 == 1 && n >= 3) order.push_back(n - 1);
    return order;
}

// The cast truncates: factor 0.5 gives 3, and factors outside 0 to 1 are held to 1 and 5.
int Triangles::InteractiveStep(float factor) { return std::clamp(static_cast<int>(factor * 4.0f + 1.0f), 1, 5); }

// Under flat shading OpenGL colours a strip's triangle from its last vertex, which is where
// ComputeNormals puts the face normal.
void Triangles::DrawStrip(int s, int step) {
    const Strip& strip = strips[s];
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLE_STRIP);
    for (int k : DrawOrder(strip.Size(), step)) {
        glNormal3sv(&strip.normals[3 * k]);
        glVertex3fv(&strip.vertices[3 * k]);
    }
    glEnd();
}

void Triangles::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    glShadeModel(GL_FLAT);
    const int step = InteractiveStep(factor);
    for (int s = 0; s < StripCount(); ++s) DrawStrip(s, step);
}

// True means finished, which is told one call after the last strip: three strips take three calls
// that answer false and a fourth that answers true.
bool Triangles::DrawProgressive(int eye, const DrawContext& context) {
    if (progress != 0) return true;
    if (progressIndex < StripCount()) {
        glShadeModel(GL_FLAT);
        DrawStrip(progressIndex, 1);
        // For any other eye the place stays, so the next call draws the same strip again.
        if (eye == context.dominantEye || eye == 2) ++progressIndex;
    } else {
        progress = 1;
    }
    return progress != 0;
}

void Triangles::RestartDraw() {
    progressIndex = 0;
    progress = 0;
}
