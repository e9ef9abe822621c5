// Separable Gaussian and box filters with wrap-around edges.
#include "textures/TextureFilter.h"
#include "core/Messages.h"

#include <cmath>
#include <cstdio>
#include <new>

// Returns width weights that sum to 1, so filtering keeps a flat area's brightness; an unknown
// kind or a width below 1 gives an empty vector.
std::vector<double> FilterTaps(int kind, int width) {
    std::vector<double> taps;
    if ((kind != FILTER_GAUSS && kind != FILTER_BOX) || width < 1) return taps;
    taps.resize(static_cast<size_t>(width));
    if (kind == FILTER_BOX) {
        for (double& t : taps) t = 1.0 / width;
        return taps;
    }
    double sum = 0;
    for (int i = 0; i < width; ++i) {
        // Samples are taken at tap centres, which keeps the weights symmetric. For width 4, z is
        // -1.5, -0.5, 0.5, 1.5, giving about 0.06, 0.44, 0.44, 0.06 once divided by the sum.
        double z = ((i + 0.5) - width / 2.0) / (width / 4.0);
        taps[static_cast<size_t>(i)] = std::exp(-z * z);
        sum += taps[static_cast<size_t>(i)];
    }
    for (double& t : taps) t /= sum;
    return taps;
}

bool FilterAccepted(int kind, int filterWidth, int tileWidth, int tileHeight) {
    if (kind == FILTER_NONE) return true;
    if (kind != FILTER_GAUSS && kind != FILTER_BOX) {
        Messages::RefusePrinted("Unknown texture filter %d!\n", kind);
        return false;
    }
    // The smaller side is the limit because the same width serves both the row and the column
    // pass.
    const int side = tileWidth < tileHeight ? tileWidth : tileHeight;
    if (filterWidth < 1 || filterWidth > side) {
        Messages::RefusePrinted("filter width %d must lie between 1 and the tile's side %d!\n", filterWidth, side);
        return false;
    }
    return true;
}

// Filters four-byte texels in place, rows first and then columns. False means the texels are
// untouched; for FILTER_NONE it comes without a message.
bool FilterTexels(uint8_t* texels, int w, int h, int kind, int n) {
    if (!texels || w < 1 || h < 1 || kind == FILTER_NONE) return false;
    if (!FilterAccepted(kind, n, w, h)) return false;
    std::vector<double> taps;
    std::vector<double> across;
    try {
        taps = FilterTaps(kind, n);
        across.resize(static_cast<size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        Messages::RefusePrinted("Out of memory allocating space for texture filter!\n");
        return false;
    }
    // An even width leans towards lower indices: n = 4 covers offsets -2 to 1.
    const int half = n / 2;
    // Offsets -half .. n - 1 - half, brought into 0 .. side - 1.
    auto wrap = [](int q, int side) { return ((q % side) + side) % side; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int i = 0; i < n; ++i)
                    sum += taps[static_cast<size_t>(i)] *
                           texels[(static_cast<size_t>(y) * w + wrap(x + i - half, w)) * 4 + c];
                // Kept as doubles in a separate buffer, so the column pass reads unrounded values
                // and never texels it has already overwritten.
                across[(static_cast<size_t>(y) * w + x) * 4 + c] = sum;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int i = 0; i < n; ++i)
                    sum += taps[static_cast<size_t>(i)] *
                           across[(static_cast<size_t>(wrap(y + i - half, h)) * w + x) * 4 + c];
                // The cast drops the fraction, so 127.9 becomes 127.
                int value = static_cast<int>(sum);
                texels[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(value > 255 ? 255 : value);
            }
    return true;
}
