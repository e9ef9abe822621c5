// A picture's texture levels made and handed to OpenGL: level 0 and 1 in
// bands while they are made, the rest of the mipmap chain level by level.
#include "textures/TextureUpload.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <new>
#include <system_error>
#include <thread>

#include "core/Messages.h"
#include "core/ParallelFor.h"
#include "helpers/PictureStream.h"
#include "textures/AreaScale.h"
#include "textures/MipBands.h"

void TextureUpload::LowerAlpha(uint8_t* texels, size_t count) {
    ParallelFor::Run(count, 1 << 16, [texels](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            texels[4 * i + 3] = static_cast<uint8_t>(static_cast<int>(texels[4 * i + 3] * 0.75));
    });
}

namespace {

using MipBands::Band;
using MipBands::BandQueue;
using MipBands::ClearBandEdges;
using MipBands::ClearEdges;
using MipBands::NextRows;

// Copies count RGBA texels from from to to with three quarters of their
// alpha (as LowerAlpha: 3a/4 rounded down), in one pass over both.
void CopyLoweringAlpha(const uint8_t* from, uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t texel[4];
        std::memcpy(texel, from + 4 * i, 4);
        texel[3] = static_cast<uint8_t>((texel[3] * 3) >> 2);
        std::memcpy(to + 4 * i, texel, 4);
    }
}

// Fills a textureWidth x textureHeight RGBA texture buffer with a width x
// height picture at (x0, y0), clipped to the buffer; with clear, every texel
// the picture leaves is transparent black; with lower, the picture's alpha
// is lowered as it is copied.  Bands of rows on every core.
void AssembleLevel0(const uint8_t* picture, int width, int height, uint8_t* texture, int textureWidth,
                    int textureHeight, int x0, int y0, bool clear, bool lower) {
    const int columns = std::max(0, std::min(width, textureWidth - x0));
    const size_t row = static_cast<size_t>(textureWidth) * 4;
    ParallelFor::Run(static_cast<size_t>(textureHeight), 64, [&](size_t begin, size_t end) {
        for (size_t y = begin; y < end; ++y) {
            uint8_t* line = texture + y * row;
            const int source = static_cast<int>(y) - y0;
            if (source < 0 || source >= height || columns == 0) {
                if (clear) std::memset(line, 0, row);
                continue;
            }
            if (clear) {
                std::memset(line, 0, static_cast<size_t>(x0) * 4);
                std::memset(line + static_cast<size_t>(x0 + columns) * 4, 0,
                            static_cast<size_t>(textureWidth - x0 - columns) * 4);
            }
            const uint8_t* from = picture + static_cast<size_t>(source) * width * 4;
            if (lower)
                CopyLoweringAlpha(from, line + static_cast<size_t>(x0) * 4, static_cast<size_t>(columns));
            else
                std::memcpy(line + static_cast<size_t>(x0) * 4, from, static_cast<size_t>(columns) * 4);
        }
    });
}

// The picture's rows, whole in memory or coming from a stream, for the
// bands, which take them from the top row down: before a band is made its
// rows are waited for (and their alpha lowered, once), after it the rows
// above what the next needs are handed back.
class PictureRows {
public:
    // picture: the whole picture in memory, its alpha lowered; else stream.
    PictureRows(const uint8_t* picture, PictureStream* stream, int height)
        : picture(picture), stream(stream), lowered(height) {}
    // The picture's row 0, once its rows from first up (but those handed
    // back) may be read; null when the stream failed.  lowerHere: their
    // alpha is lowered here (else the caller lowers it as it copies them,
    // once: Lowered).
    const uint8_t* From(int first, int width, bool lowerHere) {
        if (!stream) return picture;
        uint8_t* rows = stream->RowsFrom(first);
        if (rows && lowerHere && first < lowered) {
            TextureUpload::LowerAlpha(rows + static_cast<size_t>(first) * width * 4, static_cast<size_t>(lowered - first) * width);
            lowered = first;
        }
        return rows;
    }
    // Whether the rows From answers without lowering here have their alpha
    // lowered already (the whole picture's has).
    bool Lowered() const { return !stream; }
    // Rows from first up are not needed any more.
    void Done(int first) {
        if (stream) stream->Release(first);
    }

private:
    const uint8_t* picture;
    PictureStream* stream;
    int lowered;  // rows [lowered, height) have their alpha lowered
};

// The picture's rows [first, end) that the area average of rows [p0, p1)
// of a picture fitted from height to newHeight reads (a row more on either
// side, against rounding).
void SourceRows(int p0, int p1, int height, int newHeight, int& first, int& end) {
    const double ratio = static_cast<double>(height) / newHeight;
    first = std::clamp(static_cast<int>(std::floor(p0 * ratio)) - 1, 0, height);
    end = std::clamp(static_cast<int>(std::ceil(p1 * ratio)) + 1, 0, height);
}

}  // namespace

bool TextureUpload::Levels(const Picture& in, const Size& texture, uint8_t* level2) {
    const int offset = in.inset;
    const int newW = in.fittedWidth, newH = in.fittedHeight;
    const bool fit = in.fit;
    const bool clearsEdges = in.clearsEdges;
    PictureStream* stream = in.stream;
    const int tw = texture.width, th = texture.height;
    const int mipLevels = texture.mipLevels;
    const size_t row = static_cast<size_t>(tw) * 4;
    // Level 1 is averaged from each band of level 0 as it is made, and goes
    // to the card with it; level 2 from each band of level 1.  So neither
    // level 0 nor level 1 is ever held whole, only level 2, a sixteenth of
    // level 0.
    const int w1 = std::max(1, tw >> 1), h1 = std::max(1, th >> 1);
    const int w2 = std::max(1, tw >> 2);
    const int BandRows = 512;
    const int bands = (th + BandRows - 1) / BandRows;
    const int pictureW = in.width, pictureH = in.height;
    PictureRows source(in.texels, stream, pictureH);
    // The rows of the picture the stream may be ahead by: two bands' worth.
    if (stream) {
        int first = 0, end = 0;
        SourceRows(0, std::min(newH, BandRows), pictureH, newH, first, end);
        stream->SetLead(2 * (end - first));
    }
    // Band b: texture rows [b x BandRows, min(th, (b + 1) x BandRows)), the
    // picture's rows (fitted when it must be) at offset, the rest cleared.
    // Every band has as many rows (the texture's height is a power of two),
    // and its memory is made for that many once.
    const int rows0 = std::min(th, BandRows);
    int rows1 = 0, unused = 0;
    NextRows(0, rows0, th, unused, rows1);
    BandQueue queue(bands);
    auto make = [&](int b) -> Band {
        Band band = queue.Spare();
        const int r0 = b * BandRows, r1 = std::min(th, r0 + BandRows);
        // The picture's rows in this band: [p0, p1), and those it is
        // averaged from.
        const int p0 = std::clamp(r0 - offset, 0, newH), p1 = std::clamp(r1 - offset, 0, newH);
        int s0 = p0, s1 = p1;
        if (fit) SourceRows(p0, p1, pictureH, newH, s0, s1);
        // Rows copied as they are get their alpha lowered in the copy; rows
        // averaged are lowered before.
        const uint8_t* picture = source.From(s0, pictureW, fit);
        if (!picture) return band;
        if (!band.level0) band.level0.reset(new (std::nothrow) uint8_t[static_cast<size_t>(rows0) * row]);
        if (!band.level0) return band;
        const uint8_t* rows = picture + static_cast<size_t>(p0) * newW * 4;
        std::unique_ptr<uint8_t[]> fitted;
        if (fit && p1 > p0) {
            fitted.reset(new (std::nothrow) uint8_t[static_cast<size_t>(p1 - p0) * newW * 4]);
            if (!fitted) return Band();
            AreaScaleRowsInto(picture, pictureW, pictureH, fitted.get(), newW, newH, p0, p1);
            rows = fitted.get();
        }
        AssembleLevel0(rows, newW, p1 - p0, band.level0.get(), tw, r1 - r0, offset, std::max(0, p0 + offset - r0),
                       true, !fit && !source.Lowered());
        fitted.reset();
        // What the bands below need of the picture starts lower.
        int nextFirst = 0, nextEnd = p0;
        if (fit) SourceRows(std::max(0, p0 - BandRows), p0, pictureH, newH, nextFirst, nextEnd);
        source.Done(nextEnd);
        if (mipLevels >= 1) {
            int first1 = 0, count1 = 0;
            NextRows(r0, r1 - r0, th, first1, count1);
            if (!band.level1) band.level1.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w1) * rows1 * 4]);
            if (!band.level1) return Band();
            AreaScale(band.level0.get(), tw, r1 - r0, band.level1.get(), w1, count1);
            if (clearsEdges) ClearBandEdges(band.level1.get(), w1, first1, count1, h1);
            if (level2) {
                int first2 = 0, count2 = 0;
                NextRows(first1, count1, h1, first2, count2);
                AreaScale(band.level1.get(), w1, count1, level2 + static_cast<size_t>(first2) * w2 * 4, w2,
                          count2);
            }
        }
        return band;
    };
    // The bands are made one after the other, from the top down (the order
    // in which a streamed picture's rows come), on a thread of their own (on
    // every core) while this one has OpenGL make the texture's store, which
    // the software renderer clears texel by texel, and then hands over each
    // band as soon as it is made.
    auto bandAt = [bands](int i) { return bands - 1 - i; };
    auto makeAll = [&]() {
        for (int i = 0; i < bands && !queue.Stopped(); ++i) queue.Made(i, make(bandAt(i)));
    };
    // A streamed picture's rows may be slow to come: while this thread
    // waits for a band the maker waits on, it watches the decoder (the
    // maker only waits for the rows, and never touches the decoder or the
    // window: it is watched from before its start), and a long wait keeps
    // the window answering and can be given up, which the maker then sees.
    if (stream) {
        stream->BeginWait();
        stream->Watched(true);
    }
    std::thread maker;
    try {
        maker = std::thread(makeAll);
    } catch (const std::system_error&) {
        maker = std::thread();
    }
    const bool watching = stream && maker.joinable();
    if (stream && !watching) stream->Watched(false);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Level 1 is given its place in the store (which the renderer made for
    // every level at once) before its bands go there.
    if (mipLevels >= 1) glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, w1, h1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    bool whole = true;
    for (int i = 0; i < bands && whole; ++i) {
        if (!maker.joinable()) queue.Made(i, make(bandAt(i)));  // no thread: made here, one at a time
        Band band;
        if (watching) {
            while (!queue.TakeFor(i, std::chrono::milliseconds(20), band)) stream->Watch();
        } else {
            band = queue.Take(i);
        }
        if (!band.level0 || (mipLevels >= 1 && !band.level1)) {
            whole = false;
            break;
        }
        const int r0 = bandAt(i) * BandRows, r1 = std::min(th, r0 + BandRows);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r0, tw, r1 - r0, GL_RGBA, GL_UNSIGNED_BYTE, band.level0.get());
        if (band.level1) {
            int first1 = 0, count1 = 0;
            NextRows(r0, r1 - r0, th, first1, count1);
            glTexSubImage2D(GL_TEXTURE_2D, 1, 0, first1, w1, count1, GL_RGBA, GL_UNSIGNED_BYTE, band.level1.get());
        }
        queue.GiveBack(std::move(band));
    }
    queue.Stop();
    if (maker.joinable()) maker.join();
    if (stream) {
        stream->Watched(false);
        stream->BeginWait();
    }
    return whole;
}

bool TextureUpload::Mipmaps(int first, std::unique_ptr<uint8_t[]> top, const Size& texture, bool clearsEdges) {
    // Each level is averaged from the one above it: the same area average of
    // level 0 (each level halves the one above), in a fraction of the time of
    // averaging all of level 0 again for every level.  The cleared edge of
    // the level above falls only on the edge of the next, which is cleared.
    // While this thread hands a level to OpenGL, the other cores already
    // average the next one from it; both only read the level above.
    auto levelSize = [&texture](int level, int& w, int& h) {
        w = std::max(1, texture.width >> level);
        h = std::max(1, texture.height >> level);
    };
    auto scaled = [clearsEdges](const uint8_t* above, int aboveW, int aboveH, int w, int h) {
        std::unique_ptr<uint8_t[]> level(new (std::nothrow) uint8_t[static_cast<size_t>(w) * h * 4]);
        if (!level) return level;
        AreaScale(above, aboveW, aboveH, level.get(), w, h);
        if (clearsEdges) ClearEdges(level.get(), w, h);
        return level;
    };
    int w = 0, h = 0;
    levelSize(first, w, h);
    std::unique_ptr<uint8_t[]> current = std::move(top);
    for (int level = first; level <= texture.mipLevels; ++level) {
        if (!current) {
            Messages::RefusePrinted("Out of memory allocating space for image texture!\n");
            return false;
        }
        int nextW = 0, nextH = 0;
        levelSize(level + 1, nextW, nextH);
        std::future<std::unique_ptr<uint8_t[]>> next;
        if (level < texture.mipLevels)
            next = std::async(std::launch::async | std::launch::deferred,
                              [&, w, h, nextW, nextH]() { return scaled(current.get(), w, h, nextW, nextH); });
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, current.get());
        if (level == texture.mipLevels) break;
        current = next.get();
        w = nextW;
        h = nextH;
    }
    return true;
}
