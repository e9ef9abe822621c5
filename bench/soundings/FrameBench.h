// FrameBench: the frame times of the streams' shared sounding surface, drawn
// in an off-screen GLX pbuffer through the streams' own interactive and
// progressive passes, with the interactivity factor the frame governor
// settles on.
#ifndef KV_BENCH_SOUNDINGS_FRAMEBENCH_H
#define KV_BENCH_SOUNDINGS_FRAMEBENCH_H

#include <cstddef>
#include <vector>

struct BenchSounding {
    float x, y, z;
};

struct FrameFigures {
    bool ok = false;
    float factor = 0.0f;           // the factor the governor settled on
    int level = 0;                 // the level the interactive pass drew at it
    double medianMs = 0.0;         // interactive frames once settled
    double p95Ms = 0.0;
    double maxMs = 0.0;
    double fullMs = 0.0;           // interactive pass and every progressive pass to the base level
    int progressivePasses = 0;
    int framesRun = 0;
    char renderer[96] = {};        // GL_RENDERER of the context
};

// Feeds the soundings to `streams` sounding streams (consecutive parts of
// the survey, one part each) in batches as a remote client would, then
// draws frames at width x height under the governor until its factor rests,
// and one full refinement.  Runs in a child process, so the tree and the
// GL context go with it; not ok without a display or a pbuffer.
FrameFigures RunFrames(const std::vector<BenchSounding>& data, int streams, int width, int height);

#endif
