// ViewerRun: the viewer timed as a user starts it, a whole process, the
// same way as a peer tool (SpawnedRun, through measure_run): korvel3d from
// the build, with a configuration that points at the tree's ui/, given the
// arguments a user would give (-f FILE), and on its standard input the
// lines a user would type once it is up: "update" (the first frame drawn:
// every window's pending redraw runs) and "exit 0".  Its helper processes
// are found through KV_HELPER_DIR, as run.sh sets it.
#ifndef KV_BENCH_VIEWERRUN_H
#define KV_BENCH_VIEWERRUN_H

#include <string>
#include <vector>

#include "SpawnedRun.h"

// Runs the viewer with args (every path whole) in the folder dir; the run's
// seconds from the spawn to the exit and its peak; ok only when it exited 0
// and its standard output has no "Failed" or "ERROR" line of a refused file.
SpawnedRun RunViewer(const std::vector<std::string>& args, const std::string& dir);

#endif
