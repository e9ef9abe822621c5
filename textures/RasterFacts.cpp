// The facts of a raster and the file tests read from them; see RasterFacts.h.
#include "textures/RasterFacts.h"

// Copies an open raster's answers into plain values, so that the two file tests need only these
// fields and not the raster. Default-made facts have opened false and fail both tests.
RasterFacts RasterFacts::Of(const RasterSource& raster) {
    RasterFacts facts;
    facts.opened = true;
    facts.width = raster.Width();
    facts.height = raster.Height();
    facts.bands = raster.BandCount();
    facts.firstBandIsByte = raster.BandIsByte(1);
    facts.driver = raster.DriverName();
    facts.subdataset = raster.SubdatasetName();
    facts.hasGeoTransform = raster.GeoTransform(facts.geoTransform);
    facts.reference = raster.ReferenceKind();
    facts.utmZone = raster.UtmZone(&facts.south);
    facts.hasCentre = raster.CentreLonLat(facts.centreLon, facts.centreLat);
    facts.hasNoData = raster.NoData(1, facts.noData);
    return facts;
}

// A two-band BAG passes; a three-band raster of another driver does not.
bool RasterFacts::HoldsGrid() const { return opened && (bands == 1 || (bands >= 1 && driver == "BAG")); }

// A single byte band passes HoldsGrid but fails here.
bool RasterFacts::HoldsWideSingleBand() const {
    return opened && bands == 1 && !firstBandIsByte && hasGeoTransform;
}
