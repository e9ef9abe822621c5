// Fuzz target: what a decoder process sends back.  A decoder that a hostile
// file has subverted may write anything on its reply pipe, so the viewer's
// parser meets arbitrary bytes here.  The first byte chooses the parser (the
// reply, or the request the decoder reads); a reply that parses must say
// again what it said when encoded and parsed once more, its payload size
// must agree with its sides, and a layout must pass its own check, name a
// data file only in the named file's folder and come back block for block.
// A first byte with bit 2 set reads the bytes as a decoder's error stream
// with progress lines among its diagnostics: what is taken as progress is a
// known stage at 0 to 100 percent that its own line tells again, and what
// is kept as diagnostics holds no progress line.
#include <cstdlib>
#include <string>

#include "helpers/DecodeProgress.h"
#include "helpers/DecodeProtocol.h"

namespace {

bool SameLayout(const RawGridLayout& a, const RawGridLayout& b) {
    if (a.sample != b.sample || a.bigEndian != b.bigEndian || a.width != b.width || a.height != b.height ||
        a.blockWidth != b.blockWidth || a.blockHeight != b.blockHeight || !(a.file == b.file) ||
        a.dataFile != b.dataFile || a.blocks.size() != b.blocks.size())
        return false;
    for (size_t i = 0; i < a.blocks.size(); ++i)
        if (a.blocks[i].column != b.blocks[i].column || a.blocks[i].row != b.blocks[i].row ||
            a.blocks[i].offset != b.blocks[i].offset || a.blocks[i].bytes != b.blocks[i].bytes)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int64_t maxCells = int64_t(1) << 24;
    if (data[0] & 2) {
        // Fed in two pieces, as a pipe may give it.
        DecodeProgress progress;
        progress.Feed(text.substr(0, text.size() / 2));
        progress.Feed(text);
        const DecodeProgress::Stage stage = progress.CurrentStage();
        if (progress.Percent() < 0 || progress.Percent() > 100) std::abort();
        if (stage != DecodeProgress::Stage::None) {
            DecodeProgress again;
            if (!again.Feed(DecodeProgress::Line(stage, progress.Percent())) || again.CurrentStage() != stage ||
                again.Percent() != progress.Percent())
                std::abort();
        }
        DecodeProgress kept;
        if (kept.Feed(DecodeProgress::WithoutLines(text))) std::abort();
        return 0;
    }
    if (data[0] & 1) {
        DecodeRequest request;
        if (!DecodeRequest::Parse(text, request, nullptr)) return 0;
        DecodeRequest again;
        if (!DecodeRequest::Parse(request.Encode(), again, nullptr) || again.path != request.path ||
            again.frame.target != request.frame.target || again.maxCells != request.maxCells ||
            again.acceptLayout != request.acceptLayout)
            std::abort();
        return 0;
    }
    DecodeReply reply;
    if (!DecodeReply::Parse(text, maxCells, reply, nullptr)) return 0;
    const bool layout = reply.payload == DecodeReply::Payload::Layout;
    if (reply.payload != DecodeReply::Payload::None && !layout &&
        reply.bytes != uint64_t(reply.width) * uint64_t(reply.height) * 4)
        std::abort();
    if (layout && (reply.bytes != 0 || !reply.layout.Check(maxCells, nullptr) || reply.layout.width != reply.width ||
                   reply.layout.height != reply.height))
        std::abort();
    // A data file named is one in the named file's folder, never beyond.
    if (layout && !reply.layout.dataFile.empty() &&
        (!RawGridLayout::PlainFileName(reply.layout.dataFile) ||
         reply.layout.FileFor("/folder/named") != "/folder/" + reply.layout.dataFile))
        std::abort();
    DecodeReply again;
    if (!DecodeReply::Parse(reply.Encode(), maxCells, again, nullptr) || again.ok != reply.ok ||
        again.bytes != reply.bytes || again.survey.survey.width != reply.survey.survey.width ||
        again.survey.survey.driver != reply.survey.survey.driver || again.reason != reply.reason ||
        again.payload != reply.payload || (layout && !SameLayout(again.layout, reply.layout)))
        std::abort();
    return 0;
}
