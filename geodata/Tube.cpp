// The tube object; see Tube.h.
#include "geodata/Tube.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/DrawContext.h"
#include "core/KeywordTable.h"
#include "core/PackedNormal.h"
#include "core/Vec3.h"
#include "geodata/FreeFormatScanner.h"
#include "pose/CubicSpline.h"
#include "scene/Extent.h"

namespace {

// Turns a keyword header and a list of path records into rings of points with packed normals, and
// draws neighbouring rings as quad strips. The header has to be handled before ReadRecords,
// because the record count, extra columns, diameter and colours decide how a record is read and
// what is stored for it. Load then projects the points, may replace them by spline samples, and
// calls Rebuild last, since the rings are sized and placed by the final points. Drawing indexes
// points, rings and colours by the same record number, so a change to the points needs a new
// Rebuild. Progressive drawing keeps its place in progressRow, which DrawInteractive also resets.
constexpr const char* kKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "N_RECORDS", "SPLINE",
                                     "NO_SPLINE", "DIA", "COLOR", "XYZ", nullptr};
// HandleKeyword passes the indices it does not know to Object, so the words Object handles must
// stand where Object expects them.
static_assert(OpensWithObjectWords(kKeywords), "the object's own words first");
// The values are looked up in the table, so the switch in HandleKeyword follows when words are
// added or moved.
enum {
    kNRecords = KeywordIndex(kKeywords, "N_RECORDS"),
    kSpline = KeywordIndex(kKeywords, "SPLINE"),
    kNoSpline = KeywordIndex(kKeywords, "NO_SPLINE"),
    kDia = KeywordIndex(kKeywords, "DIA"),
    kColor = KeywordIndex(kKeywords, "COLOR"),
    kXyz = KeywordIndex(kKeywords, "XYZ")
};

using vec3::Cross;
using vec3::Length;

// A unit vector across t, from the axis t leans on least.
void AnyPerpendicular(const double t[3], double out[3]) {
    double axis[3] = {0, 0, 0};
    int least = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(t[k]) < std::fabs(t[least])) least = k;
    // The axis of the smallest component is the one farthest from parallel to t, so the cross
    // product vanishes only when t does. For t = (0, 0, 5) the x axis is taken and the result lies
    // along y.
    axis[least] = 1.0;
    Cross(t, axis, out);
    double l = Length(out);
    // A zero t has no direction, so x is given instead of dividing by zero.
    if (l > 0.0)
        for (int k = 0; k < 3; ++k) out[k] /= l;
    else
        out[0] = 1.0, out[1] = 0.0, out[2] = 0.0;
}

}  // namespace

Tube::Tube() : Object(true, ObjectPickMask) {
    SetFileType("TUBE", 1, 0);
    SetKeywords(kKeywords);
}

Tube::~Tube() = default;

Object* Tube::Create() { return new (std::nothrow) Tube(); }

int Tube::ReadFromPath(const char* path) { return ReadFreshObject<Tube>(path); }

const ObjectTypeRecord* Tube::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Tube);
    return record;
}

// ---- reading ----

int Tube::HandleKeyword(int index, char** fields) {
    int i = 1;
    switch (index) {
        case kNRecords:
            if (!ReadWholeNumber(Field(1), 0, kMaxRecords, recordCount)) {
                Messages::RefusePrinted("N_RECORDS must be a whole number from 0 to %ld, not %s\n", kMaxRecords,
                                Field(1) ? Field(1) : "nothing");
                return 1;
            }
            return 0;
        case kSpline:
            // SPLINE and NO_SPLINE set one flag, so the later of them in the header wins.
            spline = true;
            return 0;
        case kNoSpline:
            spline = false;
            return 0;
        case kDia: {
            double d = NextDouble(i);
            // An infinity or NaN here would spread through the radius to every ring point.
            if (!std::isfinite(d)) {
                Messages::RefusePrinted("DIA must be a finite number\n");
                return 1;
            }
            diameter = static_cast<float>(d);
            return 0;
        }
        case kColor:
            // The first colour is the one a record with t = 1 gets, and the one of odd segments
            // when there is no colour column.
            NextFloat3(colourA, i, false);
            NextFloat3(colourB, i, false);
            return 0;
        case kXyz:
            if (!ReadWholeNumber(Field(1), 0, kMaxExtraColumns, extraColumns)) {
                Messages::RefusePrinted("XYZ must be a whole number from 0 to %ld, not %s\n", kMaxExtraColumns,
                                Field(1) ? Field(1) : "nothing");
                return 1;
            }
            return 0;
        default:
            return Object::HandleKeyword(index, fields);
    }
}

int Tube::Load(FILE* stream) {
    if (Object::Load(stream) != 0 || RefuseCutHeader()) return 1;
    // A fixed box from the GeoRef, whatever the records.
    localBounds[0] = geoRef[1] + 100.0;
    localBounds[1] = geoRef[1];
    localBounds[2] = geoRef[0] + 100.0;
    localBounds[3] = geoRef[0];
    localBounds[4] = geoRef[2] + 100.0;
    localBounds[5] = geoRef[2];
    if (!ReadRecords(stream ? stream : input)) return 1;
    // Projecting before the spline means that only the records read are projected, not the nine
    // times as many made from them.
    if (ProjectData(RecordCount(), points.data(), true) != 0) {
        Messages::RefusePrinted("Cannot project the tube's records.\n");
        return 1;
    }
    if (spline && !Spline()) return 1;
    std::printf("\nDone loading.\n");
    std::printf("Calculating normals...");
    Rebuild();
    std::printf("Done.\n");
    std::fflush(stdout);
    SetModified(false);
    return 0;
}

// recordCount records of x y z and the extra columns: a colour parameter t,
// a radius factor d, and any further values, which are skipped.
bool Tube::ReadRecords(FILE* in) {
    if (!in) return false;
    FreeFormatScanner scan(in);
    // The reservation is capped because the header's count is not yet backed by records.
    const size_t expected = static_cast<size_t>(std::min(recordCount, 65536L));
    points.clear();
    points.reserve(3 * expected);
    for (long r = 0; r < recordCount; ++r) {
        float p[3], t = 0.0f, d = 0.0f, skipped = 0.0f;
        bool ok = scan.Float(p[0]) && scan.Float(p[1]) && scan.Float(p[2]);
        // With 4 extra columns a line holds x y z t d and two values to skip. Each read waits for
        // ok, so after a failure nothing more is taken and the message shows the text that caused
        // it.
        if (ok && extraColumns >= 1) ok = scan.Float(t);
        if (ok && extraColumns >= 2) ok = scan.Float(d);
        for (long c = 2; ok && c < extraColumns; ++c) ok = scan.Float(skipped);
        if (!ok) {
            Messages::RefusePrinted("Tube file %s ends or breaks off in record %ld of %ld%s%s.\n",
                            GetFileName() ? GetFileName() : "", r + 1, recordCount,
                            scan.Failed().empty() ? "" : " at ", scan.Failed().c_str());
            return false;
        }
        if (reversedXY) std::swap(p[0], p[1]);
        points.insert(points.end(), p, p + 3);
        // With the default colours, t = 0.25 gives 0.75 x 0.6 + 0.25 x 1 = 0.7 in each component.
        // A t outside 0 to 1 is not clamped.
        if (extraColumns >= 1)
            for (int k = 0; k < 3; ++k) recordColours.push_back((1.0f - t) * colourB[k] + t * colourA[k]);
        if (extraColumns >= 2) radiusFactors.push_back(d * diameter);
    }
    return true;
}

// Nine records in place of each one read, along a cubic spline; the colours
// and radius factors, one a record read, are interpolated to the new records.
bool Tube::Spline() {
    const int n = RecordCount();
    if (n < 2) return true;  // nothing to smooth
    // The limit holds for the records made, not those read: 111111 records give 999999 and pass,
    // 111112 give 1000008 and are refused.
    if (9L * n > kMaxRecords) {
        Messages::RefusePrinted("SPLINE would make %ld records, more than %ld.\n", 9L * n, kMaxRecords);
        return false;
    }
    const int m = 9 * n;
    std::vector<float> smooth(3 * static_cast<size_t>(m));
    CubicSpline curve(points.data(), n);
    curve.Sample(smooth.data(), m);
    // Linear interpolation of width values a record, so that colours and radius factors match the
    // new records in number.
    auto resample = [n, m](const std::vector<float>& values, int width) {
        std::vector<float> out(static_cast<size_t>(m) * width);
        for (int i = 0; i < m; ++i) {
            // Record i lies at parameter i (n - 1) / m of the records read.
            const double u = double(i) * (n - 1) / m;
            // Holding k to n - 2 keeps record k + 1 inside the array. For n = 3 and m = 27, i = 26
            // gives u = 1.926, so k = 1 and f = 0.926.
            const int k = std::min(static_cast<int>(u), n - 2);
            const float f = static_cast<float>(u - k);
            for (int c = 0; c < width; ++c)
                out[static_cast<size_t>(i) * width + c] =
                    (1.0f - f) * values[static_cast<size_t>(k) * width + c] + f * values[static_cast<size_t>(k + 1) * width + c];
        }
        return out;
    };
    // Without the matching extra column the vector is empty, and resample would read past its end.
    if (!recordColours.empty()) recordColours = resample(recordColours, 3);
    if (!radiusFactors.empty()) radiusFactors = resample(radiusFactors, 1);
    points = std::move(smooth);
    // recordCount must follow points, from which RecordCount() is worked out.
    recordCount = m;
    return true;
}

float Tube::Radius(int i) const {
    // Only exactly two extra columns scale the ring: stored tubes rely on it.
    if (extraColumns == 2 && i >= 0 && static_cast<size_t>(i) < radiusFactors.size())
        return radiusFactors[i] * diameter;
    return diameter;
}

// The frame (V, U) is carried from record to record along the path; where
// the tangent vanishes (records on one spot) the frame stays, and where U
// runs along the tangent a new U across it is chosen, so no ring collapses.
void Tube::Rebuild() {
    const int n = RecordCount();
    rings.assign(static_cast<size_t>(n) * ringPoints * 3, 0.0f);
    ringNormals.assign(static_cast<size_t>(n) * ringPoints * 3, 0);
    // Without records the last ring below would be asked for at index -1.
    if (n < 1) return;
    std::vector<float> sines(ringPoints + 1), cosines(ringPoints + 1);
    // With 20 points the step is 0.314 radians, or 18 degrees.
    const float step = 6.2831853072f / ringPoints;
    for (int k = 0; k < ringPoints; ++k) {
        sines[k] = std::sin(k * step);
        cosines[k] = std::cos(k * step);
    }
    sines[ringPoints] = sines[0];
    cosines[ringPoints] = cosines[0];

    // The vector from record a to record b, subtracted in double.
    auto difference = [this](int a, int b, double out[3]) {
        for (int c = 0; c < 3; ++c) out[c] = double(Point(b)[c]) - Point(a)[c];
    };
    // U from the first segment of some length, its components rotated; the
    // frame starts across that segment, so records on one spot at the start
    // share the first real ring's frame.
    double U[3] = {0.0, 0.0, 1.0}, V[3] = {1.0, 0.0, 0.0};
    // Turns the frame to the direction T, which need not be a unit vector. V becomes the unit
    // vector across T and U, and U becomes its old self less the part along T. Both end up square
    // to the path and to each other, and U turns no more than it must, which keeps the tube from
    // twisting between rings.
    auto carry = [&U, &V](const double T[3]) {
        // Written with a negation so that a NaN length also leaves the frame as it is.
        if (!(Length(T) > 1e-5)) return;  // no direction here: the frame stays
        double v[3];
        Cross(T, U, v);
        double lv = Length(v);
        // T x U vanishes when the two are parallel, and the division by lv below would fail; V has
        // to be worked out again from the new U.
        if (lv < 1e-5) {
            // U runs along the path here: start again across it.
            AnyPerpendicular(T, U);
            Cross(T, U, v);
            lv = Length(v);
        }
        for (int c = 0; c < 3; ++c) V[c] = v[c] / lv;
        double u[3];
        Cross(V, T, u);
        const double lu = Length(u);
        for (int c = 0; c < 3; ++c) U[c] = u[c] / lu;
    };
    for (int i = 0; i + 1 < n; ++i) {
        double d[3];
        difference(i, i + 1, d);
        if (Length(d) > 1e-5) {
            // A segment along x, (1, 0, 0), gives U = (0, 1, 0), already across it. For (1, 1, 1)
            // the rotation changes nothing, and carry picks another U.
            U[0] = d[2], U[1] = d[0], U[2] = d[1];
            carry(d);
            break;
        }
    }
    // V and U are perpendicular unit vectors, so dir is one too and serves both as the normal and,
    // times r, as the offset from the record. Of 20 points, number 0 lies along V and number 5
    // along U.
    auto ring = [&](int i, float r) {
        for (int k = 0; k < ringPoints; ++k) {
            float dir[3];
            for (int c = 0; c < 3; ++c) dir[c] = static_cast<float>(V[c] * cosines[k] + U[c] * sines[k]);
            // Ring by ring, three values a point: point 3 of ring 2 starts at 3 x (40 + 3) = 129,
            // as RingPoint and RingNormal find it.
            size_t at = 3 * (static_cast<size_t>(i) * ringPoints + k);
            PackNormal(dir, &ringNormals[at]);
            for (int c = 0; c < 3; ++c) rings[at + c] = Point(i)[c] + dir[c] * r;
        }
    };
    for (int i = 0; i + 1 < n; ++i) {
        double T[3];
        // The direction runs from the record before to the record after, so a ring at a bend
        // stands between its two segments; the first record has only the segment ahead.
        difference(i == 0 ? 0 : i - 1, i + 1, T);
        carry(T);
        ring(i, Radius(i));
    }
    // The last record: the frame of the last step.
    ring(n - 1, Radius(n - 1));
    // A single record has no ring before it to copy from; its ring keeps the starting frame and
    // lies in the x-z plane.
    if (n > 1)
        std::copy(&ringNormals[3 * static_cast<size_t>(n - 2) * ringPoints],
                  &ringNormals[3 * static_cast<size_t>(n - 1) * ringPoints],
                  &ringNormals[3 * static_cast<size_t>(n - 1) * ringPoints]);
}

// ---- drawing ----

const float* Tube::SegmentColour(int i) const {
    // The test covers the last of the three components, so a record without a stored colour falls
    // back to the alternating pair.
    if (extraColumns >= 1 && i >= 0 && static_cast<size_t>(3 * i + 2) < recordColours.size())
        return &recordColours[3 * static_cast<size_t>(i)];
    return (i % 2 == 1) ? colourA : colourB;
}

// The cast truncates toward zero: factor 0.5 gives 1 + 3 = 4.
int Tube::InteractiveStep(float factor) { return std::clamp(1 - static_cast<int>(factor * -6.0f), 1, 7); }

// Joins ring i to ring i + step and thins the points around the ring by the same step: at 7,
// points 0, 7 and 14 of 20 remain and the tube has three sides. A segment whose far ring does not
// exist is left out.
void Tube::DrawSegment(int i, int step) {
    const int j = i + step;
    if (i < 0 || j >= RecordCount()) return;
    const bool normals = !IsPickDrawing();
    glColor3fv(SegmentColour(i));
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < ringPoints; k += step) {
        if (normals) glNormal3sv(RingNormal(i, k));
        glVertex3fv(RingPoint(i, k));
        if (normals) glNormal3sv(RingNormal(j, k));
        glVertex3fv(RingPoint(j, k));
    }
    // The loop stops before coming round to its start, so the first pair is sent again to close
    // the tube at any step.
    if (normals) glNormal3sv(RingNormal(i, 0));
    glVertex3fv(RingPoint(i, 0));
    if (normals) glNormal3sv(RingNormal(j, 0));
    glVertex3fv(RingPoint(j, 0));
    glEnd();
}

void Tube::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    // Picking uses every ring and point, so a hit is tested against the full shape.
    const int step = IsPickDrawing() ? 1 : InteractiveStep(factor);
    glShadeModel(GL_FLAT);
    // With 10 records and step 4 the segments 0 to 4 and 4 to 8 are drawn; the last record is not
    // reached.
    for (int i = 0; i < RecordCount() - step; i += step) DrawSegment(i, step);
    // After a move the progressive drawing has to begin again at the first segment.
    RestartDraw();
}

bool Tube::DrawProgressive(int eye, const DrawContext& context) {
    if (progress != 0) return true;
    glShadeModel(GL_FLAT);
    // Up to ten segments a call; n records have n - 1 segments, which the second condition
    // respects.
    for (int b = 0; b < 10 && progressRow + b < RecordCount() - 1; ++b) DrawSegment(progressRow + b, 1);
    // For another eye the place stays, and the next call repeats the same segments.
    if (eye == context.dominantEye || eye == 2) progressRow += 10;
    // With 25 records the third call draws segments 20 to 23, moves the place to 30 and answers
    // true. With 21 records all is drawn after two calls, but the place is 20 and a third, empty
    // call finishes.
    if (progressRow < RecordCount()) return false;
    progress = 1;
    return true;
}

void Tube::RestartDraw() {
    progressRow = 0;
    progress = 0;
}

bool Tube::GetExtent(double out[6]) {
    Extent box;
    // The box encloses the path itself; the ring radius is not added.
    for (int i = 0; i < RecordCount(); ++i) box.Add(Point(i)[0], Point(i)[1], Point(i)[2]);
    return box.ToBounds(out);
}
