// MipBands: a texture's top levels made in bands of rows on one thread and
// uploaded on another: the bands themselves, the bounded queue between the
// two threads (which also keeps the memory of bands uploaded for the next),
// and the rows of the level below that a band's rows average into.
#ifndef KV_TEXTURES_MIPBANDS_H
#define KV_TEXTURES_MIPBANDS_H

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace MipBands {

// One band of rows of level 0 and the rows of level 1 averaged from it.
struct Band {
    std::unique_ptr<uint8_t[]> level0, level1;
};

// A bounded queue of bands: the maker waits while Depth bands are made and
// not yet uploaded, so that the bands in memory stay a few whatever the two
// threads' speeds.
class BandQueue {
public:
    static const int Depth = 3;
    explicit BandQueue(int bands) : done(static_cast<size_t>(bands)), ready(static_cast<size_t>(bands)) {}
    // The maker: band b is made (its level 0 null when memory ran out).
    void Made(int b, Band band) {
        std::unique_lock<std::mutex> lock(mutex);
        done[static_cast<size_t>(b)] = std::move(band);
        ready[static_cast<size_t>(b)] = true;
        changed.notify_all();
        changed.wait(lock, [&] { return outstanding(b) < Depth || stop; });
    }
    // The uploader: waits for band b and takes it.
    Band Take(int b) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ready[static_cast<size_t>(b)]; });
        return Taken(b);
    }
    // The uploader: waits at most for a while for band b; true with it in
    // band once it is made (as soon as it is), false when it is not yet.
    template <class Duration>
    bool TakeFor(int b, Duration most, Band& band) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, most, [&] { return ready[static_cast<size_t>(b)]; })) return false;
        band = Taken(b);
        return true;
    }
    // The uploader: band's memory, uploaded, may hold another band.  Each
    // band made in new memory would have the system allocate its pages
    // again (memory this large is mapped anew for every allocation).
    void GiveBack(Band band) {
        std::lock_guard<std::mutex> lock(mutex);
        spare.push_back(std::move(band));
    }
    // The maker: a band's memory given back, or none.
    Band Spare() {
        std::lock_guard<std::mutex> lock(mutex);
        if (spare.empty()) return Band();
        Band band = std::move(spare.back());
        spare.pop_back();
        return band;
    }
    // The uploader gives up: the maker stops waiting.
    void Stop() {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        changed.notify_all();
    }
    bool Stopped() {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }

private:
    int outstanding(int b) const { return b + 1 - taken; }
    // Band b, ready, taken (the lock held).
    Band Taken(int b) {
        taken = b + 1;
        changed.notify_all();
        return std::move(done[static_cast<size_t>(b)]);
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Band> done;
    std::vector<bool> ready;
    std::vector<Band> spare;
    int taken = 0;
    bool stop = false;
};

// Clears the outer texels of rows [firstRow, firstRow + rows) of a level of
// height height, held in band (the transparent border): the first and last
// texel of each row, and the level's first and last rows whole.
void ClearBandEdges(uint8_t* band, int width, int firstRow, int rows, int height);
// Clears the outer texels of a whole level.
void ClearEdges(uint8_t* level, int width, int height);
// The rows of the next level averaged from rows [first, first + count) of a
// level of height: where they start and how many.  Bands start on even rows
// and hold an even number of them (but a level of one row), so that every
// texel of the next level averages two rows of one band.
void NextRows(int first, int count, int height, int& nextFirst, int& nextCount);

}  // namespace MipBands

#endif
