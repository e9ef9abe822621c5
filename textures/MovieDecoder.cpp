// The viewer's end of a movie's decoder process: starting it with its
// control socket and sealed frame buffer, the replies it gives, and how it
// ended.
#include "textures/MovieDecoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "textures/MovieSpawnShim.h"
#include "textures/MovieProtocol.h"

namespace {

// How long the decoder may take to open a movie and decode its first
// picture (it gives up on a picture after 8 s itself).
const int OpenMilliseconds = 15000;
// How long it may take for one of the viewer's words.
const int AnswerMilliseconds = 5000;
// How long it may take to end when told to quit.
const int QuitMilliseconds = 1000;
// The decoder's address space: SMPEG, SDL's surfaces and the mixer's
// buffers need far less; a file that makes it allocate more is refused.
const uint64_t DecoderBytes = uint64_t(1) << 30;

// The descriptors the decoder finds its socket and frame buffer on.
const int ControlFd = 3;
const int FramesFd = 4;

// Milliseconds since some fixed time.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder() { Close(); }

pid_t MovieDecoder::GetPid() const { return process ? process->GetPid() : 0; }

std::string MovieDecoder::Open(const std::string& path, int width, int height) {
    Close();
    const size_t bytes = MovieFrames::BytesFor(width, height);
    if (bytes == 0) return " holds no pictures of a size this texture shows";
    // The frame buffer: sized here, headed, and sealed so that the decoder
    // can neither shrink it under the viewer's reads nor grow it.
    HelperMemory memory;
    if (!memory.Create("kv-movie-frames", bytes, true)) return ": no memory for the movie's frames";
    mapped = memory.Release(mappedBytes);
    frames.Attach(mapped, mappedBytes, width, height);
    frames.Initialize();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        Unmap();
        return ": the movie decoder cannot be started (no socket)";
    }
    HelperProcess::Options options;
    options.program = "kvmovie";
    options.arguments = {std::to_string(ControlFd), std::to_string(FramesFd), path};
    options.fds = {{pair[1], ControlFd}, {memory.GetFd(), FramesFd}};
    options.addressBytes = DecoderBytes;
    process.reset(new HelperProcess());
    const std::string started = process->Start(options);
    close(pair[1]);
    memory.Close();
    control = pair[0];
    if (!started.empty()) {
        Finish(started);
        return ": the movie decoder cannot be started (" + started + ")";
    }
    running = true;
    std::string line;
    if (!ReadLine(line, OpenMilliseconds)) {
        Finish("");
        return ": the movie decoder stopped on this file (" + endWords + ")";
    }
    const MovieReply reply = ParseMovieReply(line);
    if (reply.kind == MovieReply::READY && reply.width == width && reply.height == height) {
        audio = reply.audio;
        return "";
    }
    Finish(reply.kind == MovieReply::REFUSED ? "refused" : "said what no movie decoder says");
    if (reply.kind != MovieReply::REFUSED || reply.reason == "size")
        return " holds no pictures of a size this texture shows";
    if (reply.reason == "nopicture") return ": no picture of this movie could be decoded";
    if (reply.reason == "check") return " " + reply.text;
    return ": " + reply.text;
}

bool MovieDecoder::ReadLine(std::string& line, int milliseconds) {
    const int64_t deadline = Now() + milliseconds;
    MovieReplyReader reader;
    reader.Add(pending.data(), pending.size());
    pending.clear();
    while (!reader.Next(line)) {
        const int64_t left = deadline - Now();
        if (left <= 0) {
            Finish("did not answer in " + std::to_string(milliseconds / 1000) + " s");
            return false;
        }
        pollfd p = {control, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[512];
        const ssize_t n = read(control, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Finish("");
            return false;
        }
        reader.Add(buffer, static_cast<size_t>(n));
    }
    // What came after the line waits for the next one.
    std::string rest;
    while (reader.Next(rest)) pending += rest + "\n";
    return true;
}

bool MovieDecoder::Tell(const std::string& word) {
    if (!running || CheckEnded()) return false;
    const std::string text = word + "\n";
    if (send(control, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        Finish("");
        return false;
    }
    std::string line;
    if (!ReadLine(line, AnswerMilliseconds)) return false;
    if (ParseMovieReply(line).kind == MovieReply::OK) return true;
    Finish("said what no movie decoder says");
    return false;
}

bool MovieDecoder::CheckEnded() {
    if (!running) return true;
    if (!process->Ended()) return false;
    Finish("");
    return true;
}

void MovieDecoder::Finish(const std::string& words) {
    running = false;
    if (process) {
        // A decoder that closed its end still gets a moment to end, then is
        // ended; how it ended is its own words unless the viewer has some.
        const std::string how = process->EndWithin(QuitMilliseconds);
        endWords = words.empty() ? how : words;
    } else {
        endWords = words;
    }
    if (control >= 0) close(control);
    control = -1;
}

void MovieDecoder::Unmap() {
    if (mapped) munmap(mapped, mappedBytes);
    mapped = nullptr;
    mappedBytes = 0;
    frames = MovieFrames();
}

void MovieDecoder::Close() {
    if (running) {
        static const char quit[] = "quit\n";
        send(control, quit, sizeof quit - 1, MSG_NOSIGNAL);
        Finish("");
    }
    if (control >= 0) close(control);
    control = -1;
    process.reset();
    pending.clear();
    Unmap();
    running = false;
}
