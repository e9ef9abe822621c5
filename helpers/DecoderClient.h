// DecoderClient: the viewer's side of the decoder process.  Once the shell
// has chosen the kv-decode beside it (Use), every file that GDAL, libtiff or
// libjpeg read goes through Run: a kv-decode is started for the request
// under the limits, its reply parsed and checked, and its samples (in a
// memfd) mapped and handed over without a copy.  A decoder that crashes,
// reaches a limit or answers nonsense becomes words for the refusal ("the
// decoder stopped on this file (SIGSEGV)").  A viewer without its decoder
// says so (Require): every such file is then refused, never read in the
// viewer's own process.  Only where neither was called (the decoder
// itself, unit tests, fuzz targets) do the libraries run in the calling
// process.
//
// Two decoders are started ahead and wait, their libraries loaded, for the
// next requests, once the shell says the window is up (StartAhead) or the
// first request comes: before, they would take a start's processor time
// and memory from the window's first frame (each serves one request and ends; a grid's file test and
// its read take two), and their replacements start on a thread of their own
// (DecoderSpawner): opening a file then costs what decoding it does, not
// the start of processes.  Samples are mapped only once their decoder has
// ended; an answer without samples is taken as soon as its decoder has
// closed its output, and the process is reaped later.
//
// What a file's description and its picture surveys said, or how its
// decoder failed, is kept for the last few answers (by path, device, inode,
// size and time of change, and the request), so that the file tests, the
// surveys and the read that follows them start one decoder for each
// question, and a file that stopped the decoder is not tried again until it
// changes.
#ifndef KV_HELPERS_DECODERCLIENT_H
#define KV_HELPERS_DECODERCLIENT_H

#include <memory>
#include <string>
#include <vector>

#include "helpers/HelperProcess.h"
#include "helpers/OwnedBytes.h"
#include "helpers/DecodeProtocol.h"
#include "helpers/DecoderSpawner.h"

class DecoderClient {
public:
    // The one client, which the shell configures at start.
    static DecoderClient& Instance();

    // Decodes through executable from now on, under limits.  No decoder
    // starts yet.
    void Use(const std::string& executable, const HelperLimits& limits);
    // Starts keeping decoders waiting ahead, if a decoder is in use and
    // they are not kept already (the first request does it too).
    void StartAhead();
    // Decoders waiting ahead now (tests, the memory figures).
    size_t WaitingAhead() { return ahead.Waiting(); }
    // No decoder can be had: every request is refused with words from now
    // on (until Use).
    void Require(const std::string& words);
    // Decodes in this process again (tests).
    void Stop();
    // Whether files go through here (to a decoder, or to a refusal).
    bool InUse() const { return !executable.empty() || !missing.empty(); }
    // Why no decoder runs a request: Require's words, else that none is in
    // use.
    std::string Unavailable() const { return missing.empty() ? "no decoder is in use" : missing; }
    const HelperLimits& Limits() const { return limits; }

    // Runs request in a decoder.  True with the parsed reply (and the
    // payload's samples in samples, mapped) when the decoder ended with a
    // reply; false with words for the refusal when it crashed, reached a
    // limit or sent a malformed reply.  The decoder's diagnostics are
    // written on this process's error stream as they came.
    bool Run(const DecodeRequest& request, DecodeReply& reply, OwnedBytes& samples, std::string& words);
    // Describe for path (from the memory of recent answers, as every Run of
    // a request without samples is, when it holds one for the file as it is
    // now).
    bool Describe(const std::string& path, DecodeReply& reply, std::string& words);

    // A decoder and the shared memory it fills.
    using Decoder = DecoderSpawner::Decoder;
    // For a request whose samples are read while the decoder works (a
    // streamed picture): starts a decoder on request and leaves it at work;
    // null with words for the refusal, also the remembered words of a file
    // that stopped a decoder before and has not changed since.
    std::unique_ptr<Decoder> Begin(const DecodeRequest& request, std::string& words);
    // Waits for a decoder Begin started to end and checks its reply as Run
    // does (the readers' reports go to the log, a failure is remembered
    // for the file as it is; one given up, in the wait the caller set on
    // its process or before, is not, and says so); its shared memory
    // stays the caller's, unmapped.
    bool End(Decoder& decoder, const DecodeRequest& request, DecodeReply& reply, std::string& words);

private:
    // Sends request (its path made absolute) to decoder; answers the
    // request as sent.
    DecodeRequest Send(Decoder& decoder, const DecodeRequest& request);
    // Checks how decoder ended and what it answered to request (sent as
    // sent); true with the reply, the readers' reports given to the log.
    // ended false: the decoder has closed its output but may not have ended
    // yet, and only its answer is checked, which reply holds as parsed.
    bool Conclude(Decoder& decoder, const DecodeRequest& request, const DecodeRequest& sent, DecodeReply& reply,
                  std::string& words, bool ended = true) const;
    // A decoder started ahead, its clock started now; null with words when
    // none can be had.  Reaps the decoders that have left since.
    std::unique_ptr<Decoder> Take(std::string& words);

    struct Remembered {
        std::string key;       // path and the file's identity
        std::string question;  // the request answered; empty for a failure, which answers every one
        bool ok = false;
        DecodeReply reply;
        std::string words;
    };
    // What one stat of a file tells: the key of its answers (its path and
    // identity; empty when it cannot be stat'ed), and whether it is a FIFO
    // or a socket, which would hold a decoder until its time limit.
    struct FileState {
        std::string key;
        bool stream = false;
    };
    static FileState StateOf(const std::string& path);
    // The failure of the file, else the answer to question (when not empty).
    const Remembered* Recall(const std::string& key, const std::string& question) const;
    void Remember(Remembered entry);
    // Remembers that the file of key stopped a decoder, in words: every
    // question of it gets them until it changes.
    void RememberFailure(const std::string& key, const std::string& words);

    std::string executable;
    std::string missing;  // Require's words
    HelperLimits limits;
    std::vector<Remembered> recent;  // most recent last
    DecoderSpawner ahead;  // decoders started before their requests
    bool aheadKept = false;  // ahead keeps decoders waiting
    std::vector<std::unique_ptr<Decoder>> leaving;  // answered without samples, their processes still ending
};

#endif
