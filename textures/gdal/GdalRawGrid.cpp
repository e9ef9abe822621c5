// Raw grid layouts checked against the file; see GdalRawGrid.h.
#include "textures/gdal/GdalRawGrid.h"

// The layout of raster's band 1 (opened from path, looked at by named)
// when its samples lie raw, its place and no-data value in place; false
// when they do not.  A data file other than the named one is looked at
// by data, from here on: GDAL takes a raw-binary grid's layout from its
// header alone, and reads none of the data file's samples for it.
bool RawGridOf(const GdalRaster& raster, const std::string& path, int64_t maxCells, const FileLook& named,
               FileLook& data, GridCells& place, RawGridLayout& layout) {
    if (!named.IsOpen() || !raster.GeoTransform(place.gt) || int64_t(raster.Width()) * raster.Height() > maxCells ||
        !raster.RawLayout(layout))
        return false;
    const FileLook* holder = &named;
    if (layout.dataFile.empty()) {
        // A GeoTIFF's samples lie in it, in its own byte order.
        if (!named.tiff) return false;
        layout.bigEndian = named.bigEndian;
    } else if (layout.FileFor(path) != path) {
        if (!data.Open(layout.FileFor(path))) return false;
        holder = &data;
    }
    layout.file = holder->identity;
    if (!layout.Check(maxCells, nullptr)) return false;
    place.hasNoData = raster.NoData(1, place.noData);
    place.width = layout.width;
    place.height = layout.height;
    return true;
}

bool DescribeRawGrid(const RasterSource& source, int64_t maxCells, GridCells& place, RawGridLayout& layout) {
    place = GridCells();
    layout = RawGridLayout();
    if (!source.drivers.empty()) return false;
    // The file's identity from an open of its own, before and after GDAL
    // looks at it: a file changed between them is read as before.
    FileLook named, data;
    if (!named.Open(source.path)) return false;
    GdalRaster raster;
    const bool described =
        raster.OpenSource(source) && RawGridOf(raster, source.path, maxCells, named, data, place, layout);
    return described && named.Unchanged() && data.Unchanged();
}
