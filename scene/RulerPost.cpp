// The measuring post; see RulerPost.h.
#include "scene/RulerPost.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "core/DrawContext.h"
#include "core/NumberReaders.h"
#include "scene/SampleObject.h"
#include "scene/Scene3D.h"
#include "scene/SceneFrame.h"

RulerPost::RulerPost() : Object(true, ObjectPickMask) {}

RulerPost::RulerPost(const double origin[3], double dx, double dy, double dz) : Object(true, ObjectPickMask) {
    offset[0] = dx;
    offset[1] = dy;
    offset[2] = dz;
    geoRef[0] = origin[0] + dx;
    geoRef[1] = origin[1] + dy;
    geoRef[2] = origin[2];
    label = LabelOf(geoRef[0], geoRef[1], origin[2] + dz);
    SetName(("ruler " + label).c_str());
    SetGeoRefOrigin(origin);
    std::printf("Position %s\n", label.c_str());
    std::fflush(stdout);
}

Object* RulerPost::Create() { return new (std::nothrow) RulerPost(); }

const ObjectTypeRecord* RulerPost::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::RulerPost);
    return record;
}

std::string RulerPost::LabelOf(double x, double y, double z) {
    // The northing as the status line gives it (the zone's own in the
    // south), so that the two can be compared.
    Scene3D* scene = Scene3D::Instance();
    ProjectionSpec* frame = scene ? scene->GetProjection() : nullptr;
    const double northing = frame ? SceneFrame::ShownNorthing(frame, x, y) : y;
    char text[128];
    std::snprintf(text, sizeof text, " (%8.2f, %8.2f, %8.2f)", x, northing, z);
    return text;
}

int RulerPost::Load(FILE* stream) {
    if (!stream) stream = input;
    if (!stream) return 0;
    // Read in double precision: the label shows centimetres of coordinates
    // that single precision cannot hold.
    const CNumbersScope cNumbers;
    char title[160];
    double v[6] = {0, 0, 0, 0, 0, 0};
    int read = 0;
    if (std::fgets(title, sizeof title, stream))
        while (read < 6 && std::fscanf(stream, "%lf", &v[read]) == 1 && std::isfinite(v[read])) ++read;
    if (read < 3)
        std::fprintf(stderr, "%s: the origin needs three finite numbers after the title line; 0 is used instead\n",
                     GetFileName() ? GetFileName() : "");
    for (int a = 0; a < 3; ++a) geoRef[a] = read >= 3 ? v[a] : 0.0;
    if (read == 6) {
        for (int a = 0; a < 3; ++a) offset[a] = v[3 + a];
        label = LabelOf(geoRef[0], geoRef[1], geoRef[2] + offset[2]);
    }
    return 0;
}

int RulerPost::Write(FILE* stream) {
    if (!stream) stream = output;
    const CNumbersScope cNumbers;
    const char* name = GetName();
    if (SampleObject::WriteTitleAndOrigin(stream, std::string("RulerPost ") + (name ? name : ""), geoRef) != 0) return 1;
    if (!label.empty()) std::fprintf(stream, "%.17g %.17g %.17g\n", offset[0], offset[1], offset[2]);
    return std::ferror(stream) ? 1 : 0;
}

bool RulerPost::GetExtent(double out[6]) {
    const double top = -geoRef[2], dz = offset[2];
    if (!std::isfinite(top) || !std::isfinite(dz)) return false;
    const double w = TickHalfWidth(0);
    out[0] = w;
    out[1] = -w;
    out[2] = w;
    out[3] = -w;
    out[4] = std::fmax(std::fmax(0.0, top), dz + 4);
    out[5] = std::fmin(std::fmin(0.0, top), dz - 4);
    return true;
}

double RulerPost::TickHalfWidth(int z) {
    return z % 50 == 0 ? 10.0 : z % 10 == 0 ? 5.0 : z % 5 == 0 ? 1.0 : 0.5;
}

void RulerPost::PostAndCross() const {
    const double dz = offset[2];
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, -geoRef[2]);
    glVertex3d(4, 0, dz + 4); glVertex3d(-4, 0, dz - 4);
    glVertex3d(4, 0, dz - 4); glVertex3d(-4, 0, dz + 4);
    glVertex3d(0, 4, dz + 4); glVertex3d(0, -4, dz - 4);
    glVertex3d(0, 4, dz - 4); glVertex3d(0, -4, dz + 4);
}

void RulerPost::Tick(int z) const {
    const double w = TickHalfWidth(z);
    glVertex3d(-w, 0, z); glVertex3d(w, 0, z);
    glVertex3d(0, -w, z); glVertex3d(0, w, z);
}

std::vector<int> RulerPost::InteractiveTicks(double p, int viewportHeight, double viewZ) const {
    std::vector<int> ticks;
    if (!(p > 0) || !std::isfinite(p) || !std::isfinite(viewZ) || std::fabs(viewZ) > 1e9) return ticks;
    const double top = -geoRef[2];
    if (!(top > 0) || top > 1e7) return ticks;  // no post below, or no sane length
    double h = viewportHeight * p * 0.5;
    for (int s = 10; s >= 1 && s >= p; s = s == 10 ? 1 : 0) {
        const long e = long(viewZ), k = long(std::fmin(h, 1e9));
        long z0 = (e - k) - ((e - k) % s);
        if (z0 < 0) z0 = 0;
        long z1 = k - (s % 10) + e + s;
        if (z1 > long(top)) z1 = long(top);
        for (long z = z0; z <= z1; z += s) ticks.push_back(int(z));
        h /= 2;
    }
    return ticks;
}

void RulerPost::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    glShadeModel(GL_FLAT);
    glBegin(GL_LINES);
    glColor3f(1, 1, 1);
    PostAndCross();
    if (context.hasView)
        for (int z : InteractiveTicks(context.view.pixelSize, context.height, context.view.position[2])) Tick(z);
    glEnd();
    progress = 0;
}

bool RulerPost::DrawProgressive(int eye, const DrawContext& context) {
    const bool advances = eye == 2 || eye == context.dominantEye;
    if (progress) {
        if (advances) progress = 1;
        return progress != 0;
    }
    glShadeModel(GL_FLAT);
    glBegin(GL_LINES);
    glColor3f(10, 10, 10);
    PostAndCross();
    const double top = -geoRef[2];
    for (int z = 0; z < top && z < 10000000; ++z) Tick(z);
    glEnd();
    if (!label.empty()) DrawPostLabel(context);
    if (advances) {
        progress = 1;
        return true;
    }
    return false;
}

// The label stands at the post's upper end: the zero level over a seafloor,
// the clicked point on land (the zero level lies under the ground there).
// Where that is off the screen it stands just above the clicked point.
// Terrain in front of the label's point would swallow part of it, so it is
// drawn at the nearest depth, over everything (its dark halo still only
// round the letters), a few pixels up and right of its point.
void RulerPost::DrawPostLabel(const DrawContext& context) const {
    const double top = std::fmax(-geoRef[2], offset[2]);
    GLboolean valid = GL_FALSE;
    glRasterPos3d(0, 0, top);
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    const double scale = context.hasView && context.view.ratioB > 0 ? 2100.0 / context.view.ratioB : 1.0;
    const double z = valid ? top : offset[2] + 10.0 / scale;
    GLdouble range[2];
    glGetDoublev(GL_DEPTH_RANGE, range);
    glDepthRange(0.0, 0.0);
    DrawLabelAt(0, 0, float(z), 4, 4, label.c_str(), true);
    glDepthRange(range[0], range[1]);
}

void RulerPost::Explain(const uint32_t* hits, int hitCount) {
    (void)hits;
    (void)hitCount;
    Scene3D* scene = Scene3D::Instance();
    if (!scene) return;
    scene->AppendObjectInfo(ExplainHeader(ClassNameOfRecord(), true).c_str(), false);
    scene->AppendObjectInfo(ExplainGeoRef().c_str(), false);
    scene->AppendObjectInfo("--------------------\n", false);
}
