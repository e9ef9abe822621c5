// DecodeWork: what a decoder process does for each request, as functions of
// plain values: a path and a target frame in, facts and samples out.  The
// samples go into memory the caller provides (in kv-decode, shared memory
// the viewer maps afterwards), so nothing is copied on the way back.  The
// same functions serve a decoding in this process, where memory is new[].
#ifndef KV_TEXTURES_DECODEWORK_H
#define KV_TEXTURES_DECODEWORK_H

#include "textures/DecodeProtocol.h"
#include "textures/Zb_Raster.h"

namespace DecodeWork {

// Where the samples go: a block of exactly bytes bytes, or an empty block
// when there is no memory for it.
using Memory = Zb_Raster::PictureMemory;

// The file's facts as GDAL opens it and as it opens with its internal
// georeference only.  Always ok: a file GDAL does not open has facts that
// say so.
DecodeReply Describe(const std::string& path);
// The facts of the raster in the request's frame (the file's own, or warped
// into a UTM zone) and, when it is one band or a BAG within the request's
// bound of cells, that band's cells as floats, the top row first, in
// samples.  Refused, with GDAL's reason, when the file does not open or does
// not warp.
DecodeReply Grid(const DecodeRequest& request, Memory memory, void* context, OwnedBytes& samples);
// The picture, read by the raster image reader (its messages go to the
// error stream), as RGBA bytes in samples.  Refused with an empty reason
// when the reader refused it.
DecodeReply Picture(const DecodeRequest& request, Memory memory, void* context, OwnedBytes& samples);

}  // namespace DecodeWork

#endif
