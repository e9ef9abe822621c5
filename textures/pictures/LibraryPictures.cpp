// The library picture readers as this process's; see LibraryPictures.h.
#include "textures/pictures/LibraryPictures.h"

#include "textures/RasterReaders.h"

namespace {
const PictureLibraries Libraries = {&RasterReaders::ReadJpeg, &RasterReaders::ReadTiff};
}  // namespace

const PictureLibraries& LibraryPictures::Table() { return Libraries; }

const PictureLibraries* LibraryPictures::Install() { return PictureLibraries::Install(&Libraries); }
