// The viewer's side of the decoder process; see DecoderClient.h.
#include "textures/DecoderClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/Messages.h"

namespace {

// How many files' answers are kept.
const size_t RememberedFiles = 8;
// How many decoders wait ready.
const size_t DecodersAhead = 2;

// Whether the reply's payload is one the request can have.
bool PayloadFits(const DecodeRequest& request, const DecodeReply& reply) {
    using Payload = DecodeReply::Payload;
    using Op = DecodeRequest::Op;
    switch (request.op) {
    case Op::Describe:
        return reply.payload == Payload::None && reply.hasTests && reply.hasSurvey;
    case Op::PictureSurvey:
        return reply.payload == Payload::None && (!reply.ok || reply.hasSurvey);
    case Op::Grid:
        return reply.payload == (reply.ok ? Payload::Cells : Payload::None);
    case Op::PictureFrame:
    case Op::Picture:
        return reply.payload == (reply.ok ? Payload::Picture : Payload::None);
    }
    return false;
}

// The path a decoder finds the file by.  Decoders are started ahead, in the
// working folder of their time, and a script's "cd" moves the viewer's
// since: a relative name of a file that exists here is made absolute.  Any
// other (a GDAL name such as NETCDF:"...":Band1, a file not here) stays.
std::string InViewersFolder(const std::string& path) {
    struct stat info;
    if (path.empty() || path[0] == '/' || stat(path.c_str(), &info) != 0) return path;
    char* folder = getcwd(nullptr, 0);
    if (!folder) return path;
    std::string absolute = std::string(folder) + "/" + path;
    std::free(folder);
    return absolute;
}

}  // namespace

DecoderClient& DecoderClient::Instance() {
    static DecoderClient client;
    return client;
}

void DecoderClient::Use(const std::string& path, const HelperLimits& chosen) {
    executable = path;
    limits = chosen;
    recent.clear();
    ahead.clear();
    StartAhead();
}

void DecoderClient::Stop() {
    executable.clear();
    recent.clear();
    ahead.clear();
}

std::unique_ptr<DecoderClient::Decoder> DecoderClient::Start(std::string& words) const {
    std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder());
    std::string why;
    if (!decoder || !decoder->memory.Create("kv-decode", &why)) {
        words = "the decoder's shared memory cannot be made (" + why + ")";
        return nullptr;
    }
    decoder->process.Inherit(decoder->memory.Fd(), 3);
    if (!decoder->process.Start(executable, {}, limits)) {
        words = decoder->process.Ending().Describe(limits);
        return nullptr;
    }
    return decoder;
}

std::unique_ptr<DecoderClient::Decoder> DecoderClient::Take(std::string& words) {
    std::unique_ptr<Decoder> decoder;
    // One that ended while it waited (killed by someone) cannot serve.
    while (!decoder && !ahead.empty()) {
        decoder = std::move(ahead.front());
        ahead.erase(ahead.begin());
        if (decoder->process.Poll()) decoder.reset();
    }
    if (!decoder) decoder = Start(words);
    if (decoder) decoder->process.RestartClock();
    return decoder;
}

void DecoderClient::StartAhead() {
    std::string ignored;
    while (ahead.size() < DecodersAhead) {
        std::unique_ptr<Decoder> next = Start(ignored);
        if (!next) break;
        ahead.push_back(std::move(next));
    }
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
    if (!InUse()) {
        words = "no decoder is in use";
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
    auto fail = [&](const std::string& text) {
        words = text;
        Remembered failed;
        failed.key = key;
        failed.words = text;
        Remember(std::move(failed));
        return false;
    };
    std::unique_ptr<Decoder> decoder = Take(words);
    if (!decoder) return false;
    const SharedMemory& memory = decoder->memory;
    std::string why;
    const DecodeRequest sent = Send(*decoder, request);
    decoder->process.Finish();
    DecodeReply parsed;
    if (!Conclude(*decoder, request, sent, parsed, why)) return fail(why);
    if (parsed.payload != DecodeReply::Payload::None) {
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
    if (answerable) {
        Remembered answer;
        answer.key = key;
        answer.question = question;
        answer.ok = true;
        answer.reply = reply;
        Remember(std::move(answer));
    }
    return true;
}

DecodeRequest DecoderClient::Send(Decoder& decoder, const DecodeRequest& request) {
    DecodeRequest sent = request;
    sent.path = InViewersFolder(request.path);
    decoder.process.Send(sent.Encode());
    decoder.process.CloseInput();
    // The next decoders start while this one works.
    StartAhead();
    return sent;
}

bool DecoderClient::Conclude(Decoder& decoder, const DecodeRequest& request, const DecodeRequest& sent,
                             DecodeReply& reply, std::string& words) const {
    HelperProcess& child = decoder.process;
    const HelperEnding& ending = child.Ending();
    // What a crashed library wrote on its way down (a sanitizer's report,
    // say) is no message for the user: the refusal says what happened.
    const std::string described = ending.Describe(limits);
    if (!described.empty()) {
        words = described;
        return false;
    }
    if (!child.Diagnostics().empty()) {
        std::fwrite(child.Diagnostics().data(), 1, child.Diagnostics().size(), stderr);
        std::fflush(stderr);
    }
    std::string why;
    DecodeReply parsed;
    if (!DecodeReply::Parse(child.Reply(), request.maxCells, parsed, &why)) {
        words = "the decoder's reply is malformed (" + why + ")";
        return false;
    }
    if (parsed.ok != (ending.exitCode == HelperExit::Done) || !PayloadFits(request, parsed)) {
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
    reply = parsed;
    return true;
}

std::unique_ptr<DecoderClient::Decoder> DecoderClient::Begin(const DecodeRequest& request, std::string& words) {
    if (!InUse()) {
        words = "no decoder is in use";
        return nullptr;
    }
    if (StateOf(request.path).stream) {
        words = "it is not a regular file";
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
    return Conclude(decoder, request, sent, reply, words);
}

bool DecoderClient::Describe(const std::string& path, DecodeReply& reply, std::string& words) {
    DecodeRequest request;
    request.op = DecodeRequest::Op::Describe;
    request.path = path;
    OwnedBytes none;
    return Run(request, reply, none, words);
}
