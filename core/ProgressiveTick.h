// ProgressiveTick: how much of the progressive pass one idle tick draws.
// Every tick ends in a flush of the front buffer and the frame tick's
// glFinish, which the software renderer pays for by the frame whatever was
// drawn; one step of ten terrain rows a tick left a grid of ten million
// nodes settling for seconds, most of them spent in those ends.  A tick now
// goes on with further steps while they are cheap, until the pass is done or
// the tick has drawn for BudgetSeconds, which keeps it within the frame
// budget and the window answering between ticks.
#ifndef KV_CORE_PROGRESSIVETICK_H
#define KV_CORE_PROGRESSIVETICK_H

#include <functional>

class ProgressiveTick {
public:
    static constexpr double BudgetSeconds = 0.020;

    // Calls step (which answers whether the pass is done) at least once and
    // again until it answers true or budget seconds have gone since the
    // call began; answers step's last answer.
    static bool Run(const std::function<bool()>& step, double budget = BudgetSeconds);
};

#endif
