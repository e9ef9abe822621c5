// Dtm: a terrain grid read straight from a USGS Digital Elevation Model in
// the ASCII exchange format ("dem").  Its profiles are columns running south
// to north; the nodes are placed in metres in the DEM's own UTM zone, or
// projected from geographic coordinates (see DtmPlacement), so the grid
// lies at its corner at true size with north up.  Drawn as smooth-shaded
// white triangle strips: coarser while the view moves, ten rows a tick
// while it rests.  Its heights can be read with getat.
#ifndef KV_GEODATA_DTM_H
#define KV_GEODATA_DTM_H

#include <string>

#include "geodata/DtmGrid.h"
#include "scene/Object.h"

class Dtm : public Object {
public:
    Dtm();
    ~Dtm() override;

    // The registry's factory.
    static Object* Create();
    // The registry's file test: whether this reader places the DEM at path
    // in the scene's frame.  A UTM DEM of another zone than a UTM scene's,
    // or in a scene of another projection, is left to the GDAL grid reader,
    // which warps it into the frame; a geographic DEM, or any DEM into an
    // empty scene, stays here.
    static bool LiesInSceneFrame(const std::string& path);

    // getat x y; other words go to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    // Reads the DEM (no keyword header) and places its nodes; 0 or 1.
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // progressRow := 0, progress := 0.
    void RestartDraw() override;
    // The terrain height at scene position (x, y), on the drawn triangles;
    // -1e7 where there is none.
    float HeightAt(float x, float y, float z) override;

    const DtmGrid& Grid() const { return grid; }
    int ProgressRow() const { return progressRow; }

private:
    // The object's local bounds from the placed nodes and their heights.
    void TakeBounds();
    // One triangle strip between rows r and r + step.
    void DrawStrip(int r, int step);

    int progressRow = 0;
    DtmGrid grid;
};

#endif
