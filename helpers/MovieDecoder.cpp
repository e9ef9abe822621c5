// The viewer's end of a movie's decoder process: starting it with its
// sealed frame buffer, its replies, and how it ended.
#include "helpers/MovieDecoder.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

// How long the decoder may take to open a movie and decode its first
// picture (it gives up on a picture after 8 s itself).
const int OpenMilliseconds = 15000;
// How long it may take for one of the viewer's words.
const int AnswerMilliseconds = 5000;
// How long it may take to end when told to quit.
const int QuitMilliseconds = 1000;
// The decoder's address space: SMPEG, SDL's surfaces and the mixer's
// buffers need far less.
const uint64_t DecoderBytes = uint64_t(1) << 30;
// How much of the decoder's error stream is passed on to the viewer's.
const size_t DiagnosticsShown = 4096;

// The descriptor the decoder finds its frame buffer on.
const int FramesFd = HelperDescriptors::Shared;

const char* const Role = "movie decoder";

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A long-lived child: bounded in memory, not in time (a movie plays as
// long as the user likes); each answer has a deadline of its own.
HelperLimits DecoderLimits() {
    HelperLimits limits = HelperLimits::FromEnvironment();
    limits.memoryBytes = std::min(limits.memoryBytes, DecoderBytes);
    limits.cpuSeconds = 0;
    limits.wallSeconds = 0;
    return limits;
}

}  // namespace

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder() { Close(); }

pid_t MovieDecoder::GetPid() const { return process && process->Pid() > 0 ? process->Pid() : 0; }

std::string MovieDecoder::MakeFrames(int width, int height) {
    const size_t bytes = MovieFrames::BytesFor(width, height);
    std::string reason;
    if (bytes == 0) return "no frames of that size";
    if (!memory.Resize(bytes, &reason)) return reason;
    // Sealed before the decoder maps it: it can neither shrink the buffer
    // under the viewer's reads nor grow it; what it did to the size before
    // shows here.
    if (!memory.SealSize()) return "the frame buffer cannot be sealed";
    if (memory.Size() != int64_t(bytes)) return "the frame buffer changed its size";
    mapped = memory.Map(bytes, &reason);
    if (mapped.Empty()) return reason;
    frames.Attach(mapped.Data(), mapped.Size(), width, height);
    frames.Initialize();
    return "";
}

MovieReply MovieDecoder::NextReply(bool& came) {
    std::string line;
    came = ReadLine(line, OpenMilliseconds);
    return came ? ParseMovieReply(line) : MovieReply();
}

std::string MovieDecoder::Open(const std::string& path, SizeShown shown) {
    Close();
    if (path.size() > MoviePathLimit) return ": the name is too long for the movie decoder";
    std::string reason;
    if (!memory.Create("kv-movie-frames", &reason)) return ": no memory for the movie's frames (" + reason + ")";
    const std::string executable = HelperProcess::FindExecutable("kv-movie");
    if (executable.empty()) return ": the movie decoder (kv-movie) is not beside the program";
    process.reset(new HelperProcess());
    process->Inherit(memory.Fd(), FramesFd);
    if (!process->Start(executable, {std::to_string(FramesFd)}, DecoderLimits())) {
        const std::string words = process->Ending().Describe(process->Limits(), Role);
        process.reset();
        memory.Close();
        return ": " + words;
    }
    running = true;
    // The file's name goes in the request, read before the decoder opens
    // anything, so that its limits hold from the first byte of the file.
    process->Send(MovieRequest(path));
    bool came = false;
    MovieReply reply = NextReply(came);
    if (!came) {
        memory.Close();
        return ": " + endWords;
    }
    const int width = reply.width, height = reply.height;
    if (reply.kind == MovieReply::SIZE) {
        // The frame buffer is the viewer's to size, for frames it shows.
        const bool sized = shown(width, height) && MovieFrames::BytesFor(width, height) != 0;
        const std::string unmade = sized ? MakeFrames(width, height) : "";
        memory.Close();
        if (!sized || !unmade.empty()) {
            Finish("refused");
            return sized ? ": no memory for the movie's frames (" + unmade + ")"
                         : " holds no pictures of a size this texture shows";
        }
        if (!process->Send(std::string(MovieWords::Frames) + "\n")) {
            Finish("");
            return ": " + endWords;
        }
        reply = NextReply(came);
        if (!came) return ": " + endWords;
        if (reply.kind == MovieReply::READY && reply.width == width && reply.height == height) {
            audio = reply.audio;
            return "";
        }
    }
    memory.Close();
    Finish(reply.kind == MovieReply::REFUSED ? "refused" : "the " + std::string(Role) + " said what no movie decoder says");
    if (reply.kind != MovieReply::REFUSED) return ": " + endWords;
    if (reply.reason == MovieWords::BadSize) return " holds no pictures of a size this texture shows";
    if (reply.reason == MovieWords::NoPicture) return ": no picture of this movie could be decoded";
    if (reply.reason == MovieWords::CheckFailed) return " " + reply.text;
    return ": " + reply.text;
}

bool MovieDecoder::Collect(int milliseconds) {
    const bool ended = process->PollFor(milliseconds);
    const std::string reply = process->TakeReply();
    replies.Add(reply.data(), reply.size());
    // SMPEG's own complaints reach the viewer's error stream, as they did
    // when it decoded in the viewer, up to a bound.
    const std::string said = process->TakeDiagnostics();
    if (diagnosticsShown < DiagnosticsShown && !said.empty()) {
        const size_t n = std::min(said.size(), DiagnosticsShown - diagnosticsShown);
        std::fwrite(said.data(), 1, n, stderr);
        diagnosticsShown += n;
    }
    return ended;
}

bool MovieDecoder::ReadLine(std::string& line, int milliseconds) {
    const int64_t deadline = Now() + milliseconds;
    for (;;) {
        if (replies.Next(line)) return true;
        const int64_t left = deadline - Now();
        if (left <= 0) {
            Finish("the " + std::string(Role) + " did not answer in " + std::to_string(milliseconds / 1000) + " s");
            return false;
        }
        if (Collect(static_cast<int>(left))) {
            // Its last words count, but nothing comes after them.
            if (replies.Next(line)) return true;
            Finish("");
            return false;
        }
    }
}

bool MovieDecoder::Tell(const std::string& word) {
    if (!running || CheckEnded()) return false;
    if (!process->Send(word + "\n")) {
        Finish("");
        return false;
    }
    std::string line;
    if (!ReadLine(line, AnswerMilliseconds)) return false;
    if (ParseMovieReply(line).kind == MovieReply::OK) return true;
    Finish("the " + std::string(Role) + " said what no movie decoder says");
    return false;
}

bool MovieDecoder::CheckEnded() {
    if (!running) return true;
    if (!Collect(0)) return false;
    Finish("");
    return true;
}

void MovieDecoder::Finish(const std::string& words) {
    running = false;
    if (!process) {
        endWords = words;
        return;
    }
    // A decoder that is ending gets a moment to do so, then is ended.
    const int64_t deadline = Now() + QuitMilliseconds;
    while (!process->PollFor(static_cast<int>(std::max<int64_t>(deadline - Now(), 0))) && Now() < deadline) {
    }
    process->Kill();
    if (!words.empty()) {
        endWords = words;
        return;
    }
    endWords = process->Ending().Describe(process->Limits(), Role);
    if (endWords.empty()) endWords = "the " + std::string(Role) + " ended by itself";
}

void MovieDecoder::Close() {
    if (running) {
        process->Send(std::string(MovieWords::Quit) + "\n");
        Finish("");
    }
    process.reset();
    memory.Close();
    mapped.Reset();
    frames = MovieFrames();
    replies = MovieLineReader();
    running = false;
    audio = 0;
    diagnosticsShown = 0;
}
