// The viewer's own steps of a load, in slices; see SlicedWork.h.
#include "core/SlicedWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdlib>

#include "core/LongWork.h"
#include "core/NumberReaders.h"
#include "core/ParallelFor.h"

namespace {

SlicedWork* innermost = nullptr;

// The test hook's slice, read from the environment at the first use.
size_t& TestSlice() {
    static size_t slice = [] {
        long long value = 0;
        const char* text = std::getenv("KV_WORK_SLICE");
        return text && ReadWholeNumber(text, 1, 1LL << 40, value) ? size_t(value) : size_t(0);
    }();
    return slice;
}

}  // namespace

SlicedWork::SlicedWork(const std::string& path)
    : name(path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1)),
      start(Clock::now()),
      outer(innermost) {
    innermost = this;
}

SlicedWork::~SlicedWork() {
    innermost = outer;
    if (work && !shown.empty()) work->Notice("");
}

SlicedWork* SlicedWork::Innermost() { return innermost; }

void SlicedWork::SliceForTests(size_t items) { TestSlice() = items; }

std::string SlicedWork::Line(const std::string& name, int percent) {
    return "Reading " + name + " " + std::to_string(percent) + "%";
}

bool SlicedWork::Between(int percent) {
    if (LongWork::GivingUp()) return false;
    if (!work) {
        if (TestSlice() == 0 && Clock::now() - start < ShowAfter) return true;
        // Long from here: the window answers, the user's input waits (all
        // but Escape, which gives the load up).
        work = std::make_unique<LongWork>("Loading " + name);
    }
    const std::string line = Line(name, percent);
    if (line != shown) {
        shown = line;
        work->Notice(line);
    }
    work->ServiceEvents();
    return !LongWork::GivingUp();
}

bool SlicedWork::Slices(size_t count, size_t slice, size_t grain, const Body& body, int from, int to,
                        unsigned threads) {
    auto percent = [&](size_t done) {
        return from + int((double(to - from) * double(done)) / double(std::max<size_t>(count, 1)));
    };
    if (TestSlice() == 0) {
        // The cores take turns over the whole range on a thread of their
        // own (no core waits at the end of a slice), while this thread
        // keeps the window answering; a give-up skips the turns not begun.
        std::atomic<size_t> done{0};
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
        std::thread runner;
        try {
            runner = std::thread([&] {
                ParallelFor::Run(count, grain, [&](size_t begin, size_t end) {
                    if (stop || LongWork::GivingUp()) return;
                    body(begin, end);
                    done += end - begin;
                }, threads);
                std::lock_guard<std::mutex> lock(mutex);
                finished = true;
                ended.notify_all();
            });
        } catch (const std::system_error&) {
            runner = std::thread();
        }
        if (runner.joinable()) {
            std::unique_lock<std::mutex> lock(mutex);
            while (!finished) {
                ended.wait_for(lock, std::chrono::milliseconds(15));
                if (finished || stop) continue;
                lock.unlock();
                if (!Between(percent(done))) stop = true;
                lock.lock();
            }
            lock.unlock();
            runner.join();
            return !stop && !LongWork::GivingUp();
        }
    }
    // In order on this thread (no thread could be started, or the test
    // hook's slices), a look at the window between slices.
    if (TestSlice() > 0) slice = std::min(slice, TestSlice());
    slice = std::max<size_t>(slice, 1);
    for (size_t begin = 0; begin < count;) {
        if (!Between(percent(begin))) return false;
        const size_t end = std::min(count, begin + std::min(slice, count - begin));
        ParallelFor::Run(end - begin, grain, [&](size_t b, size_t e) { body(begin + b, begin + e); }, threads);
        begin = end;
    }
    return !LongWork::GivingUp();
}

bool SlicedWork::Run(size_t count, size_t slice, size_t grain, const Body& body, int from, int to,
                     unsigned threads) {
    if (innermost) return innermost->Slices(count, slice, grain, body, from, to, threads);
    ParallelFor::Run(count, grain, body, threads);
    return true;
}
