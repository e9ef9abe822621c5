// WaitingPictures: the pictures whose decoder waits, its rows not taken yet
// (a texture loaded but not yet drawn holds a PictureStream and with it a
// decoder process, its descriptors and its shared memory).  At most Bound
// wait at once: when one more comes, the one that has waited longest takes
// all its rows now (its settle call) and its decoder ends, so that the
// viewer's processes and descriptors stay bounded whatever the number of
// pictures loaded.
#ifndef KV_TEXTURES_WAITINGPICTURES_H
#define KV_TEXTURES_WAITINGPICTURES_H

#include <cstddef>
#include <functional>
#include <list>
#include <utility>

class WaitingPictures {
public:
    // How many decoders may wait for their picture to be drawn.
    static constexpr size_t Bound = 4;

    static WaitingPictures& Instance();

    // holder's decoder waits from now; settle takes its rows and ends it.
    // Settles the longest waiting while more than Bound wait (never holder).
    void Add(const void* holder, std::function<void()> settle);
    // holder's decoder waits no more (its rows were taken, or it went).
    void Remove(const void* holder);
    size_t Count() const { return waiting.size(); }

private:
    std::list<std::pair<const void*, std::function<void()>>> waiting;  // longest waiting first
};

#endif
