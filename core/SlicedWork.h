// SlicedWork: a step of a load that the viewer does itself after its
// decoder has answered (reading a grid's samples from its file, taking its
// cells into heights), cut into slices so that a large input never holds
// the window.  A step that ends within ShowAfter touches nothing but a
// clock per slice; past it the step becomes long work (LongWork): between
// slices the window's events run, the status line says how far the load is
// ("Reading geo.tif 40%", as the decoder's own progress does), and Escape
// gives the load up: the rest of the slices are not run and the step
// answers false, so that its caller drops what it built.
//
// The steps of one load share one SlicedWork, made where the load begins;
// a step deep in a lower layer reaches it as the innermost one (Run) and,
// with none under way, runs whole.
#ifndef KV_CORE_SLICEDWORK_H
#define KV_CORE_SLICEDWORK_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class LongWork;

class SlicedWork {
public:
    using Clock = std::chrono::steady_clock;
    using Body = std::function<void(size_t begin, size_t end)>;
    static constexpr auto ShowAfter = std::chrono::milliseconds(250);

    // The viewer's steps of a load of path, begun now; the innermost from
    // here until it ends.
    explicit SlicedWork(const std::string& path);
    // Ends it; a line it showed is cleared.
    ~SlicedWork();
    SlicedWork(const SlicedWork&) = delete;
    SlicedWork& operator=(const SlicedWork&) = delete;

    // Calls body(begin, end) over [0, count) in turns of at least grain
    // indices on up to threads cores (0: all; ParallelFor) on a thread of
    // its own, and keeps the window answering meanwhile once the load is
    // long; where no such thread can be had (or under the test hook), in
    // slices of at most slice indices on this thread, looking at the
    // window between them.  The percentage shown goes from `from` to `to`
    // over the call.  False, with the turns not yet begun skipped, when
    // the load was given up (LongWork::GiveUp, before or during the call).
    bool Slices(size_t count, size_t slice, size_t grain, const Body& body, int from = 0, int to = 100,
                unsigned threads = 0);

    // Slices on the innermost SlicedWork; with none, body over the whole
    // range through ParallelFor, answering true.
    static bool Run(size_t count, size_t slice, size_t grain, const Body& body, int from = 0, int to = 100,
                    unsigned threads = 0);
    // The innermost SlicedWork, or null.
    static SlicedWork* Innermost();

    // What the status line says at percent of the load of the file name.
    static std::string Line(const std::string& name, int percent);

    // Test hook: the work in order on this thread in slices of at most
    // items indices, and long work from the first slice on (0: as built).  The environment's KV_WORK_SLICE sets
    // it for the program tests.
    static void SliceForTests(size_t items);

private:
    // Between two slices: shows the percentage and services the window
    // once the load is long; false when it was given up.
    bool Between(int percent);

    std::string name;  // the file's name without its folder
    Clock::time_point start;
    std::unique_ptr<LongWork> work;  // from ShowAfter on
    std::string shown;
    SlicedWork* outer;
};

#endif
