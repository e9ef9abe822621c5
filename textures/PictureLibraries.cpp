// The installed picture library readers; see PictureLibraries.h.
#include "textures/PictureLibraries.h"

#include <atomic>

namespace {
// Installed once, before any read, by the program's own start; atomic so
// that a reader thread sees the table whole.
std::atomic<const PictureLibraries*> installed{nullptr};
}  // namespace

const PictureLibraries* PictureLibraries::Install(const PictureLibraries* table) {
    return installed.exchange(table);
}

const PictureLibraries* PictureLibraries::Installed() { return installed.load(); }
