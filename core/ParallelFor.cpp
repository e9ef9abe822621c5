// Chunked loops over every core; see ParallelFor.h.
#include "core/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

unsigned ParallelFor::Threads() { return std::max(1u, std::thread::hardware_concurrency()); }

void ParallelFor::Run(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body,
                      unsigned limit) {
    if (count == 0) return;
    if (grain < 1) grain = 1;
    const size_t threads = limit == 0 ? Threads() : std::min(limit, Threads());
    // Several chunks a thread, so that the chunks even out between cores of
    // unequal speed, but none below the grain.
    const size_t chunk = std::max(grain, (count + threads * 4 - 1) / (threads * 4));
    const size_t chunks = (count + chunk - 1) / chunk;
    if (chunks <= 1 || threads <= 1) {
        body(0, count);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t i = next++; i < chunks; i = next++) body(i * chunk, std::min(count, (i + 1) * chunk));
    };
    std::vector<std::thread> helpers;
    const size_t wanted = std::min(threads, chunks) - 1;
    helpers.reserve(wanted);
    for (size_t t = 0; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads that started and this one share the rest
        }
    }
    work();
    for (std::thread& h : helpers) h.join();
}
