// GdalGrid: a terrain grid read through GDAL from any single-band elevation
// raster its drivers take (GeoTIFF of integer or float samples, NetCDF, BAG,
// ESRI ASCII, GMT grids, ...).  It is a GUTM grid in every other respect:
// level of detail, colour table, picking, getat, scene listings.
//
// The grid is placed where its georeference says.  A grid in UTM is taken as
// it stands (north-up, square cells); a geographic one goes through the scene's
// map projection and the bilinear resampling of conversion grids; anything
// else (another projection, rotated or oblong cells) is warped to UTM by GDAL
// first.  GDAL's pixels are areas: node (c, r) of the grid is the centre of
// the raster's cell in column c, r rows up from its southern edge.
//
// GUTM heights at or below 0 are holes, so heights are kept relative to a
// GeoRef z one metre below the lowest height: every value is kept, negative
// depths included, and only the raster's no-data value and NaN become holes.
#ifndef KV_GEODATA_GDALGRID_H
#define KV_GEODATA_GDALGRID_H

#include <string>
#include <vector>

#include "geodata/Gutm.h"

class GdalRaster;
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
    const ObjectTypeRecord* GetTypeRecord() override;
    // The built-in colours spread over the grid's own heights, lowest to
    // highest, as the table's texture coordinate sees them (local height plus
    // GeoRef z): a grid of depths is coloured by depth, not by a table of
    // 0 .. 1000 m that it lies wholly below.
    TextureMap* MakeOwnColourTable() override;

    // Fills the grid from an open raster (the steps of Load after opening;
    // the fuzz target and the tests start here) and, once its cells are
    // read, closes it.  0, or 1 after a message.
    int LoadRaster(GdalRaster& raster);

    // The most cells a grid may have (GutmGrid::MaxNodes unless lowered:
    // the fuzz target keeps vast grids from taking its memory).
    void SetNodeLimit(long long nodes) { nodeLimit = nodes > 0 ? nodes : 1; }

    // The cells of a raster of one band with its no-data value and NaN made
    // NoDataValue, top row first, and the range of the others.
    struct Cells {
        int width = 0, height = 0;
        std::vector<float> values;
        float lowest = 1e8f, highest = -1e8f;
        long long missing = 0;
        bool AnyHeight() const { return lowest <= highest; }
    };

    // Whether a geotransform places square cells north-up or south-up
    // without rotation, as a GUTM grid's nodes are.
    static bool GridAligned(const double gt[6]);

    // The largest projected coordinate a grid may have, in its units.
    static constexpr double MaxCoordinate = 1e9;

private:
    // The steps of LoadRaster, each 0, or 1 after a message.
    int CheckSize(const GdalRaster& raster);
    // The georeference names places on Earth and cells of some area.
    int CheckExtent(const GdalRaster& raster, const double gt[6]);
    int ReadCells(const GdalRaster& raster, Cells& cells);
    // A projected grid whose cells are aligned: taken node for node.
    // northingShift moves a southern UTM zone's northings into the northern
    // zone's frame that the scene's projections use.
    int TakeProjected(const GdalRaster& raster, double northingShift);
    // A geographic grid: resampled through the scene's map projection.
    int TakeGeographic(const GdalRaster& raster);
    // Anything else: GDAL warps it to a UTM zone first.
    int TakeWarped(const GdalRaster& raster);
    // The scene's UTM zone, else the zone of the raster's centre; 0 when
    // neither is known.
    static int ZoneFor(const GdalRaster& raster);
    // The scene takes this zone's projection when it has none yet, so that
    // geographic objects loaded later line up with the grid.
    static void SceneAdoptsZone(int zone);
    // Prints "<file>: <text>" on the error stream; answers 1.
    int Refuse(const std::string& text) const;
    std::string Name() const;

    long long nodeLimit = GutmGrid::MaxNodes;
};

#endif
