// The decoder's work; see DecodeWork.h.
#include "textures/DecodeWork.h"

#include <memory>

#include "textures/GdalRaster.h"

namespace {

// Opens path as GDAL would and answers its facts.
RasterFacts OpenedFacts(const std::string& path, bool internalGeoreference) {
    GdalRaster raster;
    RasterFacts facts;
    if (!raster.Open(path, &facts.reason, internalGeoreference)) return facts;
    return RasterFacts::Of(raster);
}

// Whether the grid reader could take these cells as they stand: one band
// (or a BAG) of at least 2 x 2 cells, no more than maxCells, placed by a
// georeference it does not warp anyway.
bool WorthReading(const RasterFacts& f, int64_t maxCells) {
    return f.HoldsGrid() && f.width >= 2 && f.height >= 2 && int64_t(f.width) * f.height <= maxCells &&
           f.hasGeoTransform && f.reference != RasterSource::Reference::Other;
}

DecodeReply Refusal(const std::string& reason) {
    DecodeReply reply;
    reply.ok = false;
    reply.reason = reason;
    return reply;
}

}  // namespace

DecodeReply DecodeWork::Describe(const std::string& path) {
    DecodeReply reply;
    reply.ok = true;
    reply.hasFacts = reply.hasInternalFacts = true;
    reply.facts = OpenedFacts(path, false);
    reply.internalFacts = OpenedFacts(path, true);
    return reply;
}

DecodeReply DecodeWork::Grid(const DecodeRequest& request, Memory memory, void* context, OwnedBytes& samples) {
    GdalRaster opened;
    std::string reason;
    if (!opened.Open(request.path, &reason)) return Refusal(reason);
    const int zone = DecodeRequest::FrameZone(request.frame);
    if (zone < 0) return Refusal("the frame " + request.frame + " is unknown");
    // A warped raster reads its cells from the opened one, which outlives it.
    std::unique_ptr<RasterSource> warped;
    if (zone > 0 && !(warped = opened.WarpedToUtm(zone, &reason))) return Refusal(reason);
    RasterSource* raster = warped ? warped.get() : &opened;
    DecodeReply reply;
    reply.ok = true;
    reply.hasFacts = true;
    reply.facts = RasterFacts::Of(*raster);
    const bool wanted = zone > 0 ? reply.facts.width >= 1 && reply.facts.height >= 1 &&
                                       int64_t(reply.facts.width) * reply.facts.height <= request.maxCells
                                 : WorthReading(reply.facts, request.maxCells);
    if (!wanted) return reply;
    const size_t bytes = size_t(reply.facts.width) * size_t(reply.facts.height) * sizeof(float);
    samples = memory ? memory(bytes, context) : OwnedBytes::Allocate(bytes);
    if (!samples) return Refusal("there is no memory for its band");
    if (!raster->ReadCells(request.band, samples, request.maxCells, &reason)) return Refusal(reason);
    reply.payload = DecodeReply::Payload::Cells;
    reply.width = reply.facts.width;
    reply.height = reply.facts.height;
    reply.bytes = bytes;
    return reply;
}

DecodeReply DecodeWork::Picture(const DecodeRequest& request, Memory memory, void* context, OwnedBytes& samples) {
    Zb_Raster raster;
    raster.SetPictureMemory(memory, context);
    if (raster.LoadFromFile(request.path.c_str(), 0) != 0 || !raster.GetData()) return Refusal("");
    DecodeReply reply;
    reply.ok = true;
    reply.payload = DecodeReply::Payload::Picture;
    reply.width = raster.GetWidth();
    reply.height = raster.GetHeight();
    reply.bytes = uint64_t(reply.width) * uint64_t(reply.height) * 4;
    samples = raster.TakeData();
    return reply;
}
