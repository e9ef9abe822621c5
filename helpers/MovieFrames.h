// MovieFrames: the frame buffer that a movie's decoder process shares with
// the viewer.  One memory file (memfd), mapped by both, holds a header and
// three frame slots of width x height RGBA pixels, rows top first (the
// layout of the movie's SDL surface).  The decoder fills the slot it owns
// and swaps it for the middle one, marked fresh; the viewer, when the middle
// slot is fresh, swaps its own slot for it: a triple buffer, so neither side
// waits for the other and the viewer never reads a slot being written.
//
// The viewer sizes the file, writes the header and seals the file's size
// before the decoder starts.  What the decoder writes afterwards (the
// middle slot's number, the decoder's state, the frame number) is outside
// input to the viewer: every word is checked before it is used.
#ifndef KV_HELPERS_MOVIEFRAMES_H
#define KV_HELPERS_MOVIEFRAMES_H

#include <cstddef>
#include <cstdint>

class MovieFrames {
public:
    // The largest frame side the buffer holds.
    static const int MaxSide = 4095;
    // Bytes from the file's start to the first slot.
    static const size_t HeaderBytes = 4096;

    // The file's size for frames of width x height; 0 when a side is out of
    // range (1..MaxSide).
    static size_t BytesFor(int width, int height);

    // Uses bytes of memory at base for frames of width x height.  False,
    // and nothing attached, when the memory is too small for them.
    bool Attach(void* base, size_t bytes, int width, int height);
    bool Attached() const { return base != nullptr; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    size_t FrameBytes() const { return static_cast<size_t>(width) * height * 4; }

    // ---- the viewer's side ----
    // Writes a fresh header: the layout's words, no frame yet, stopped.
    void Initialize();
    // True when the header's layout words are those of this attachment (the
    // decoder checks the file it was given with this).
    bool HeaderMatches() const;
    // The newest whole frame when the decoder published one since the last
    // call, else null.  A middle word that names no slot is ignored.
    const uint8_t* TakeFresh();
    // The frame the viewer holds (the last one it took).
    const uint8_t* Held() const { return Slot(front); }
    // The decoder's state as it last said: 1 playing, 0 not.
    bool DecoderPlaying() const;
    // The frame the decoder is at, clamped to 0..2^31-1.
    int DecoderFrame() const;

    // ---- the decoder's side ----
    // The slot the decoder fills.
    uint8_t* Back() { return Slot(back); }
    // Publishes the back slot as the newest frame and takes the old middle
    // slot as the next back slot.
    void Publish();
    void SetDecoderState(bool playing, int frame);

private:
    struct Header;
    Header* GetHeader() const { return static_cast<Header*>(base); }
    uint8_t* Slot(uint32_t index) const;

    void* base = nullptr;
    int width = 0;
    int height = 0;
    // The slots each side owns (only one side's is used in a process).
    uint32_t back = 0;
    uint32_t front = 2;
};

#endif
