// The viewer as a whole process; see ViewerRun.h.
#include "ViewerRun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

SpawnedRun RunViewer(const std::vector<std::string>& args, const std::string& dir) {
    const std::string conf = dir + "/viewer-conf", input = dir + "/viewer-input.tcl";
    {
        // The block closes the file, so the lines are on disk before the viewer opens it as its
        // standard input.
        std::ofstream make(input);
        make << "update\nexit 0\n";
    }
    if (std::system(("mkdir -p '" + conf + "'").c_str()) != 0) return SpawnedRun();
    {
        std::ofstream c(conf + "/Korvel3D.conf");
        // Tcl braces keep a path with spaces one word.
        c << "set appdir {" << KV_SOURCE_DIR << "/ui}\n";
    }
    // Passed on through the environment the starter and then the viewer inherit, and unset after
    // the run so that later children do not get it.
    setenv("KORVEL3D", conf.c_str(), 1);
    std::vector<std::string> argv{KV_VIEWER};
    argv.insert(argv.end(), args.begin(), args.end());
    SpawnedRun run = SpawnedRun::RunThrough(SpawnedRun::StarterBesideThisProgram(), argv, dir, true, input);
    unsetenv("KORVEL3D");
    std::remove(input.c_str());
    std::remove((conf + "/Korvel3D.conf").c_str());
    // Removes the folder only if it is empty by now.
    std::remove(conf.c_str());
    if (run.ok && (run.output.find("Failed") != std::string::npos || run.output.find("ERROR") != std::string::npos)) {
        std::fprintf(stderr, "the viewer refused %s:\n%s", args.empty() ? "" : args.back().c_str(), run.output.c_str());
        run.ok = false;
    }
    return run;
}
