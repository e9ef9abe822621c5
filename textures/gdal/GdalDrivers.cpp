// GDAL's drivers and the process's settings; see GdalDrivers.h.
#include "textures/gdal/GdalDrivers.h"

#include <mutex>

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include "core/AdoptableArray.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/gdal/QuietGdal.h"

void GdalDrivers::Register() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

bool GdalDrivers::NoDriverKnows(const std::string& reason) {
    return NoRasterDriverKnows(reason);
}

std::string GdalDrivers::DriverClaiming(const std::string& path) {
    QuietGdal quiet;
    GDALDriverH driver = GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, nullptr, nullptr);
    const char* name = driver ? GDALGetDriverLongName(driver) : nullptr;
    return name ? name : "";
}

void GdalDrivers::BoundBlockCache(int64_t bytes) {
    Register();
    GDALSetCacheMax64(bytes);
    // A whole band of an uncompressed GeoTIFF is then read in one go into
    // the caller's memory, past the cache.
    CPLSetConfigOption("GDAL_ONE_BIG_READ", "YES");
    // An uncompressed GeoTIFF's rows go straight from the file into the
    // caller's memory, not through the cache and a copy.
    CPLSetConfigOption("GTIFF_DIRECT_IO", "YES");
}

void GdalDrivers::LocalFilesOnly() {
    // GDAL_SKIP is read when the drivers are registered.
    CPLSetConfigOption("GDAL_SKIP",
                       "WMS WMTS WCS HTTP DAAS OGCAPI EEDA EEDAI PLMOSAIC PLSCENES STACTA STACIT NGW WFS OAPIF CSW "
                       "Elasticsearch Carto AmigoCloud");
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "1");
    CPLSetConfigOption("GDAL_HTTP_CONNECTTIMEOUT", "1");
    CPLSetConfigOption("GDAL_HTTP_MAX_RETRY", "0");
    Register();
}

void GdalDrivers::WarmUp() {
    QuietGdal quiet;
    const char* name = "/vsimem/korvel3d_warm_up.tif";
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH made = driver ? GDALCreate(driver, name, 2, 2, 1, GDT_Float32, nullptr) : nullptr;
    if (!made) return;
    double gt[6] = {500000, 10, 0, 6000000, 0, -10};
    GDALSetGeoTransform(made, gt);
    OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(utm, 32633);
    GDALSetSpatialRef(made, utm);
    OSRDestroySpatialReference(utm);
    GDALClose(made);
    {
        GdalRaster raster;
        double lon = 0, lat = 0;
        AdoptableArray<float> cells;
        if (raster.Open(name)) raster.CentreLonLat(lon, lat), raster.ReadBand(1, cells, 4, nullptr);
    }
    VSIUnlink(name);
}
