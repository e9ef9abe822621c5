// Raster files through the decoder process or in this one; see RasterFiles.h.
#include "textures/RasterFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/Messages.h"
#include "helpers/DecoderClient.h"
#include "textures/InProcessRasters.h"

namespace {

// Whether source goes to the decoder: one is in use, and the raster is not
// one that only this process holds.
bool InDecoder(const RasterSource& source) {
    return DecoderClient::Instance().InUse() && source.drivers.empty() && source.path.rfind("/vsimem/", 0) != 0;
}

// The readers of this process, or null after giving the reason there are
// none: the decoder's missing words when no decoder is in use.
const InProcessRasters* Here(std::string* reason) {
    const InProcessRasters* here = InProcessRasters::Installed();
    if (!here && reason)
        *reason = DecoderClient::Instance().InUse() ? "it is not a file the decoder can open"
                                                    : DecoderClient::Instance().Unavailable();
    return here;
}

DecodeRequest RequestFor(DecodeRequest::Op op, const RasterSource& source) {
    DecodeRequest request;
    request.op = op;
    request.path = source.path;
    request.internalGeoreference = source.internalGeoreference;
    return request;
}

void SetPlacement(DecodeRequest& request, const double* placement, const std::string& reference) {
    request.hasPlacement = placement != nullptr;
    if (placement) std::copy(placement, placement + 6, request.placement);
    request.placementReference = reference;
}

// The file tests and survey of path from the decoder; false with its words
// when it failed on the file.
bool Described(const std::string& path, DecodeReply& reply, std::string& words) {
    return DecoderClient::Instance().Describe(path, reply, words);
}

// Runs request; a refusal or a failure gives its reason.  True with the
// reply and its samples otherwise.
bool Ask(const DecodeRequest& request, DecodeReply& reply, OwnedBytes& samples, std::string* reason) {
    std::string words;
    if (!DecoderClient::Instance().Run(request, reply, samples, words)) {
        if (reason) *reason = words;
        return false;
    }
    if (reply.ok) return true;
    if (reason) *reason = reply.reason;
    return false;
}

// A grid whose decoder answered with where its samples lie: read here,
// from the file at path (or the data file beside it that the layout
// names), into this process's own memory.
bool ReadRaw(const std::string& path, const DecodeReply& reply, GridCells& out, std::string* reason) {
    if (!reply.hasPlace) {
        if (reason) *reason = "the decoder sent no place for its cells";
        return false;
    }
    if (!reply.layout.Read(reply.layout.FileFor(path), out.values, reason)) return false;
    out.width = reply.width;
    out.height = reply.height;
    std::copy(reply.gt, reply.gt + 6, out.gt);
    out.hasNoData = reply.hasNoData;
    out.noData = reply.noData;
    out.warped = false;
    return true;
}

bool SurveyOf(const DecodeReply& reply, RasterSurvey& survey, std::string* reason) {
    survey = reply.survey.survey;
    if (!reply.hasSurvey) {
        if (reason) *reason = "the decoder sent no survey";
        return false;
    }
    if (!reply.survey.opened && reason) *reason = reply.survey.reason;
    return reply.survey.opened;
}

}  // namespace

namespace {

// A file test of path: this process's answer (the readers' member test)
// when files are not decoded in a helper, else the field of the decoder's
// description; otherwise when neither can answer.
template <typename Answer>
Answer FromDescription(const std::string& path, Answer (*InProcessRasters::*test)(const std::string&),
                       Answer DecodeReply::*field, Answer otherwise) {
    RasterSource source;
    source.path = path;
    if (!InDecoder(source)) {
        const InProcessRasters* here = Here(nullptr);
        return here ? (here->*test)(path) : otherwise;
    }
    DecodeReply reply;
    std::string words;
    return Described(path, reply, words) ? reply.*field : otherwise;
}

}  // namespace

bool RasterFiles::HoldsGrid(const std::string& path) {
    return FromDescription(path, &InProcessRasters::holdsGrid, &DecodeReply::holdsGrid, true);
}

bool RasterFiles::HoldsWideSamples(const std::string& path) {
    return FromDescription(path, &InProcessRasters::holdsWideSamples, &DecodeReply::holdsWideSamples, false);
}

bool RasterFiles::HoldsTerrain(const std::string& path) {
    return FromDescription(path, &InProcessRasters::holdsTerrain, &DecodeReply::holdsTerrain, false);
}

std::string RasterFiles::DriverClaiming(const std::string& path) {
    return FromDescription(path, &InProcessRasters::driverClaiming, &DecodeReply::claimedBy, std::string());
}

bool RasterFiles::Survey(const RasterSource& source, RasterSurvey& survey, std::string* reason) {
    if (!InDecoder(source)) {
        const InProcessRasters* here = Here(reason);
        if (here) return here->survey(source, survey, reason);
        survey = RasterSurvey();
        return false;
    }
    // Opened with its own georeference only, it is surveyed as a picture
    // without a placement is; opened as it stands, its description has it.
    if (source.internalGeoreference) return RasterFiles::SurveyPicture(source, nullptr, "", survey, reason);
    DecodeReply reply;
    std::string words;
    if (!Described(source.path, reply, words)) {
        survey = RasterSurvey();
        if (reason) *reason = words;
        return false;
    }
    return SurveyOf(reply, survey, reason);
}

bool RasterFiles::SurveyPicture(const RasterSource& source, const double* placement,
                                const std::string& placementReference, RasterSurvey& survey, std::string* reason) {
    if (!InDecoder(source)) {
        const InProcessRasters* here = Here(reason);
        if (here) return here->surveyPicture(source, placement, placementReference, survey, reason);
        survey = RasterSurvey();
        return false;
    }
    DecodeRequest request = RequestFor(DecodeRequest::Op::PictureSurvey, source);
    SetPlacement(request, placement, placementReference);
    DecodeReply reply;
    OwnedBytes none;
    survey = RasterSurvey();
    return Ask(request, reply, none, reason) && SurveyOf(reply, survey, reason);
}

bool RasterFiles::ReadGrid(const RasterSource& source, const RasterFrame& frame, int band, int64_t maxCells,
                           GridCells& out, std::string* reason) {
    out = GridCells();
    if (!InDecoder(source)) {
        const InProcessRasters* here = Here(reason);
        return here && here->readGrid(source, frame, band, maxCells, out, reason);
    }
    // The file's description (remembered from its tests) says where its
    // samples lie when they lie raw: the grid as it stands is read here.
    DecodeReply described;
    std::string words;
    if (frame.target.empty() && band == 1 && !source.internalGeoreference && Described(source.path, described, words) &&
        described.payload == DecodeReply::Payload::Layout &&
        int64_t(described.width) * described.height <= maxCells)
        return ReadRaw(source.path, described, out, reason);
    DecodeRequest request = RequestFor(DecodeRequest::Op::Grid, source);
    request.frame = frame;
    request.band = band;
    request.maxCells = maxCells;
    request.acceptLayout = true;
    DecodeReply reply;
    OwnedBytes cells;
    if (!Ask(request, reply, cells, reason)) return false;
    if (reply.payload == DecodeReply::Payload::Layout) return ReadRaw(source.path, reply, out, reason);
    if (reply.payload != DecodeReply::Payload::Cells || !reply.hasPlace || !cells) {
        if (reason) *reason = "the decoder sent no cells";
        return false;
    }
    out.width = reply.width;
    out.height = reply.height;
    std::copy(reply.gt, reply.gt + 6, out.gt);
    out.hasNoData = reply.hasNoData;
    out.noData = reply.noData;
    out.warped = reply.warped;
    // The grid takes the decoder's memory as it lies; its release unmaps it.
    OwnedBytes* held = new (std::nothrow) OwnedBytes(std::move(cells));
    if (!held) {
        if (reason) *reason = "there is no memory for its band";
        return false;
    }
    out.values.adopt(reinterpret_cast<float*>(held->get()), held->Size() / sizeof(float),
                     [held](float*, size_t) { delete held; });
    return true;
}

bool RasterFiles::ReadPicture(const RasterSource& source, const RasterFrame& frame, const double* placement,
                              const std::string& placementReference, int64_t maxPixels, PictureCells& out,
                              std::string* reason) {
    out = PictureCells();
    if (!InDecoder(source)) {
        const InProcessRasters* here = Here(reason);
        return here && here->readPicture(source, frame, placement, placementReference, maxPixels, out, reason);
    }
    DecodeRequest request = RequestFor(DecodeRequest::Op::PictureFrame, source);
    request.frame = frame;
    request.maxCells = maxPixels;
    SetPlacement(request, placement, placementReference);
    DecodeReply reply;
    OwnedBytes pixels;
    if (!Ask(request, reply, pixels, reason)) return false;
    if (reply.payload != DecodeReply::Payload::Picture || !reply.hasPlace || !pixels) {
        if (reason) *reason = "the decoder sent no picture";
        return false;
    }
    // The texture turns the rows over as it copies them, so a copy here is
    // its copy's source.
    try {
        out.rgba.assign(pixels.get(), pixels.get() + pixels.Size());
    } catch (const std::bad_alloc&) {
        if (reason) *reason = "there is no memory for the warped picture";
        return false;
    }
    out.width = reply.width;
    out.height = reply.height;
    std::copy(reply.gt, reply.gt + 6, out.gt);
    return true;
}

bool RasterFiles::PicturesInDecoder() { return DecoderClient::Instance().InUse(); }

int RasterFiles::ReadPicture(const char* name, Zb_Raster& raster) {
    DecodeRequest request;
    request.op = DecodeRequest::Op::Picture;
    request.path = name;
    DecodeReply reply;
    OwnedBytes pixels;
    std::string words;
    if (!DecoderClient::Instance().Run(request, reply, pixels, words)) {
        std::fprintf(stderr, "%s: %s\n", name, words.c_str());
        Messages::Refuse(name, words);
        return -1;
    }
    // A refusal's words came on the error stream from the reader itself.
    if (!reply.ok) return -1;
    if (!raster.Adopt(std::move(pixels), reply.width, reply.height)) {
        std::fprintf(stderr, "%s: the decoder's picture does not match its size\n", name);
        return -1;
    }
    return 0;
}
