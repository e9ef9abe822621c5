// A picture brought into the frame it drapes: moved within its UTM zone or
// warped through GDAL.
#include "textures/PictureWarp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/FileCheck.h"
#include "core/Messages.h"
#include "core/UtmFrame.h"
#include "textures/RasterFiles.h"
#include "textures/WorldFile.h"

bool PictureWarp::ReadSmallText(const std::string& path, std::string& text) {
    FILE* in = FileCheck::OpenRegular(path);
    if (!in) return false;
    char buffer[65536];
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    std::fclose(in);
    text.assign(buffer, n);
    return n > 0 && n < sizeof buffer;
}

PictureWarp::Result PictureWarp::IntoFrame(const std::string& imagePath, const DrapeFrame& drape, WorldFile& world,
                                           bool fromWorldFile) {
    Result result;
    RasterSource source;
    source.path = imagePath;
    source.internalGeoreference = true;
    // A world file's picture names its coordinate system in a .prj beside
    // it; a GeoTIFF in its own keys.
    std::string prj;
    const double placement[6] = {world.cornerX, world.pixelX, 0.0, world.cornerY, 0.0, world.pixelY};
    if (fromWorldFile) {
        size_t dot;
        WorldFile::Extension(imagePath, dot);
        if (!ReadSmallText(imagePath.substr(0, dot) + ".prj", prj)) {
            // No coordinate system named: the scene's own (in its hemisphere,
            // which the scene places once the picture drapes an object).
            result.bareWorldFile = true;
            return result;
        }
    }
    RasterSurvey survey;
    if (!RasterFiles::SurveyPicture(source, fromWorldFile ? placement : nullptr, prj, survey) ||
        survey.reference == RasterReference::None || !survey.hasGeoTransform)
        return result;
    // Into an empty scene the picture brings its frame: its own zone, else
    // the standard zone of its centre, as the scene's zone specs hold it.
    int frameZone = drape.utmZone;
    RasterFrame frame;
    frame.target = drape.target;
    if (frame.target.empty()) {
        frameZone = survey.reference == RasterReference::Utm
                        ? survey.utmZone
                        : (survey.hasCentre ? UtmFrame::StandardZone(survey.centreLon) : 0);
        if (frameZone == 0) return result;
        frame.target = UtmFrame::Definition(frameZone);
        result.broughtZone = frameZone;
    }
    if (survey.reference == RasterReference::Utm && frameZone != 0 && std::abs(frameZone) == survey.utmZone) {
        const int from = survey.utmSouth ? -survey.utmZone : survey.utmZone;
        world.cornerY = static_cast<float>(double(world.cornerY) + UtmFrame::NorthingShift(from, frameZone));
        return result;
    }
    PictureCells cells;
    std::string reason;
    const int64_t maxPixels = int64_t(1) << 28;
    if (!RasterFiles::ReadPicture(source, frame, fromWorldFile ? placement : nullptr, prj, maxPixels, cells, &reason)) {
        Messages::RefusePrinted("%s: cannot be warped into the scene's frame: %s\n", imagePath.c_str(),
                                reason.c_str());
        result.broughtZone = 0;
        result.failed = true;
        return result;
    }
    // The texels' rows run bottom first.
    const size_t row = size_t(cells.width) * 4;
    std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[row * size_t(cells.height)]);
    if (!picture) {
        Messages::RefusePrinted("Out of memory allocating space for image texture!\n");
        result.broughtZone = 0;
        result.failed = true;
        return result;
    }
    for (int r = 0; r < cells.height; ++r)
        std::memcpy(picture.get() + size_t(r) * row, cells.rgba.data() + size_t(cells.height - 1 - r) * row, row);
    result.width = cells.width;
    result.height = cells.height;
    result.texels = std::move(picture);
    world.pixelX = static_cast<float>(cells.gt[1]);
    world.pixelY = static_cast<float>(cells.gt[5]);
    world.cornerX = static_cast<float>(cells.gt[0]);
    world.cornerY = static_cast<float>(cells.gt[3]);
    result.reprojectedFrom = survey.referenceName.empty() ? "its own coordinate system" : survey.referenceName;
    result.warped = true;
    return result;
}
