// GdalDrivers: GDAL's drivers and this process's GDAL settings: registering
// the drivers once, which driver claims a file, whether a reason says that
// none knows it, the bound on GDAL's block cache, local files only, and
// the warm-up a decoder does before its request.
#ifndef KV_TEXTURES_GDAL_GDALDRIVERS_H
#define KV_TEXTURES_GDAL_GDALDRIVERS_H

#include <cstdint>
#include <string>

class GdalDrivers {
public:
    // Registers GDAL's drivers, once for the process (after LocalFilesOnly,
    // when that is called).
    static void Register();
    // Whether a reason Open gave says only that no GDAL driver knows the
    // file at all (as against a driver that took it and failed).
    static bool NoDriverKnows(const std::string& reason);
    // The long name of the GDAL raster driver that claims the file by its
    // look (its magic bytes, its extension), "" when none does.
    static std::string DriverClaiming(const std::string& path);
    // Bounds GDAL's cache of raster blocks for the whole process, and reads
    // uncompressed GeoTIFFs past it (a decoder process reads each block
    // once).
    static void BoundBlockCache(int64_t bytes);
    // Before any other call: the drivers that fetch over a network (WMS,
    // WMTS, TMS, HTTP, the web services') are never registered, and a
    // network name left (a VRT's /vsicurl/ source) gives up at once.
    static void LocalFilesOnly();
    // Registers GDAL's drivers and has the GeoTIFF driver, libgeotiff and
    // PROJ's database ready (a small GeoTIFF in UTM, made in memory, placed
    // in degrees), so that a decoder process started ahead of its request
    // has done this before the file arrives.
    static void WarmUp();
};

#endif
