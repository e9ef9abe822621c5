// Decoders started ahead on a thread of their own; see DecoderSpawner.h.
#include "helpers/DecoderSpawner.h"

#include <new>
#include <utility>

DecoderSpawner::~DecoderSpawner() { Stop(); }

void DecoderSpawner::Keep(const std::string& path, const HelperLimits& chosen, size_t count,
                          Clock::duration pause) {
    Stop();
    executable = path;
    limits = chosen;
    wanted = count;
    quiet = pause;
    lastTake.reset();
    environment = HelperProcess::CurrentEnvironment();
    if (wanted > 0) thread = std::thread(&DecoderSpawner::Serve, this);
}

void DecoderSpawner::Stop() {
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    // The thread has ended: nothing else touches these now.
    waiting.clear();
    stopping = failed = spawning = false;
    wanted = 0;
}

std::unique_ptr<DecoderSpawner::Decoder> DecoderSpawner::Take(std::string& words) {
    std::unique_ptr<Decoder> decoder;
    // Decoders started from now on see the environment as it is now, as
    // they would had this thread started them.
    const std::vector<std::string> now = HelperProcess::CurrentEnvironment();
    {
        std::unique_lock<std::mutex> held(lock);
        environment = now;
        failed = false;
        lastTake = Clock::now();
        for (;;) {
            while (!decoder && !waiting.empty()) {
                decoder = std::move(waiting.front());
                waiting.pop_front();
                if (decoder->process.Poll()) decoder.reset();
            }
            // One the thread is starting now is ready sooner than one this
            // thread would start anew.
            if (decoder || !spawning) break;
            started.wait(held);
        }
    }
    wake.notify_all();
    if (!decoder) decoder = Start(executable, limits, now, words);
    return decoder;
}

size_t DecoderSpawner::Waiting() {
    std::lock_guard<std::mutex> held(lock);
    return waiting.size();
}

std::unique_ptr<DecoderSpawner::Decoder> DecoderSpawner::Start(const std::string& executable,
                                                               const HelperLimits& limits,
                                                               const std::vector<std::string>& environment,
                                                               std::string& words) {
    std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder());
    std::string why;
    if (!decoder || !decoder->memory.Create("kv-decode", &why)) {
        words = "the decoder's shared memory cannot be made (" + why + ")";
        return nullptr;
    }
    decoder->process.Inherit(decoder->memory.Fd(), HelperDescriptors::Shared);
    if (!decoder->process.Start(executable, {}, limits, &environment)) {
        words = decoder->process.Ending().Describe(limits);
        return nullptr;
    }
    return decoder;
}

std::optional<DecoderSpawner::Clock::time_point> DecoderSpawner::NextStartDue() const {
    if (waiting.empty() || !lastTake) return std::nullopt;
    return *lastTake + quiet;
}

void DecoderSpawner::Serve() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        wake.wait(held, [this] { return stopping || (!failed && waiting.size() < wanted); });
        if (stopping) return;
        // A take meanwhile, or the last waiting one taken, moves the time:
        // it is asked again whenever the thread wakes.
        const std::optional<Clock::time_point> due = NextStartDue();
        if (due && Clock::now() < *due) {
            wake.wait_until(held, *due);
            continue;
        }
        spawning = true;
        const std::vector<std::string> now = environment;
        held.unlock();
        std::string ignored;
        std::unique_ptr<Decoder> next = Start(executable, limits, now, ignored);
        held.lock();
        spawning = false;
        if (next)
            waiting.push_back(std::move(next));
        else
            failed = true;
        started.notify_all();
    }
}
