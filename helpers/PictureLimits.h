// PictureLimits: the largest picture the viewer takes, in pixels, and the
// largest picture file its raster reader reads.  The raster reader refuses
// by them, and the decoder's protocol checks a reply by them before the
// viewer maps a byte, so they stand where both sides see them.
#ifndef KV_HELPERS_PICTURELIMITS_H
#define KV_HELPERS_PICTURELIMITS_H

#include <cstdint>

namespace PictureLimits {
// The most pixels a picture may have (1 GiB of RGBA bytes).
constexpr int64_t MaxPixels = int64_t(1) << 28;
// The largest file the raster reader reads.
constexpr int64_t MaxFileBytes = int64_t(1) << 31;
// Whether a picture of width x height pixels holds some and at most
// MaxPixels.
constexpr bool SizeAccepted(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MaxPixels && height <= MaxPixels && width * height <= MaxPixels;
}
}  // namespace PictureLimits

#endif
