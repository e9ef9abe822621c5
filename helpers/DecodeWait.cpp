// Waiting on a decoder with the window answering; see DecodeWait.h.
#include "helpers/DecodeWait.h"


#include "core/LongWork.h"
#include "helpers/HelperProcess.h"

DecodeWait::DecodeWait(const std::string& path)
    : name(path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1)),
      start(Clock::now()),
      news(start) {}

DecodeWait::~DecodeWait() {
    // The wait is over: its last line would stay on the status line where
    // nothing is told after it (a picture that went up while drawing).
    if (work && !shown.empty()) work->Notice("");
}

std::string DecodeWait::Line(const std::string& name, const DecodeProgress& progress, bool quiet) {
    if (quiet) return "Waiting for the decoder on " + name + " (Escape gives up)";
    if (progress.CurrentStage() == DecodeProgress::Stage::None) return "Reading " + name;
    return std::string(DecodeProgress::Verb(progress.CurrentStage())) + " " + name + " " +
           std::to_string(progress.Percent()) + "%";
}

bool DecodeWait::Step(const HelperProcess& process) {
    if (LongWork::GivingUp()) return false;
    const Clock::time_point now = Clock::now();
    if (progress.Feed(process.Diagnostics())) news = now;
    if (now - start < ShowAfter) return true;
    // Long from here: the window answers, and the user's input waits
    // (all but Escape, which gives the load up).
    if (!work) work = std::make_unique<LongWork>("Loading " + name);
    const std::string line = Line(name, progress, now - news >= QuietAfter);
    if (line != shown) {
        shown = line;
        work->Notice(line);
    }
    work->ServiceEvents();
    return !LongWork::GivingUp();
}
