// GdalGrid: a terrain grid read through GDAL from any single-band elevation
// raster its drivers take (GeoTIFF of integer or float samples, NetCDF, BAG,
// ESRI ASCII, GMT grids, ...).  It is a GUTM grid in every other respect:
// level of detail, colour table, picking, getat, scene listings.
//
// The grid is placed in the scene's one frame.  A grid in the frame's own
// UTM zone (either hemisphere) with square north-up cells is taken node for
// node; any other (another zone, a geographic grid, a Lambert conic, rotated
// or oblong cells) is warped by GDAL into the frame, and the window says so.
// Into an empty scene the grid brings its frame: its own UTM zone, else the
// standard zone of its centre.  A grid that names no coordinate system is
// taken as geographic when its corners are longitudes and latitudes (the
// window says so), else as metres as it stands.  GDAL's pixels are areas:
// node (c, r) of the grid is the centre of the cell in column c, r rows up
// from its southern edge.
//
// GUTM heights at or below 0 are holes, so heights are kept relative to a
// GeoRef z one metre below the lowest height: every value is kept, negative
// depths included, and only the raster's no-data value and NaN become holes.
#ifndef KV_GEODATA_GDALGRID_H
#define KV_GEODATA_GDALGRID_H

#include <string>
#include <vector>

#include "core/AdoptableArray.h"
#include "geodata/Gutm.h"
#include "scene/FrameNotes.h"

#include "helpers/RasterAnswers.h"

class ProjectionSpec;

class GdalGrid : public Gutm {
public:
    GdalGrid();
    ~GdalGrid() override;

    // The registry's factory and file test (GDAL opens the file as a raster
    // of one band).
    static Object* Create();
    static bool HoldsGrid(const std::string& path);

    // Opens the object's file through GDAL and fills the grid; 0, or 1 after
    // a message naming the file and GDAL's reason.
    int Load(FILE* stream) override;
    // A GDAL name (NETCDF:"file.nc":variable, /vsizip/...) is GDAL's to open.
    bool OpensItsOwnFile() const override;
    const ObjectTypeRecord* GetTypeRecord() override;
    // The built-in colours spread over the grid's own heights, lowest to
    // highest, as the table's texture coordinate sees them (local height plus
    // GeoRef z): a grid of depths is coloured by depth, not by a table of
    // 0 .. 1000 m that it lies wholly below.
    TextureMap* MakeOwnColourTable() override;

    // Fills the grid from a raster source (the steps of Load; the fuzz
    // target and the tests start here with bytes held in memory).  0, or 1
    // after a message.
    int LoadSource(const RasterSource& source);

    // The most cells a grid may have (GutmGrid::MaxNodes unless lowered:
    // the fuzz target keeps vast grids from taking its memory).
    void SetNodeLimit(long long nodes) { nodeLimit = nodes > 0 ? nodes : 1; }

    // The cells of a raster of one band with its no-data value and NaN made
    // NoDataValue, top row first, and the range of the others.
    struct Cells {
        int width = 0, height = 0;
        AdoptableArray<float> values;  // from new memory, or the decoder's shared memory
        float lowest = 1e8f, highest = -1e8f;
        long long missing = 0;
        bool AnyHeight() const { return lowest <= highest; }
    };

    // Whether a geotransform places square cells north-up or south-up
    // without rotation, as a GUTM grid's nodes are.
    static bool GridAligned(const double gt[6]);

    // The largest projected coordinate a grid may have, in its units.
    static constexpr double MaxCoordinate = 1e9;

    // How a grid comes into the scene's frame: the frame read into (no
    // target: as it stands), the spec the scene takes when it has none, the
    // northing shift of a southern zone, and the note the window shows.
    struct Plan {
        RasterFrame frame;
        ProjectionSpec* sceneTakes = nullptr;
        double northingShift = 0;
        std::vector<FrameNote> notes;
    };
    // The plan for a surveyed raster in a scene of the projection given
    // (null: empty); 0, or 1 after a message.
    int PlanFrame(const RasterSurvey& survey, ProjectionSpec* scene, Plan& plan) const;
    // Whether a grid without a coordinate system has longitudes and
    // latitudes for corners (and cells of a fraction of a degree).
    static bool CornersLookGeographic(const RasterSurvey& survey);
    // The part of a geographic grid (geotransform gt, width x height cells)
    // that UTM zone (1 .. 60, negative for a southern spec) can hold: the
    // zone's own six degrees and the next zone's on either side, between
    // UTM's latitudes 80 S and 84 N, in the grid's own longitudes (-180 ..
    // 180 or 0 .. 360).  Answers 1 when the grid reaches beyond it (cut:
    // west, south, east, north), 0 when it lies within it, -1 when it holds
    // no part of it.
    static int ZoneCut(const double gt[6], int width, int height, int zone, double cut[4]);
    // Metres in one unit of heights named unit (a band's unit type): 0.3048
    // for feet ("ft", "foot"), 1200 / 3937 for US survey feet ("US survey
    // foot", "us-ft"), 1 for metres and for any unit it does not know.
    static double MetresPerUnit(const std::string& unit);
    // Converts cells given in feet to metres (their no-data cells made NaN
    // holes) and adds a note saying so; leaves cells of any other unit.
    // False when the load was given up meanwhile.
    bool ToMetres(const std::string& unit, GridCells& cells, std::vector<FrameNote>& notes) const;

private:
    // LoadSource after the survey: the steps below, the read and the
    // grid's making; 0, or 1 after a message (plan's notes left unsaid).
    int LoadSurveyed(const RasterSource& source, const RasterSurvey& survey, Plan& plan);
    // The steps of LoadSource, each 0, or 1 after a message.
    int CheckSize(const RasterSurvey& survey, int& band, std::vector<FrameNote>& notes);
    // The georeference names places on Earth and cells of some area.
    int CheckExtent(const RasterSurvey& survey);
    // Makes no-data and NaN cells NoDataValue and finds the range of the rest.
    int TakeCells(GridCells& read, Cells& cells);
    // Cells read into the frame, with square north-up or south-up cells:
    // taken node for node, northingShift added to their northings.
    int TakeProjected(GridCells& read, double northingShift);
    // The scene's projection (null when it has none) and its adoption of one.
    static ProjectionSpec* SceneProjection();
    static void SceneAdopts(ProjectionSpec* spec);
    // Frees cells of a load the user gave up and says so; answers 1.
    int GivenUp(Cells& cells) const;
    // The cells a step takes between two looks at the window (128 MB, some
    // tens of milliseconds), and a thread's turn within it: many turns to
    // a slice, so that no core idles at a slice's end.
    static constexpr size_t SliceCells = size_t(1) << 25;
    static constexpr size_t TurnCells = size_t(1) << 18;
    // Prints "<file>: <text>" on the error stream; answers 1.
    int Refuse(const std::string& text) const;
    std::string Name() const;

    long long nodeLimit = GutmGrid::MaxNodes;
};

#endif
