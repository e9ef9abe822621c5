// Gutm: the scene object for gridded terrain read from GUTM keyword files
// ("gutm"): a regular grid of heights in a projected plane with per-row
// column ranges, holes, optional second values for colouring and per-node
// normals.  The grid may also be produced from a geographic CONVERSION_GRID
// section by a conversion method, or filled remotely.  Drawing uses the level
// of detail of GutmLod.
#ifndef KV_GEODATA_GUTM_H
#define KV_GEODATA_GUTM_H

#include <map>

#include "geodata/GutmGrid.h"
#include "geodata/GutmLod.h"
#include "scene/Object.h"

class DrawContext;
class TclHost;

class Gutm : public Object {
public:
    Gutm();
    ~Gutm() override;

    // The registry's factory.
    static Object* Create();

    // Switches every GUTM to highres drawing (the highres command).
    static bool HighResFlag;

    // fuse, restore, getat x y, highres on|off|n; other words go to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    // The header through Object::Load, then the node block unless a
    // conversion filled the grid; bounds and normals.  0 or 1.
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // Punches holes where a finer GUTM lies over this one.
    void Fuse(Object* other) override;
    // Stores the shared vertical scale and derives the normals with it.
    void SetVerticalScale(float value) override;
    void RestartDraw() override;
    void Explain(const uint32_t* hits, int hitCount) override;
    // The terrain height at scene position (x, y); -1e7 where there is none.
    float HeightAt(float x, float y, float z) override;
    // PROJECT, COLS_ROWS, CELLSIZE, SHAPE, USE_ALTERNATE_DATA; the rest to Object.
    int HandleKeyword(int index, char** fields) override;

    // Allocates the node arrays for the current counts (also used by the
    // conversion methods).  0, or 1 with a message.
    int AllocateArrays();
    void ComputeNormals(float verticalScale);
    // Turns every hole back into terrain and makes every window redraw.
    void Restore();

    // The interactive pass with an explicit view and position (for the
    // benchmark and the tests); DrawInteractive takes both from the window.
    // Answers the number of vertices drawn.
    // Draws through the level-of-detail state of window (null: the state
    // benchmarks and tests use); answers the vertices drawn.
    int64_t DrawWithView(float factor, const GutmLodView& view, const double position[3],
                         const TclHost* window = nullptr);
    // The view geometry of the context's window; false without a view.
    static bool ViewOf(const DrawContext& context, GutmLodView& view);

    GutmGrid& Grid() { return grid; }
    const GutmGrid& Grid() const { return grid; }
    GutmLod& Lod() { return lods[nullptr]; }
    // Sets the object's local bounds (order y max, y min, x max, x min,
    // z max, z min) and GeoRef; for the conversion methods and the remote fill.
    void SetLocalBounds(const double bounds[6]);
    // Whether a PROJECT ... CENTER point gave the GeoRef.
    bool CenterGiven() const { return centerGiven; }

    static constexpr const char* Keywords[] = {"PROJECT",  "LOCAL_ORIGIN", "REVERSED_XY", "COLS_ROWS",
                                               "CELLSIZE", "SHAPE",        "FULLGRID",    "PARTIAL",
                                               "USE_ALTERNATE_DATA", nullptr};

protected:
    // Local bounds from the filled grid (z from the lowest height when that
    // is above 0, else from 0) and the normals: the end of every load.
    void FinishGrid();

private:
    // Everything in view at a step that keeps the strip count small: used
    // when the window has no view manager to plan with.
    void DrawWithoutView(float factor);
    int HandleProject(char** fields);
    // Whether COLS_ROWS gave two positive counts; false after a message.
    bool CountsUsable();

    GutmGrid grid;
    // One level-of-detail state per window: a window's progressive bands
    // follow the footprint of its own view, not of the window drawn last.
    std::map<const TclHost*, GutmLod> lods;
};

#endif
