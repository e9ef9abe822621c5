// The plain-value reads over the GDAL adapter; see GdalReads.h.
#include "textures/gdal/GdalReads.h"

#include <new>
#include <vector>

#include "textures/gdal/GdalRawGrid.h"

namespace {

// Opens source, and the subdataset it chose when it is a container, as the
// raster to read.
bool OpenForReading(const RasterSource& source, GdalRaster& raster, std::string* reason) {
    if (!raster.OpenSource(source, reason)) return false;
    if (raster.BandCount() > 0) return true;
    if (reason) *reason = "it holds no raster band";
    return false;
}

// Whether a raster of width x height cells stays within limit.
bool WithinCells(const GdalRaster& raster, int64_t limit, std::string* reason) {
    // One factor is widened before multiplying: 50000 x 50000 is 2,500,000,000 cells, past what a
    // 32-bit int holds. A product of zero is refused too.
    const int64_t cells = int64_t(raster.Width()) * raster.Height();
    if (cells >= 1 && cells <= limit) return true;
    if (reason)
        *reason = "warped, it would be " + std::to_string(raster.Width()) + " x " + std::to_string(raster.Height()) +
                  " cells, more than the " + std::to_string(limit) + " it may have";
    return false;
}

}  // namespace

// A grid goes through open, band check, optional warp, geotransform, then cells, and the first
// step that fails ends it. By then out may already hold a no-data value or a geotransform, so its
// contents count only when the answer is true.
bool ReadGridInFrame(const RasterSource& source, const RasterFrame& frame, int band, int64_t maxCells,
                     GridCells& out, std::string* reason, GdalRaster::CellMemory memory, void* context) {
    out = GridCells();
    // Locals are destroyed in reverse order, so warped closes before raster, whose cells it draws
    // on. Keep raster declared first.
    GdalRaster raster, warped;
    if (!OpenForReading(source, raster, reason)) return false;
    if (band < 1 || band > raster.BandCount()) {
        if (reason) *reason = "it has no band " + std::to_string(band);
        return false;
    }
    // Asked of the source with the caller's band number, before band is changed for the warp
    // below.
    out.hasNoData = raster.NoData(band, out.noData);
    const GdalRaster* read = &raster;
    if (!frame.target.empty()) {
        if (!raster.WarpTo(frame, false, warped, reason)) return false;
        // Checked while the warp is still virtual, so a frame that would make too many cells is
        // refused before any are computed. Without a frame, ReadBand applies maxCells itself.
        if (!WithinCells(warped, maxCells, reason)) return false;
        read = &warped;
        out.warped = true;
        // The warp writes NaN where it has no source; the band warped is
        // the one asked for only when it is the first.
        band = 1;
    }
    // Taken from the raster that is read, so that a warped grid carries the frame's placement and
    // not the source's.
    if (!read->GeoTransform(out.gt)) {
        if (reason) *reason = "it has no georeference";
        return false;
    }
    if (!read->ReadBand(band, out.values, maxCells, reason, memory, context)) return false;
    out.width = read->Width();
    out.height = read->Height();
    return true;
}

namespace {

// The picture at source, or a virtual copy of it at the placement given.
bool OpenPicture(const RasterSource& source, const double* placement, const std::string& placementReference,
                 GdalRaster& raster, GdalRaster& placed, const GdalRaster*& picture, std::string* reason) {
    // On success picture points at one of the caller's two rasters, so both must outlive it.
    // Without a placement, placed stays closed.
    if (!OpenForReading(source, raster, reason)) return false;
    picture = &raster;
    if (!placement) return true;
    if (!raster.PlacedCopy(placement, placementReference, placed, reason)) return false;
    picture = &placed;
    return true;
}

void Describe(const GdalRaster& raster, RasterSurvey& survey) {
    survey.width = raster.Width();
    survey.height = raster.Height();
    survey.bands = raster.BandCount();
    survey.firstBandByte = raster.BandIsByte(1);
    survey.picture = raster.HoldsPicture();
    survey.driver = raster.DriverName();
    survey.subdataset = raster.SubdatasetName();
    survey.hasGeoTransform = raster.GeoTransform(survey.gt);
    survey.reference = raster.ReferenceKind();
    survey.utmZone = raster.UtmZone(&survey.utmSouth);
    survey.referenceName = raster.ReferenceName();
    survey.hasCentre = raster.CentreLonLat(survey.centreLon, survey.centreLat);
    survey.heightUnit = raster.BandUnit(1);
    survey.lonLatAxes = raster.AxesNamedLonLat();
}

}  // namespace

bool SurveyRaster(const RasterSource& source, RasterSurvey& survey, std::string* reason) {
    survey = RasterSurvey();
    GdalRaster raster;
    // OpenSource and not OpenForReading: having no bands is no failure here, and the survey
    // reports the count.
    if (!raster.OpenSource(source, reason)) return false;
    Describe(raster, survey);
    return true;
}

// Two opens answer the tests: standing takes the file as GDAL finds it, own ignores a world file
// beside it. rawCells of 0 or less skips the raw layout.
void AnswerFileTests(const std::string& path, RasterFileAnswers& out, int64_t rawCells) {
    out = RasterFileAnswers();
    GdalRaster standing, own;
    FileLook named, data;
    // Must come before GDAL opens the path, so that a change during GDAL's look shows up
    // afterwards. A failure needs no handling here, since RawGridOf refuses a look that is not
    // open.
    if (rawCells > 0) named.Open(path);
    out.opened = standing.Open(path, &out.reason);
    if (out.opened) {
        out.holdsGrid = standing.IsGrid();
        Describe(standing, out.survey);
        out.raw = out.holdsGrid && RawGridOf(standing, path, rawCells, named, data, out.place, out.layout);
    }
    // A change found here clears only the flag; place and layout keep what was written, so out.raw
    // has to be tested before they are used.
    out.raw = out.raw && named.Unchanged() && data.Unchanged();
    // Passes no reason, so out.reason speaks for the first open alone. If this one fails, both
    // answers keep their defaults.
    if (own.Open(path, nullptr, true)) {
        out.holdsWideSamples = own.HasWideSamples();
        out.holdsTerrain = own.IsTerrain();
    }
}

bool SurveyPicture(const RasterSource& source, const double* placement, const std::string& placementReference,
                   RasterSurvey& survey, std::string* reason) {
    survey = RasterSurvey();
    GdalRaster raster, placed;
    const GdalRaster* picture = nullptr;
    if (!OpenPicture(source, placement, placementReference, raster, placed, picture, reason)) return false;
    // With a placement this describes the placed copy, so the survey's geotransform and reference
    // come from the caller's placement.
    Describe(*picture, survey);
    return true;
}

bool ReadPictureInFrame(const RasterSource& source, const RasterFrame& frame, const double* placement,
                        const std::string& placementReference, int64_t maxPixels, PictureCells& out,
                        std::string* reason) {
    out = PictureCells();
    // The order matters on destruction: warped closes first, then placed, then raster, each before
    // the one it may read from.
    GdalRaster raster, placed, warped;
    const GdalRaster* picture = nullptr;
    if (!OpenPicture(source, placement, placementReference, raster, placed, picture, reason)) return false;
    if (!picture->WarpTo(frame, true, warped, reason)) return false;
    if (!WithinCells(warped, maxPixels, reason) || !warped.GeoTransform(out.gt)) return false;
    const int w = warped.Width(), h = warped.Height(), bands = warped.BandCount();
    // At least one colour band and the alpha are needed, or the band arithmetic below would have
    // no colour to take.
    if (bands < 2) {
        if (reason) *reason = "GDAL gave the warped picture no alpha band";
        return false;
    }
    try {
        out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    } catch (const std::bad_alloc&) {
        if (reason) *reason = "there is no memory for the warped picture";
        return false;
    }
    // Red, green and blue from the first three colour bands (a grey
    // picture's one band for all three), alpha from the warp's last band.
    const int colours = bands - 1;
    for (int k = 0; k < 4; ++k) {
        // Four bands are read as 1, 2, 3, 4. Grey with alpha has two, so colours is 1 and the
        // reads are 1, 1, 1, 2. Three bands leave two colours, too few for RGB, and give 1, 1, 1,
        // 3.
        const int band = k == 3 ? bands : (colours >= 3 ? k + 1 : 1);
        // Starting at byte k and stepping by 4 interleaves the channels: pixel p has its red at 4p
        // and its alpha at 4p + 3. A failed channel drops the whole picture, so no half-filled
        // pixels are left.
        if (!warped.ReadBytes(band, out.rgba.data() + k, 4, reason)) {
            out.rgba.clear();
            return false;
        }
    }
    // The size is set last, once all four channels are in.
    out.width = w;
    out.height = h;
    return true;
}
