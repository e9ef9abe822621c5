// The arrow field; see Vector.h.
#include "scene/Vector.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/DrawContext.h"
#include "core/KeywordTable.h"
#include "core/PackedNormal.h"
#include "core/Vec3.h"
#include "pose/PoseState.h"

namespace {

// A word's place in this table is the index HandleKeyword gets, and an index it does not know goes
// on to Object, so Object's words must stay in front.
constexpr const char* VectorKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "UTM", "LATLONG",
                                          "STATIC",  "DYNAMIC",      "SCALE",       nullptr};
static_assert(OpensWithObjectWords(VectorKeywords), "the object's own words first");
// Looked up from the table, so a word put in among these three cannot leave the switch out of
// step.
enum {
    kStatic = KeywordIndex(VectorKeywords, "STATIC"),
    kDynamic = KeywordIndex(VectorKeywords, "DYNAMIC"),
    kScale = KeywordIndex(VectorKeywords, "SCALE")
};

// A whole field as a finite number.
bool FiniteNumber(const char* text, float& out) {
    if (!text) return false;
    double v = 0.0;
    // 3.0e38 lies just below the largest float, about 3.4e38, so the narrowing below cannot
    // overflow; out is left alone on failure.
    if (!ReadFileNumber(text, v) || std::fabs(v) > 3.0e38) return false;
    out = float(v);
    return true;
}

}  // namespace

Vector::Vector() : Object(false, ObjectPickMask) {
    SetFileType("VECTOR", 1, 0);
    SetKeywords(VectorKeywords);
    state = new (std::nothrow) ObjectPoseState(this, nullptr, OrientationEuler);
}

Object* Vector::Create() { return new (std::nothrow) Vector(); }

const ObjectTypeRecord* Vector::GetTypeRecord() {
    // Looked up at the first call and kept for later ones.
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Vector);
    return record;
}

int Vector::HandleKeyword(int index, char** fields) {
    switch (index) {
        case kStatic:
            return 0;
        case kDynamic:
            dynamic = 1;
            return 0;
        case kScale: {  // SCALE s
            float s = 0;
            if (FieldCount() < 2 || !FiniteNumber(fields[1], s)) {
                Messages::RefusePrinted("SCALE needs one finite number\n");
                return 1;
            }
            scale = s;
            return 0;
        }
        default:
            return Object::HandleKeyword(index, fields);
    }
}

int Vector::Load(FILE* stream) {
    (void)stream;
    // The header comes first because the scale, the axis order and the projection it sets are
    // applied to the samples. arrows is replaced only in the last step, so a failure here or in
    // the projection leaves the old arrows standing.
    if (Object::Load(input) != 0 || RefuseCutHeader()) return 1;
    std::vector<Sample> samples;
    ReadSamples(samples);
    if (ProjectSamples(samples) != 0) return 1;
    BuildArrows(samples);
    return 0;
}

void Vector::ReadSamples(std::vector<Sample>& samples) {
    int bad = 0;
    bool tooMany = false;
    while (char** fields = ReadLine(false, false)) {
        Sample s;
        bool ok = FieldCount() >= 6;
        for (int i = 0; ok && i < 3; ++i)
            ok = FiniteNumber(fields[i], s.position[i]) && FiniteNumber(fields[3 + i], s.vector[i]);
        if (!ok) {
            ++bad;
            continue;
        }
        // Tested only when one more good line has been read, so a file of exactly kMaxArrows good
        // lines gives no warning.
        if (int(samples.size()) >= kMaxArrows) {
            tooMany = true;
            break;
        }
        if (reversedXY) std::swap(s.position[0], s.position[1]);
        for (float& v : s.vector) v = float(v * scale);
        samples.push_back(s);
    }
    // One line for the whole file, however many lines were wrong.
    const char* file = GetFileName() ? GetFileName() : "";
    if (bad > 0)
        Messages::WarnPrinted("%s: %d data line(s) without six finite numbers x y z dx dy dz skipped\n",
                      file, bad);
    if (tooMany) Messages::WarnPrinted("%s: only the first %d arrows are read\n", file, kMaxArrows);
}

int Vector::ProjectSamples(std::vector<Sample>& samples) {
    if (!projectData || samples.empty()) return 0;
    const int n = int(samples.size());
    // ProjectXY works on separate x and y arrays; the samples are written back only after it
    // succeeds.
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = samples[i].position[0];
        y[i] = samples[i].position[1];
    }
    if (ProjectXY(n, x.data(), y.data(), true) != 0) return 1;
    for (int i = 0; i < n; ++i) {
        samples[i].position[0] = x[i];
        samples[i].position[1] = y[i];
        // The height takes no part in ProjectXY and only has the origin's height taken off.
        samples[i].position[2] = float(samples[i].position[2] - geoRef[2]);
    }
    return 0;
}

void Vector::BuildArrows(const std::vector<Sample>& samples) {
    arrows.clear();
    arrows.reserve(samples.size());
    int zero = 0;
    for (const Sample& s : samples) {
        const double v[3] = {s.vector[0], s.vector[1], s.vector[2]};
        // Taken in double, so the squares of large float components do not overflow.
        const double length = vec3::Length(v);
        // A vector of length 0 has no direction for its cone: no arrow.
        if (!(length > 0.0) || !std::isfinite(length)) {
            ++zero;
            continue;
        }
        Arrow a;
        const double u[3] = {v[0] / length, v[1] / length, v[2] / length};
        // The base ring's radius is a tenth of the arrow's length: the vector (3, 4, 0) has length
        // 5 and r = 0.5.
        const double r = 0.1 * length;
        // Two unit vectors across u.  Both have the length h of u's
        // horizontal part: divided by it, the ring has the radius r for every
        // direction; a vertical arrow takes the x and y axes.
        const double h = std::sqrt(u[0] * u[0] + u[1] * u[1]);
        double p[3] = {1.0, 0.0, 0.0}, q[3] = {0.0, 1.0, 0.0};
        if (h > 1e-6) {
            // For the vector (3, 4, 0), u is (0.6, 0.8, 0) and h is 1, so p becomes (0, 0, 1) and
            // q (-0.8, 0.6, 0). Near h = 0 the division would be meaningless, so the axes set
            // above stay.
            const double across[2][3] = {{-u[2] * u[0], -u[2] * u[1], h * h}, {-u[1], u[0], 0.0}};
            for (int c = 0; c < 3; ++c) {
                p[c] = across[0][c] / h;
                q[c] = across[1][c] / h;
            }
        }
        for (int c = 0; c < 3; ++c) {
            a.tail[c] = s.position[c];
            a.head[c] = float(s.position[c] + v[c]);
        }
        for (int k = 0; k < kRingPoints; ++k) {
            // 18 points at 20 degrees close the circle, the last at 340; a change of kRingPoints
            // needs a change of this step as well.
            const double angle = k * 20.0 * 3.14159265358979323846 / 180.0;
            for (int c = 0; c < 3; ++c) {
                const double n = std::cos(angle) * p[c] + std::sin(angle) * q[c];
                a.ring[k][c] = float(s.position[c] + r * n);
                // The normal points straight out from the arrow's axis, in the direction of the
                // ring point from the tail.
                a.normals[k][c] = PackUnit(n);
            }
        }
        arrows.push_back(a);
    }
    if (zero > 0)
        Messages::WarnPrinted("%s: %d vector(s) of length 0 have no arrow\n",
                      GetFileName() ? GetFileName() : "", zero);
}

// Factor 0 takes every point; 0.5 gives 1 + 4 = 5, so points 0, 5, 10 and 15.
int Vector::RingStep(float factor) { return 1 + int(8.0f * factor); }

void Vector::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    progress = 0;
    const int step = RingStep(factor);
    for (const Arrow& a : arrows) {
        if (factor < 0.8f) {
            glBegin(GL_TRIANGLE_STRIP);
            // Ring point and tip alternate, so every second triangle has the tip twice and no
            // area; the others form the cone. The tip uses the normal of the ring point before it.
            for (int k = 0; k < kRingPoints; k += step) {
                glColor3f(1, 0, 0);
                glNormal3sv(a.normals[k]);
                glVertex3fv(a.ring[k]);
                glColor3f(1, 1, 0);
                glVertex3fv(a.head);
            }
            // Going back to point 0 closes the cone, whatever point the step ended on.
            glColor3f(1, 0, 0);
            glNormal3sv(a.normals[0]);
            glVertex3fv(a.ring[0]);
            glEnd();
        }
        glBegin(GL_LINES);
        glColor3f(1, 0, 0);
        glVertex3fv(a.tail);
        glColor3f(1, 1, 0);
        glVertex3fv(a.head);
        glEnd();
    }
}

bool Vector::DrawProgressive(int eye, const DrawContext& context) {
    DrawInteractive(0.0f, context);
    // Set after the drawing, since DrawInteractive puts progress back to 0.
    if (eye == 2 || eye == context.dominantEye) progress = 1;
    return true;
}
