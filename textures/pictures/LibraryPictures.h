// LibraryPictures: the JPEG (libjpeg) and TIFF (libtiff) picture readers as
// the in-process picture libraries (PictureLibraries), for the programs that
// read such pictures in their own process: the decoder, the units, the fuzz
// target and the benchmarks.  The viewer does not link them.
#ifndef KV_TEXTURES_PICTURES_LIBRARYPICTURES_H
#define KV_TEXTURES_PICTURES_LIBRARYPICTURES_H

#include "textures/PictureLibraries.h"

namespace LibraryPictures {

// RasterReaders::ReadJpeg and RasterReaders::ReadTiff.
const PictureLibraries& Table();
// Installs Table() as this process's readers; returns the table replaced.
const PictureLibraries* Install();

}  // namespace LibraryPictures

#endif
