// The USGS DEM terrain object; see Dtm.h.
#include "geodata/Dtm.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "core/DrawContext.h"
#include "geodata/DtmPlacement.h"
#include "scene/FrameNotes.h"
#include "scene/Scene3D.h"
#include "scene/SceneFrame.h"
#include "textures/RasterFiles.h"

Dtm::Dtm() : Object(true, ObjectPickMask) {
    // No keyword header: the file is the DEM itself.
    SetFileType(nullptr, 1, 0);
}

Dtm::~Dtm() = default;

Object* Dtm::Create() { return new (std::nothrow) Dtm(); }

bool Dtm::LiesInSceneFrame(const std::string& path) {
    Scene3D* scene = Scene3D::Instance();
    ProjectionSpec* frame = scene ? scene->GetProjection() : nullptr;
    // Without a scene or a projection there is no frame to disagree with.
    if (!frame) return true;
    RasterSurvey survey;
    RasterSource source;
    source.path = path;
    // A file that cannot be surveyed is accepted here too, and Load then judges it. Only a UTM
    // survey goes on to the zone test, whose shift is not needed.
    if (!RasterFiles::Survey(source, survey) || survey.reference != RasterReference::Utm) return true;
    double shift = 0;
    return SceneFrame::ShiftIntoZone(frame, survey.utmZone, survey.utmSouth, shift);
}

const ObjectTypeRecord* Dtm::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Dtm);
    return record;
}

int Dtm::Load(FILE* stream) {
    FILE* in = stream ? stream : input;
    const std::string file = GetFileName() ? GetFileName() : "";
    std::printf("Loading %s ... \n", file.c_str());
    std::fflush(stdout);
    if (!in) return 1;
    // Each step needs the one before: the grid's reference system guides the choice of projection,
    // and placing needs both. The projection is adopted only once placing has succeeded.
    if (grid.Read(in, file) != 0) return 1;
    Scene3D* scene = Scene3D::Instance();
    ProjectionSpec* spec = DtmPlacement::ChooseProjection(grid, scene ? scene->GetProjection() : nullptr, file);
    if (!spec) return 1;
    std::printf("Calculating normals...");
    std::fflush(stdout);
    if (DtmPlacement::Place(grid, spec, geoRef, file) != 0) return 1;
    std::printf("Done.\n");
    std::fflush(stdout);
    AdoptProjection(spec);
    // Has to follow Place, because the bounds are taken from the placed nodes.
    TakeBounds();
    // Each node of a geographic DEM was projected into the frame.
    if (grid.referenceSystem == DtmGrid::Geographic)
        FrameNotes::Show(FrameNotes::Reprojected(file, "longitude and latitude", SceneFrame::Name(spec)));
    return 0;
}

void Dtm::TakeBounds() {
    // Starting from 0 keeps the local origin inside the bounds: nodes with x from 30 to 3000 give
    // 0 to 3000.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Columns(); ++c) {
            const float x = grid.NodeX(r, c), y = grid.NodeY(r, c);
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    // Order: y max, y min, x max, x min, z max, z min.
    const double bounds[6] = {y1, y0, x1, x0, grid.highestHeight, grid.lowestHeight};
    for (int i = 0; i < 6; ++i) localBounds[i] = bounds[i];
}

float Dtm::HeightAt(float x, float y, float z) {
    (void)z;
    // The pose is taken off x and y before the lookup, which works in the object's own
    // coordinates, and is put back on the height found.
    double P[3];
    GetPosePosition(P);
    double fx = 0, fy = 0;
    if (!grid.HasHeights() ||
        !DtmPlacement::NodeIndexOf(grid, projection, geoRef, double(x) - P[0], double(y) - P[1], fx, fy))
        return DtmGrid::NoHeight;
    const float h = grid.HeightAtNode(fx, fy);
    // The marker for no height is returned as it is; moving or scaling it would make it look like
    // a real height.
    if (h == DtmGrid::NoHeight) return h;
    return float((double(h) + P[2]) * GetPoseScale());
}

int Dtm::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "getat ", (char*)nullptr);
    return Object::ListCommands(interp);
}

int Dtm::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc >= 1 && argv && std::string(Tcl_GetString(argv[0])) == "getat") return AnswerGetAt(argc, argv, interp);
    return Object::Tell(argc, argv, interp);
}

void Dtm::DrawStrip(int r, int step) {
    const int rows = grid.Rows(), cols = grid.Columns();
    if (step < 1) step = 1;
    // A strip needs both its rows inside the grid, so one that would reach past the last row is
    // left out.
    if (r < 0 || r + step > rows - 1) return;
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    // Row r and row r + step alternate, giving two triangles per column step. With 10 columns and
    // step 4 the strip uses columns 0, 4 and 8.
    for (int c = 0; c < cols; c += step) {
        glNormal3sv(grid.Normal(r, c));
        glVertex3f(grid.NodeX(r, c), grid.NodeY(r, c), grid.Height(r, c));
        glNormal3sv(grid.Normal(r + step, c));
        glVertex3f(grid.NodeX(r + step, c), grid.NodeY(r + step, c), grid.Height(r + step, c));
    }
    glEnd();
}

void Dtm::DrawInteractive(float factor, const DrawContext& context) {
    (void)context;
    if (!grid.HasHeights()) return;
    const int rows = grid.Rows();
    // The same step thins rows and columns, so the coarse cells keep the proportions of the fine
    // ones.
    const int step = DtmGrid::InteractiveStep(factor, rows);
    BindTexture(false);
    for (int r = 0; r < rows - step - 1; r += step) DrawStrip(r, step);
    UnbindTexture();
}

bool Dtm::DrawProgressive(int eye, const DrawContext& context) {
    (void)context;
    if (progress != 0 || !grid.HasHeights()) {
        progress = 1;
        return true;
    }
    BindTexture(false);
    // Only the dominant eye, or eye 2, moves the drawing on, so a stereo pair does not use up two
    // bands.
    const bool advances = eye == context.dominantEye || eye == 2;
    DtmGrid::Band band = DtmGrid::ProgressiveBand(progressRow, grid.Rows());
    if (band.last && advances) progress = 1;
    // Row r is joined to r + 1, so the end of one band is the start of the next. With 25 rows the
    // bands are 0 to 10, 10 to 20 and 20 to 24, and the last strip joins rows 23 and 24.
    for (int r = band.start; r < band.end; ++r) DrawStrip(r, 1);
    if (advances) progressRow = band.end;
    UnbindTexture();
    return progress != 0;
}

void Dtm::RestartDraw() {
    progressRow = 0;
    progress = 0;
}
