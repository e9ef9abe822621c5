// The viewer's side of the decoder process; see DecoderClient.h.
#include "helpers/DecoderClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/LongWork.h"
#include "core/Messages.h"
#include "helpers/DecodeWait.h"
#include "helpers/PictureLimits.h"

namespace {

// How many files' answers are kept.
const size_t RememberedFiles = 8;
// How many decoders wait ready.
const size_t DecodersAhead = 2;
// While one still waits, the replacement of a taken decoder starts after
// this long without a take: after the open that took it, for a file of
// usual size, and before a user opens the next.
const auto ReplaceAfter = std::chrono::milliseconds(300);

// The refusal of a load the user gave up.
const char GivenUpWords[] = "the load was given up";

// The limits a decoder of request ran under: kv-decode allows the file its
// reader holds whole on top of the memory limit (as far as the headroom
// goes), and a refusal for memory says the sum.
HelperLimits LimitsOf(const DecodeRequest& request, HelperLimits limits) {
    const uint64_t held = limits.memoryBytes ? request.FileHeldWhole() : 0;
    if (held <= limits.headroomBytes) limits.memoryBytes += held;
    return limits;
}

// Whether the reply's payload is one the request can have.
bool PayloadFits(const DecodeRequest& request, const DecodeReply& reply) {
    using Payload = DecodeReply::Payload;
    using Op = DecodeRequest::Op;
    switch (request.op) {
    case Op::Describe:
        return (reply.payload == Payload::None || (reply.payload == Payload::Layout && reply.hasPlace)) &&
               reply.hasTests && reply.hasSurvey;
    case Op::PictureSurvey:
        return reply.payload == Payload::None && (!reply.ok || reply.hasSurvey);
    case Op::Grid:
        if (reply.ok && reply.payload == Payload::Layout) return request.acceptLayout && reply.hasPlace;
        return reply.payload == (reply.ok ? Payload::Cells : Payload::None);
    case Op::PictureFrame:
    case Op::Picture:
        return reply.payload == (reply.ok ? Payload::Picture : Payload::None);
    }
    return false;
}

// Whether text is a whole answer without samples (none, or a layout) that
// a decoder gave before it ended: it parses (a reply without samples cut
// short anywhere does not), answers the request and is no refusal; parsed
// is what it says.
bool WholeAnswer(const DecodeRequest& request, const std::string& text, DecodeReply& parsed) {
    return DecodeReply::Parse(text, request.maxCells, parsed, nullptr) && parsed.ok && PayloadFits(request, parsed) &&
           (parsed.payload == DecodeReply::Payload::None || parsed.payload == DecodeReply::Payload::Layout);
}

// path made absolute when it is the relative name of something that exists
// here; else empty.
std::string AbsoluteHere(const std::string& path) {
    struct stat info;
    if (path.empty() || path[0] == '/' || stat(path.c_str(), &info) != 0) return "";
    char* folder = getcwd(nullptr, 0);
    if (!folder) return "";
    std::string absolute = std::string(folder) + "/" + path;
    std::free(folder);
    return absolute;
}

// The name a decoder finds the file by.  Decoders are started ahead, in the
// working folder of their time, and a script's "cd" moves the viewer's
// since: a relative name of a file that exists here is made absolute, also
// inside a GDAL subdataset name (a driver's prefix, then the file quoted,
// NETCDF:"rel.nc":Band1, or one of the fields between colons,
// GTIFF_DIR:2:rel.tif).  Any other name (a file not here) stays.
std::string InViewersFolder(const std::string& name) {
    const std::string whole = AbsoluteHere(name);
    if (!whole.empty()) return whole;
    const size_t colon = name.find(':');
    if (colon == 0 || colon == std::string::npos ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") < colon)
        return name;
    const size_t open = name.find('"', colon);
    if (open != std::string::npos) {
        const size_t close = name.find('"', open + 1);
        const std::string file = close == std::string::npos ? "" : AbsoluteHere(name.substr(open + 1, close - open - 1));
        return file.empty() ? name : name.substr(0, open + 1) + file + name.substr(close);
    }
    for (size_t begin = colon + 1; begin < name.size();) {
        const size_t end = std::min(name.find(':', begin), name.size());
        // A number (GTIFF_DIR's) is no file's name.
        const bool number = name.find_first_not_of("0123456789", begin) >= end;
        const std::string file = number ? "" : AbsoluteHere(name.substr(begin, end - begin));
        if (!file.empty()) return name.substr(0, begin) + file + name.substr(end);
        begin = end + 1;
    }
    return name;
}

}  // namespace

DecoderClient& DecoderClient::Instance() {
    static DecoderClient client;
    return client;
}

void DecoderClient::Use(const std::string& path, const HelperLimits& chosen) {
    executable = path;
    missing.clear();
    limits = chosen;
    // Room for the largest file the raster image reader holds whole.
    limits.headroomBytes = std::max<uint64_t>(limits.headroomBytes, uint64_t(PictureLimits::MaxFileBytes));
    recent.clear();
    leaving.clear();
    ahead.Stop();
    aheadKept = false;
}

void DecoderClient::StartAhead() {
    if (executable.empty() || aheadKept) return;
    ahead.Keep(executable, limits, DecodersAhead, ReplaceAfter);
    aheadKept = true;
}

void DecoderClient::Require(const std::string& words) {
    Stop();
    missing = words;
}

void DecoderClient::Stop() {
    executable.clear();
    missing.clear();
    recent.clear();
    ahead.Stop();
    aheadKept = false;
    leaving.clear();
}

std::unique_ptr<DecoderClient::Decoder> DecoderClient::Take(std::string& words) {
    // Decoders that answered and have ended by now are reaped.
    leaving.erase(std::remove_if(leaving.begin(), leaving.end(),
                                 [](const std::unique_ptr<Decoder>& d) { return d->process.Poll(); }),
                  leaving.end());
    StartAhead();
    std::unique_ptr<Decoder> decoder = ahead.Take(words);
    if (decoder) decoder->process.RestartClock();
    return decoder;
}

DecoderClient::FileState DecoderClient::StateOf(const std::string& path) {
    FileState state;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return state;
    state.stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    state.key = path + '\n' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
           std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
           std::to_string(info.st_mtim.tv_nsec) + ':' + std::to_string(info.st_ctim.tv_sec) + '.' +
           std::to_string(info.st_ctim.tv_nsec);
    return state;
}

const DecoderClient::Remembered* DecoderClient::Recall(const std::string& key, const std::string& question) const {
    if (key.empty()) return nullptr;
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->key == key && (!it->ok || (!question.empty() && it->question == question))) return &*it;
    return nullptr;
}

void DecoderClient::RememberFailure(const std::string& key, const std::string& words) {
    Remembered failed;
    failed.key = key;
    failed.words = words;
    Remember(std::move(failed));
}

void DecoderClient::Remember(Remembered entry) {
    if (entry.key.empty()) return;
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->key == entry.key && it->question == entry.question) {
            recent.erase(it);
            break;
        }
    if (recent.size() >= RememberedFiles) recent.erase(recent.begin());
    recent.push_back(std::move(entry));
}

bool DecoderClient::Run(const DecodeRequest& request, DecodeReply& reply, OwnedBytes& samples, std::string& words) {
    samples.reset();
    if (executable.empty()) {
        words = Unavailable();
        return false;
    }
    // A FIFO or a socket would hold the decoder, and the viewer with it,
    // until the time limit.
    const FileState file = StateOf(request.path);
    if (file.stream) {
        words = "it is not a regular file";
        return false;
    }
    const std::string& key = file.key;
    // Questions without samples are answered from memory when they were
    // asked of the file as it is.
    const bool answerable = request.op == DecodeRequest::Op::Describe || request.op == DecodeRequest::Op::PictureSurvey;
    const std::string question = answerable ? request.Encode() : "";
    if (const Remembered* known = Recall(key, question)) {
        words = known->words;
        if (known->ok) reply = known->reply;
        return known->ok;
    }
    // The rest of a load the user gave up starts no decoder.
    if (LongWork::GivingUp()) {
        words = GivenUpWords;
        return false;
    }
    auto fail = [&](const std::string& text) {
        words = text;
        RememberFailure(key, text);
        return false;
    };
    std::unique_ptr<Decoder> decoder = Take(words);
    if (!decoder) return false;
    const SharedMemory& memory = decoder->memory;
    std::string why;
    const DecodeRequest sent = Send(*decoder, request);
    DecodeReply parsed;
    // A long wait keeps the window answering and can be given up.
    DecodeWait wait(request.path);
    decoder->process.WaitBetween([&wait](const HelperProcess& process) { return wait.Step(process); });
    // An answer without samples is whole when it parses, and nothing of the
    // decoder's stays in use: it is taken without waiting for the process
    // to end, which is left to end on its own.
    if ((answerable || request.acceptLayout) && decoder->process.AwaitOutput() &&
        WholeAnswer(request, decoder->process.Reply(), parsed) && Conclude(*decoder, request, sent, parsed, why, false)) {
        decoder->process.WaitBetween(nullptr);
        reply = std::move(parsed);
        if (answerable) Remember({key, question, true, reply, ""});
        leaving.push_back(std::move(decoder));
        return true;
    }
    decoder->process.Finish();
    decoder->process.WaitBetween(nullptr);
    // A load given up says nothing of the file: it is tried again when
    // asked for again.
    if (decoder->process.Ending().kind == HelperEnding::Kind::GivenUp) {
        words = GivenUpWords;
        return false;
    }
    if (!Conclude(*decoder, request, sent, parsed, why)) return fail(why);
    if (parsed.payload == DecodeReply::Payload::Picture || parsed.payload == DecodeReply::Payload::Cells) {
        // Sealed before it is mapped, so that nothing can shrink it under
        // the mapping; its size must be the reply's.
        if (!decoder->memory.SealSize() || memory.Size() != int64_t(parsed.bytes))
            return fail("the decoder's shared memory does not hold what its reply says");
        MappedBytes mapping = memory.Map(size_t(parsed.bytes), &why, true);
        if (mapping.Empty()) {
            words = "the decoder's samples cannot be mapped (" + why + ")";
            return false;
        }
        samples = OwnedBytes::Adopt(std::move(mapping));
    }
    reply = parsed;
    if (answerable) Remember({key, question, true, reply, ""});
    return true;
}

DecodeRequest DecoderClient::Send(Decoder& decoder, const DecodeRequest& request) {
    DecodeRequest sent = request;
    sent.path = InViewersFolder(request.path);
    decoder.process.Send(sent.Encode());
    decoder.process.CloseInput();
    return sent;
}

bool DecoderClient::Conclude(Decoder& decoder, const DecodeRequest& request, const DecodeRequest& sent,
                             DecodeReply& reply, std::string& words, bool ended) const {
    HelperProcess& child = decoder.process;
    const HelperEnding& ending = child.Ending();
    // What a crashed library wrote on its way down (a sanitizer's report,
    // say) is no message for the user: the refusal says what happened.
    const std::string described = ended ? ending.Describe(LimitsOf(request, limits)) : "";
    if (!described.empty()) {
        words = described;
        return false;
    }
    // Its progress lines were for the wait, not for the terminal.
    const std::string diagnostics = DecodeProgress::WithoutLines(child.Diagnostics());
    if (!diagnostics.empty()) {
        std::fwrite(diagnostics.data(), 1, diagnostics.size(), stderr);
        std::fflush(stderr);
    }
    std::string why;
    // An answer taken before the end was parsed already, to see it whole.
    DecodeReply parsed = ended ? DecodeReply() : std::move(reply);
    if (ended && !DecodeReply::Parse(child.Reply(), request.maxCells, parsed, &why)) {
        words = "the decoder's reply is malformed (" + why + ")";
        return false;
    }
    if ((ended && parsed.ok != (ending.exitCode == HelperExit::Done)) || !PayloadFits(request, parsed)) {
        words = "the decoder's reply does not answer its request";
        return false;
    }
    // The readers' reports, as if they had been made here, under the name
    // the asker gave.
    for (const DecodeReply::Report& report : parsed.reports) {
        const std::string& file = report.file == sent.path ? request.path : report.file;
        if (report.warning)
            Messages::Warn(file, report.text);
        else
            Messages::Refuse(file, report.text);
    }
    reply = std::move(parsed);
    return true;
}

std::unique_ptr<DecoderClient::Decoder> DecoderClient::Begin(const DecodeRequest& request, std::string& words) {
    if (executable.empty()) {
        words = Unavailable();
        return nullptr;
    }
    const FileState file = StateOf(request.path);
    if (file.stream) {
        words = "it is not a regular file";
        return nullptr;
    }
    // A file that stopped a decoder before, streamed or not, stops it again.
    if (const Remembered* known = Recall(file.key, "")) {
        words = known->words;
        return nullptr;
    }
    std::unique_ptr<Decoder> decoder = Take(words);
    if (decoder) Send(*decoder, request);
    return decoder;
}

bool DecoderClient::End(Decoder& decoder, const DecodeRequest& request, DecodeReply& reply, std::string& words) {
    DecodeRequest sent = request;
    sent.path = InViewersFolder(request.path);
    decoder.process.Finish();
    // A load given up says nothing of the file, as in Run.
    if (decoder.process.Ending().kind == HelperEnding::Kind::GivenUp) {
        words = GivenUpWords;
        return false;
    }
    if (Conclude(decoder, request, sent, reply, words)) return true;
    RememberFailure(StateOf(request.path).key, words);
    return false;
}

bool DecoderClient::Describe(const std::string& path, DecodeReply& reply, std::string& words) {
    DecodeRequest request;
    request.op = DecodeRequest::Op::Describe;
    request.path = path;
    OwnedBytes none;
    return Run(request, reply, none, words);
}
