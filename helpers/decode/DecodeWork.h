// DecodeWork: what a decoder process does for each request: the GDAL
// adapter's plain-value reads (a path and a frame in, a survey and samples
// out) and the raster image reader.  The samples go into memory the caller
// provides (in kv-decode, shared memory the viewer maps afterwards).  The
// same functions serve a decoding in this process, where memory is new[].
#ifndef KV_HELPERS_DECODEWORK_H
#define KV_HELPERS_DECODEWORK_H

#include "helpers/DecodeProtocol.h"
#include "textures/Zb_Raster.h"

namespace DecodeWork {

// Where the samples go: a block of exactly bytes bytes, or an empty block
// when there is no memory for it.  severalWriters: several threads fill it
// at once (a large GeoTIFF band), else one does.
using Memory = OwnedBytes (*)(size_t bytes, bool severalWriters, void* context);

// Serves request, samples (a payload) in memory; the reply says what it
// holds.  A refusal carries GDAL's reason, or none when the raster image
// reader refused (its messages went to the error stream).
// rows, when given, is told how far the picture's reader is (with the same
// context as memory).
DecodeReply Serve(const DecodeRequest& request, Memory memory, void* context, OwnedBytes& samples,
                  Zb_Raster::RowsReady rows = nullptr);

}  // namespace DecodeWork

#endif
