// The USGS DEM terrain object; see Dtm.h.
#include "geodata/Dtm.h"

#include <GL/gl.h>

#include <cstdio>
#include <new>

#include "core/DrawContext.h"

Dtm::Dtm() : Object(true, 0x221) {
    // No keyword header: the file is the DEM itself.
    SetFileType(nullptr, 1, 0);
}

Dtm::~Dtm() = default;

Object* Dtm::Create() { return new (std::nothrow) Dtm(); }

const ObjectTypeRecord* Dtm::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord("Dtm");
    return record;
}

int Dtm::Load(FILE* stream) {
    FILE* in = stream ? stream : input;
    std::printf("Loading %s ... \n", GetFileName() ? GetFileName() : "");
    std::fflush(stdout);
    if (!in) return 1;
    if (grid.Read(in, GetFileName() ? GetFileName() : "") != 0) return 1;
    for (int i = 0; i < 6; ++i) localBounds[i] = grid.localBounds[i];
    for (int i = 0; i < 3; ++i) geoRef[i] = grid.geoRef[i];
    return 0;
}

void Dtm::DrawStrip(int r, int step) {
    const int P = grid.profileCount, M = grid.elevationsPerProfile;
    if (step < 1) step = 1;
    if (r < 0 || r + step > P - 1) return;
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    for (int c = 0; c < M; c += step) {
        glNormal3sv(grid.Normal(r, c));
        glVertex3f(float(c), float(r), grid.Height(r, c));
        glNormal3sv(grid.Normal(r + step, c));
        glVertex3f(float(c), float(r + step), grid.Height(r + step, c));
    }
    glEnd();
}

void Dtm::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    if (!grid.HasHeights()) return;
    const int P = grid.profileCount;
    const int step = DtmGrid::InteractiveStep(factor, P);
    glShadeModel(GL_SMOOTH);
    BindTexture(false);
    for (int r = 0; r < P - step - 1; r += step) DrawStrip(r, step);
    UnbindTexture();
}

bool Dtm::DrawProgressive(int eye, const DrawContext& context) {
    (void)context;
    if (progress != 0 || !grid.HasHeights()) {
        progress = 1;
        return true;
    }
    glShadeModel(GL_SMOOTH);
    BindTexture(false);
    const bool advances = eye == context.dominantEye || eye == 2;
    DtmGrid::Band band = DtmGrid::ProgressiveBand(progressRow, grid.profileCount);
    if (band.last && advances) progress = 1;
    for (int r = band.start; r < band.end; ++r) DrawStrip(r, 1);
    if (advances) progressRow = band.end;
    UnbindTexture();
    return progress != 0;
}

void Dtm::RestartDraw() {
    progressRow = 0;
    progress = 0;
}
