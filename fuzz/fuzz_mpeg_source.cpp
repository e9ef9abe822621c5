// Fuzz target: the movie check that walks an MPEG-1 file (video stream or
// system stream) before the decoder sees it, and the view it presents.
#include <cstdint>
#include <cstring>
#include <vector>

#include "helpers/movie/MpegSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MpegSource source;
    const MpegSource::ReadAt read = [data, size](int64_t offset, uint8_t* out, size_t n) -> size_t {
        if (offset < 0 || static_cast<size_t>(offset) >= size) return 0;
        const size_t count = n < size - static_cast<size_t>(offset) ? n : size - static_cast<size_t>(offset);
        std::memcpy(out, data + offset, count);
        return count;
    };
    if (source.Check(read, static_cast<int64_t>(size), "input").empty()) {
        std::vector<uint8_t> view(static_cast<size_t>(source.GetEnd()) + source.GetTail().size());
        source.ReadView(0, view.data(), view.size());
    }
    return 0;
}
