// The in-process raster seam's registry; see InProcessRasters.h.
#include "textures/InProcessRasters.h"

#include <atomic>

namespace {

// Installed once at the start of a test or tool, read from any thread.
std::atomic<const InProcessRasters*> installed{nullptr};

}  // namespace

const InProcessRasters* InProcessRasters::Install(const InProcessRasters* table) { return installed.exchange(table); }

const InProcessRasters* InProcessRasters::Installed() { return installed.load(); }
