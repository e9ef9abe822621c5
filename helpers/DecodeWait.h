// DecodeWait: what the viewer does while it waits on a decoder that takes
// long.  A short decode touches nothing; after ShowAfter the wait becomes
// long work (LongWork): between the slices of the wait the window repaints
// and its timers run while the user's input is held, and the status line
// tells how far the decoder is ("Warping geo6000.tif 40%", from its
// progress lines), or, when it has told nothing new for QuietAfter, that
// the viewer waits on it ("Waiting for the decoder on geo6000.tif (Escape
// gives up)").  Escape gives the wait up (LongWork::GiveUp): the step
// answers false, and the decoder is killed.  The decoder's own wall-time
// limit stays the last bound.
#ifndef KV_HELPERS_DECODEWAIT_H
#define KV_HELPERS_DECODEWAIT_H

#include <chrono>
#include <memory>
#include <string>

#include "helpers/DecodeProgress.h"

class HelperProcess;
class LongWork;

class DecodeWait {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto ShowAfter = std::chrono::milliseconds(250);
    static constexpr auto QuietAfter = std::chrono::seconds(3);

    // A wait on the decoder of path, begun now.
    explicit DecodeWait(const std::string& path);
    // Ends the wait: a line it showed is cleared (what the work tells after
    // it comes in its place).
    ~DecodeWait();
    DecodeWait(const DecodeWait&) = delete;
    DecodeWait& operator=(const DecodeWait&) = delete;

    // One step between slices of the wait on process (HelperProcess::
    // WaitBetween): reads its progress, and once the wait is long, shows
    // it and services the window's events.  False when the user gave the
    // load up.
    bool Step(const HelperProcess& process);

    // What the status line says of a wait on the file called name: how far
    // progress is, or that the decoder has been quiet.
    static std::string Line(const std::string& name, const DecodeProgress& progress, bool quiet);

private:
    std::string name;  // the file's name without its folder
    Clock::time_point start, news;  // when the wait began; when the decoder last told progress
    DecodeProgress progress;
    std::unique_ptr<LongWork> work;  // from ShowAfter on
    std::string shown;
};

#endif
