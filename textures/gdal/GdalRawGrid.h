// GdalRawGrid: where a grid's samples lie in its file as they stand (an
// uncompressed GeoTIFF's blocks, a raw-binary grid's rows), so that the
// viewer reads them itself instead of through GDAL; and the look at the
// file before and after GDAL's that makes sure the layout is the file's as
// it is now.
#ifndef KV_TEXTURES_GDAL_GDALRAWGRID_H
#define KV_TEXTURES_GDAL_GDALRAWGRID_H

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/FileCheck.h"
#include "helpers/RasterAnswers.h"
#include "helpers/RawGridLayout.h"
#include "textures/gdal/GdalRaster.h"

// A file opened here before GDAL reads it and looked at again after: the
// identity a layout gives, and a TIFF's byte order ("II" or "MM").
class FileLook {
public:
    FileLook() = default;
    ~FileLook() {
        if (fd >= 0) close(fd);
    }
    FileLook(const FileLook&) = delete;
    FileLook& operator=(const FileLook&) = delete;

    // Opens path (a regular file, not one of GDAL's virtual ones) and
    // takes its identity; false when it cannot.
    bool Open(const std::string& path) {
        if (path.empty() || path.rfind("/vsi", 0) == 0) return false;
        fd = FileCheck::OpenRegularFd(path);
        if (fd < 0) return false;
        if (!RawGridLayout::IdentityOf(fd, identity)) {
            close(fd);
            fd = -1;
            return false;
        }
        char order[2] = {0, 0};
        tiff = pread(fd, order, 2, 0) == 2 && (std::memcmp(order, "II", 2) == 0 || std::memcmp(order, "MM", 2) == 0);
        bigEndian = order[0] == 'M';
        return true;
    }
    bool IsOpen() const { return fd >= 0; }
    // Whether the file is as it was when opened (true for a look never
    // opened, which describes nothing).
    bool Unchanged() const {
        RawGridLayout::Identity now;
        return fd < 0 || (RawGridLayout::IdentityOf(fd, now) && now == identity);
    }

    RawGridLayout::Identity identity;
    bool tiff = false, bigEndian = false;

private:
    int fd = -1;
};

// The layout of raster's band 1 (opened from path, looked at by named)
// when its samples lie raw, its place and no-data value in place; false
// when they do not.  A data file other than the named one is looked at
// by data, from here on: GDAL takes a raw-binary grid's layout from its
// header alone, and reads none of the data file's samples for it.
bool RawGridOf(const GdalRaster& raster, const std::string& path, int64_t maxCells, const FileLook& named,
               FileLook& data, GridCells& place, RawGridLayout& layout);

// Where band 1 of the source lies in its file when its samples are there
// as they stand (an uncompressed GeoTIFF of one band of a plain sample
// type, every block written, or a raw-binary grid of one band whose rows
// lie down its data file), with the cells' place and no-data value in
// place (its values left empty), as ReadGridInFrame would give them without
// a frame.  False when they are not, or the grid exceeds maxCells, or the
// file changed while it was looked at: the caller reads it as before.
bool DescribeRawGrid(const RasterSource& source, int64_t maxCells, GridCells& place, RawGridLayout& layout);

#endif
