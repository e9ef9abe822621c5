// Raster files through the decoder process or in this one; see RasterFiles.h.
#include "textures/RasterFiles.h"

#include <cstdio>
#include <new>

#include "core/Messages.h"
#include "textures/DecoderClient.h"
#include "textures/GdalRaster.h"

namespace {

// A raster the decoder described: its facts, and its cells when it sent
// them.  A warp is one more decoder run, into the frame of the zone.
class DecodedRaster : public RasterSource {
public:
    DecodedRaster(std::string path, int64_t maxCells, const DecodeReply& reply, OwnedBytes cells)
        : path(std::move(path)), maxCells(maxCells), facts(reply.facts), cells(std::move(cells)) {}

    int Width() const override { return facts.width; }
    int Height() const override { return facts.height; }
    int BandCount() const override { return facts.bands; }
    std::string DriverName() const override { return facts.driver; }
    const std::string& SubdatasetName() const override { return facts.subdataset; }
    bool GeoTransform(double gt[6]) const override {
        if (!facts.hasGeoTransform) return false;
        for (int i = 0; i < 6; ++i) gt[i] = facts.geoTransform[i];
        return true;
    }
    Reference ReferenceKind() const override { return facts.reference; }
    int UtmZone(bool* south) const override {
        if (south) *south = facts.south;
        return facts.utmZone;
    }
    bool CentreLonLat(double& lon, double& lat) const override {
        if (!facts.hasCentre) return false;
        lon = facts.centreLon;
        lat = facts.centreLat;
        return true;
    }
    bool NoData(int band, double& value) const override {
        if (band != 1 || !facts.hasNoData) return false;
        value = facts.noData;
        return true;
    }
    bool BandIsByte(int band) const override { return band == 1 && facts.firstBandIsByte; }

    bool ReadCells(int band, OwnedBytes& out, int64_t limit, std::string* reason) override {
        const int64_t count = int64_t(facts.width) * facts.height;
        std::string why;
        if (band != 1 || count < 1)
            why = "it has no such band";
        else if (count > limit)
            why = "its band of " + std::to_string(facts.width) + " x " + std::to_string(facts.height) +
                  " cells is too large";
        else if (!cells)
            why = "the decoder sent no cells for it";
        if (!why.empty()) {
            if (reason) *reason = why;
            return false;
        }
        out = std::move(cells);
        return true;
    }

    std::unique_ptr<RasterSource> WarpedToUtm(int zone, std::string* reason) override;

    static std::unique_ptr<RasterSource> Run(const std::string& path, const std::string& frame, int64_t maxCells,
                                             std::string& reason) {
        DecodeRequest request;
        request.op = DecodeRequest::Op::Grid;
        request.path = path;
        request.frame = frame;
        request.maxCells = maxCells;
        DecodeReply reply;
        OwnedBytes cells;
        if (!DecoderClient::Instance().Run(request, reply, cells, reason)) return nullptr;
        if (!reply.ok) {
            reason = reply.reason.empty() ? "no raster driver of GDAL takes it" : reply.reason;
            return nullptr;
        }
        if (reply.payload == DecodeReply::Payload::Cells &&
            (reply.width != reply.facts.width || reply.height != reply.facts.height)) {
            reason = "the decoder's cells do not match the raster it describes";
            return nullptr;
        }
        std::unique_ptr<RasterSource> raster(new (std::nothrow) DecodedRaster(path, maxCells, reply, std::move(cells)));
        if (!raster) reason = "there is no memory for its band";
        return raster;
    }

private:
    std::string path;
    int64_t maxCells;
    RasterFacts facts;
    OwnedBytes cells;
};

std::unique_ptr<RasterSource> DecodedRaster::WarpedToUtm(int zone, std::string* reason) {
    std::string why;
    std::unique_ptr<RasterSource> warped =
        zone >= 1 && zone <= 60 ? Run(path, DecodeRequest::UtmFrame(zone), maxCells, why) : nullptr;
    if (!warped && reason) *reason = zone >= 1 && zone <= 60 ? why : "no UTM zone to warp it to";
    return warped;
}

bool InDecoder() { return DecoderClient::Instance().InUse(); }

}  // namespace

bool RasterFiles::Facts(const std::string& path, bool internalGeoreference, RasterFacts& facts, std::string* failure) {
    facts = RasterFacts();
    if (!InDecoder()) {
        GdalRaster raster;
        if (raster.Open(path, &facts.reason, internalGeoreference)) facts = RasterFacts::Of(raster);
        return true;
    }
    DecodeReply reply;
    std::string words;
    if (!DecoderClient::Instance().Describe(path, reply, words)) {
        facts.reason = words;
        if (failure) *failure = words;
        return false;
    }
    facts = internalGeoreference ? reply.internalFacts : reply.facts;
    return true;
}

bool RasterFiles::HoldsGrid(const std::string& path) {
    RasterFacts facts;
    if (!Facts(path, false, facts)) return true;
    return facts.HoldsGrid();
}

bool RasterFiles::HoldsWideSingleBand(const std::string& path) {
    RasterFacts facts;
    return Facts(path, true, facts) && facts.HoldsWideSingleBand();
}

std::unique_ptr<RasterSource> RasterFiles::OpenGrid(const std::string& path, int64_t maxCells, std::string& reason) {
    if (InDecoder()) return DecodedRaster::Run(path, "", maxCells, reason);
    std::unique_ptr<GdalRaster> raster(new (std::nothrow) GdalRaster());
    if (!raster || !raster->Open(path, &reason)) return nullptr;
    return raster;
}

bool RasterFiles::PicturesInDecoder() { return InDecoder(); }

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
