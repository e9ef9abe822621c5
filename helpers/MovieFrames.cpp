// The shared movie frame buffer: its header, the slots, and the two sides'
// swaps of the middle slot.
#include "helpers/MovieFrames.h"

namespace {

const uint32_t Magic = 0x4B564D46;  // "KVMF"
const uint32_t Version = 1;
const uint32_t SlotCount = 3;
// Set in the middle word when its slot holds a frame the viewer has not taken.
const uint32_t Fresh = 0x100;

uint32_t Load(const uint32_t& word) { return __atomic_load_n(&word, __ATOMIC_ACQUIRE); }
void Store(uint32_t& word, uint32_t value) { __atomic_store_n(&word, value, __ATOMIC_RELEASE); }

}  // namespace

// Plain words read and written atomically by both processes.
struct MovieFrames::Header {
    uint32_t magic;
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t middle;   // the middle slot's number, with Fresh
    uint32_t playing;  // the decoder's state
    uint32_t frame;    // the frame the decoder is at
};

size_t MovieFrames::BytesFor(int w, int h) {
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide) return 0;
    return HeaderBytes + SlotCount * static_cast<size_t>(w) * h * 4;
}

bool MovieFrames::Attach(void* memory, size_t bytes, int w, int h) {
    base = nullptr;
    const size_t needed = BytesFor(w, h);
    if (!memory || needed == 0 || bytes < needed) return false;
    base = memory;
    width = w;
    height = h;
    back = 0;
    front = 2;
    return true;
}

uint8_t* MovieFrames::Slot(uint32_t index) const {
    if (!base || index >= SlotCount) return nullptr;
    return static_cast<uint8_t*>(base) + HeaderBytes + index * FrameBytes();
}

void MovieFrames::Initialize() {
    Header* h = GetHeader();
    h->magic = Magic;
    h->version = Version;
    h->width = static_cast<uint32_t>(width);
    h->height = static_cast<uint32_t>(height);
    Store(h->middle, 1);
    Store(h->playing, 0);
    Store(h->frame, 0);
}

bool MovieFrames::HeaderMatches() const {
    const Header* h = GetHeader();
    return h && h->magic == Magic && h->version == Version && h->width == static_cast<uint32_t>(width) &&
           h->height == static_cast<uint32_t>(height);
}

const uint8_t* MovieFrames::TakeFresh() {
    Header* h = GetHeader();
    if (!h || !(Load(h->middle) & Fresh)) return nullptr;
    const uint32_t taken = __atomic_exchange_n(&h->middle, front, __ATOMIC_ACQ_REL) & ~Fresh;
    // A word the decoder spoiled names no slot: keep the frame held.
    if (taken >= SlotCount || taken == front) return nullptr;
    front = taken;
    return Slot(front);
}

bool MovieFrames::DecoderPlaying() const {
    const Header* h = GetHeader();
    return h && Load(h->playing) == 1;
}

int MovieFrames::DecoderFrame() const {
    const Header* h = GetHeader();
    if (!h) return 0;
    const uint32_t frame = Load(h->frame);
    return frame > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(frame);
}

void MovieFrames::Publish() {
    Header* h = GetHeader();
    if (!h) return;
    back = __atomic_exchange_n(&h->middle, back | Fresh, __ATOMIC_ACQ_REL) & ~Fresh;
    if (back >= SlotCount) back = 0;
}

void MovieFrames::SetDecoderState(bool playing, int frame) {
    Header* h = GetHeader();
    if (!h) return;
    Store(h->playing, playing ? 1 : 0);
    Store(h->frame, frame < 0 ? 0 : static_cast<uint32_t>(frame));
}
