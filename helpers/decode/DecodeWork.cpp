// The decoder's work; see DecodeWork.h.
#include "helpers/decode/DecodeWork.h"

#include <algorithm>
#include <cstring>

#include "textures/gdal/GdalDrivers.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/gdal/GdalRawGrid.h"
#include "textures/gdal/GdalReads.h"

namespace {

DecodeReply Refusal(const std::string& reason) {
    DecodeReply reply;
    reply.ok = false;
    reply.reason = reason;
    return reply;
}

RasterSource SourceOf(const DecodeRequest& request) {
    RasterSource source;
    source.path = request.path;
    source.internalGeoreference = request.internalGeoreference;
    return source;
}

// Copies bytes into a block from memory, as a payload of width x height.
bool Deliver(const void* data, size_t bytes, int width, int height, DecodeReply::Payload kind,
             DecodeWork::Memory memory, void* context, OwnedBytes& samples, DecodeReply& reply) {
    samples = memory ? memory(bytes, false, context) : OwnedBytes::Allocate(bytes);
    if (!samples) return false;
    std::memcpy(samples.get(), data, bytes);
    reply.payload = kind;
    reply.width = width;
    reply.height = height;
    reply.bytes = bytes;
    return true;
}

// The longest reply a layout may make: well within the decoder's output
// limit as it stands (256 KB), messages included.
const size_t LayoutReplyBytes = size_t(160) << 10;
// The most cells a layout described with a file's tests may give (the
// reader checks its own bound before it reads).
const int64_t DescribedCells = int64_t(1) << 40;

// The layout into reply as its payload, with the cells' place; false when
// the reply would not fit the decoder's output (and reply is unchanged).
bool LayoutReply(const GridCells& place, RawGridLayout layout, DecodeReply& reply) {
    DecodeReply described = reply;
    described.ok = true;
    described.hasPlace = true;
    std::copy(place.gt, place.gt + 6, described.gt);
    described.hasNoData = place.hasNoData;
    described.noData = place.noData;
    described.warped = false;
    described.payload = DecodeReply::Payload::Layout;
    described.width = place.width;
    described.height = place.height;
    described.layout = std::move(layout);
    // A layout of more blocks than the decoder's output may hold comes as
    // samples instead.
    if (described.Encode().size() > LayoutReplyBytes) return false;
    reply = std::move(described);
    return true;
}

DecodeReply Describe(const DecodeRequest& request) {
    DecodeReply reply;
    reply.ok = true;
    reply.hasTests = reply.hasSurvey = true;
    RasterFileAnswers answers;
    AnswerFileTests(request.path, answers, DescribedCells);
    reply.holdsGrid = answers.holdsGrid;
    reply.holdsWideSamples = answers.holdsWideSamples;
    reply.holdsTerrain = answers.holdsTerrain;
    reply.survey.opened = answers.opened;
    reply.survey.reason = answers.reason;
    reply.survey.survey = answers.survey;
    // Only a file no driver opens needs to be told by its look.
    if (!reply.survey.opened && GdalDrivers::NoDriverKnows(reply.survey.reason))
        reply.claimedBy = GdalDrivers::DriverClaiming(request.path);
    // A grid whose samples lie raw: their layout too, so that its read as
    // it stands needs no decoder of its own.
    if (answers.raw) LayoutReply(answers.place, std::move(answers.layout), reply);
    return reply;
}

// The caller's memory for a grid's cells, and the block it gave.
struct CellTarget {
    DecodeWork::Memory memory;
    void* context;
    OwnedBytes* block;
};

// GDAL reads the cells straight into the caller's memory, which the cells
// then refer to; the block stays the caller's.
bool CellsInto(size_t count, bool severalWriters, AdoptableArray<float>& cells, void* context) {
    CellTarget& target = *static_cast<CellTarget*>(context);
    *target.block = target.memory(count * sizeof(float), severalWriters, target.context);
    if (!*target.block) return false;
    cells.adopt(reinterpret_cast<float*>(target.block->get()), count, [](float*, size_t) {});
    return true;
}

// Where the samples of source's band 1 lie raw in its file, as it stands,
// into reply (LayoutReply); false when they do not.
bool RawLayout(const RasterSource& source, int64_t maxCells, DecodeReply& reply) {
    GridCells place;
    RawGridLayout layout;
    return DescribeRawGrid(source, maxCells, place, layout) && LayoutReply(place, std::move(layout), reply);
}

// A grid read as it stands whose samples lie raw in its file: their layout,
// which the asker reads itself; false for any other.
bool GridLayout(const DecodeRequest& request, DecodeReply& reply) {
    return request.acceptLayout && request.frame.target.empty() && request.band == 1 &&
           RawLayout(SourceOf(request), request.maxCells, reply);
}

DecodeReply Grid(const DecodeRequest& request, DecodeWork::Memory memory, void* context, OwnedBytes& samples) {
    GridCells cells;
    std::string reason;
    DecodeReply described;
    if (GridLayout(request, described)) return described;
    CellTarget target{memory, context, &samples};
    if (!ReadGridInFrame(SourceOf(request), request.frame, request.band, request.maxCells, cells, &reason,
                         memory ? CellsInto : nullptr, &target))
        return Refusal(reason);
    DecodeReply reply;
    reply.ok = true;
    reply.hasPlace = true;
    std::copy(cells.gt, cells.gt + 6, reply.gt);
    reply.hasNoData = cells.hasNoData;
    reply.noData = cells.noData;
    reply.warped = cells.warped;
    reply.payload = DecodeReply::Payload::Cells;
    reply.width = cells.width;
    reply.height = cells.height;
    reply.bytes = cells.values.size() * sizeof(float);
    if (!memory && !Deliver(cells.values.data(), reply.bytes, cells.width, cells.height, DecodeReply::Payload::Cells,
                            memory, context, samples, reply))
        return Refusal("there is no memory for its band");
    return reply;
}

DecodeReply PictureSurvey(const DecodeRequest& request) {
    DecodeReply reply;
    reply.ok = true;
    reply.hasSurvey = true;
    reply.survey.opened = SurveyPicture(SourceOf(request), request.hasPlacement ? request.placement : nullptr,
                                        request.placementReference, reply.survey.survey, &reply.survey.reason);
    return reply;
}

DecodeReply PictureFrame(const DecodeRequest& request, DecodeWork::Memory memory, void* context,
                         OwnedBytes& samples) {
    PictureCells cells;
    std::string reason;
    if (!ReadPictureInFrame(SourceOf(request), request.frame, request.hasPlacement ? request.placement : nullptr,
                            request.placementReference, request.maxCells, cells, &reason))
        return Refusal(reason);
    DecodeReply reply;
    reply.ok = true;
    reply.hasPlace = true;
    std::copy(cells.gt, cells.gt + 6, reply.gt);
    if (!Deliver(cells.rgba.data(), cells.rgba.size(), cells.width, cells.height, DecodeReply::Payload::Picture,
                 memory, context, samples, reply))
        return Refusal("there is no memory for the warped picture");
    return reply;
}

// The caller's memory for a picture, which the raster image reader fills
// on one thread.
struct PictureTarget {
    DecodeWork::Memory memory;
    void* context;
};

OwnedBytes PictureInto(size_t bytes, void* context) {
    const PictureTarget& target = *static_cast<const PictureTarget*>(context);
    return target.memory(bytes, false, target.context);
}

DecodeReply Picture(const DecodeRequest& request, DecodeWork::Memory memory, void* context, OwnedBytes& samples,
                    Zb_Raster::RowsReady rows) {
    Zb_Raster raster;
    PictureTarget target{memory, context};
    if (memory) raster.SetPictureMemory(PictureInto, &target);
    raster.SetRowsReady(rows, context);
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

}  // namespace

DecodeReply DecodeWork::Serve(const DecodeRequest& request, Memory memory, void* context, OwnedBytes& samples,
                              Zb_Raster::RowsReady rows) {
    switch (request.op) {
    case DecodeRequest::Op::Describe:
        return Describe(request);
    case DecodeRequest::Op::Grid:
        return Grid(request, memory, context, samples);
    case DecodeRequest::Op::PictureSurvey:
        return PictureSurvey(request);
    case DecodeRequest::Op::PictureFrame:
        return PictureFrame(request, memory, context, samples);
    case DecodeRequest::Op::Picture:
        return Picture(request, memory, context, samples, rows);
    }
    return Refusal("the request is unknown");
}
