// DecoderSpawner: keeps a few decoders started ahead, each waiting with its
// libraries ready for a request, and starts their replacements on a thread
// of its own.  posix_spawn holds the thread that calls it until the child
// runs, which on a loaded machine takes from one to more than ten
// milliseconds: on the thread that asks for a decoder, that wait would lie
// on the path of the open that asked, often longer than the decoder's work.
//
// Only the spawning is the thread's: a decoder is handed over whole, and
// from then on belongs to the caller's thread alone.
//
// A replacement waits while another decoder still waits, until takes have
// paused: starting a process that loads GDAL costs tens of milliseconds
// of a core, which it would otherwise take from the open that took the
// decoder (the file's read, its normals and levels run on every core).
// With none waiting it starts at once, so that opens in a row find one.
#ifndef KV_HELPERS_DECODERSPAWNER_H
#define KV_HELPERS_DECODERSPAWNER_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/HelperProcess.h"

class DecoderSpawner {
public:
    // A decoder and the shared memory it fills (the child's descriptor 3).
    struct Decoder {
        HelperProcess process;
        SharedMemory memory;
    };

    DecoderSpawner() = default;
    // Stops the thread; the waiting decoders end.
    ~DecoderSpawner();
    DecoderSpawner(const DecoderSpawner&) = delete;
    DecoderSpawner& operator=(const DecoderSpawner&) = delete;

    using Clock = std::chrono::steady_clock;

    // Keeps count decoders of executable under limits waiting from now on,
    // after stopping what was kept before.  While one waits, a replacement
    // starts once no decoder was taken for quiet.
    void Keep(const std::string& executable, const HelperLimits& limits, size_t count,
              Clock::duration quiet = Clock::duration::zero());
    // Stops the thread and ends the waiting decoders.
    void Stop();

    // The oldest waiting decoder that still runs (one killed while it waited
    // cannot serve), else one started on this thread; null with words when
    // none can be started.  Its replacement is started on the thread.
    std::unique_ptr<Decoder> Take(std::string& words);
    // Decoders waiting now (tests).
    size_t Waiting();

    // A new decoder of executable under limits in environment, started on
    // the calling thread; null with words on failure.
    static std::unique_ptr<Decoder> Start(const std::string& executable, const HelperLimits& limits,
                                          const std::vector<std::string>& environment, std::string& words);

private:
    // The thread: starts decoders while fewer than wanted wait, until
    // stopped.  After a failure it waits for the next Take, so that a
    // decoder that cannot start is not tried in a loop.
    void Serve();
    // When the thread may start the next decoder (called with lock held);
    // nullopt when it may start one now.
    std::optional<Clock::time_point> NextStartDue() const;

    std::string executable;
    HelperLimits limits;
    size_t wanted = 0;
    Clock::duration quiet = Clock::duration::zero();

    std::mutex lock;
    std::condition_variable wake;     // the thread: more are wanted, or stop
    std::condition_variable started;  // a taker: one was started, or failed
    std::deque<std::unique_ptr<Decoder>> waiting;  // the oldest first
    // The environment decoders start in, as the last Take saw it: the
    // thread must not read the process's own, which a script may change.
    std::vector<std::string> environment;
    // None before the first take: the first fill starts every decoder at
    // once.  Not the clock's epoch, which on Linux is the machine's boot,
    // so that "a pause since the epoch" would hold decoders back on a
    // machine up for less than the pause.
    std::optional<Clock::time_point> lastTake;
    bool spawning = false;  // the thread is starting one now
    bool failed = false;    // its last start failed; cleared by Take
    bool stopping = false;
    std::thread thread;
};

#endif
