// PictureStream: a JPEG or TIFF picture that comes from the decoder process
// a few rows at a time, so that the whole decoded picture never lies in
// memory beside the texture it fills.  The decoder writes the picture's rows
// into its shared memory from the top row down (the picture is stored bottom
// row first, so from the last row of the buffer towards the first), says in
// a header page how many it has written, and waits while it is as many rows
// ahead as the viewer allows; the viewer reads the rows it needs, hands
// their pages back to the system (a hole punched in the memfd, which frees
// them in both processes) and allows more.
//
// The waits on the decoder here are a DecodeWait's on the Tk thread: quiet
// at first, then long work that repaints the window, shows the decoder's
// progress or that it is quiet, and gives way to Escape, which kills the
// decoder.  Rows waited for on another thread (the band maker of a texture
// upload) are watched from the Tk thread instead (Watched, Watch): there the
// other thread only waits for the rows to come or to be abandoned, and never
// touches the process.
//
// The shared memory holds the header page and then the picture, width x
// height RGBA bytes.  The decoder sizes it in one step, before it writes the
// header; the viewer seals that size before it maps a byte, and checks it
// against the header, which it takes as outside input like any reply.
#ifndef KV_HELPERS_PICTURESTREAM_H
#define KV_HELPERS_PICTURESTREAM_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "helpers/OwnedBytes.h"
#include "helpers/DecoderClient.h"

class DecodeWait;

namespace PictureStreamLayout {
// The bytes before the picture's first row.
constexpr size_t HeaderBytes = 4096;
// The header's first word once the decoder has written the picture's size.
constexpr uint32_t Magic = 0x6b765073;  // "kvPs"
}  // namespace PictureStreamLayout

// The decoder's side: the picture's memory in the shared memory (Memory, as
// Zb_Raster's PictureMemory) and the rows the reader has written (Rows, as
// Zb_Raster's RowsReady), which waits for the viewer's leave.
// Beside the reader, a thread of its own allocates the pages of the rows the
// viewer allows ahead of the reader's writes (shared memory costs about as
// much to allocate as a picture costs to decode); it never touches a row
// the reader may write already, so that no page handed back comes again.
class PictureStreamWriter {
public:
    // fd: the shared memory, which the writer sizes and maps.
    explicit PictureStreamWriter(int fd);
    // Waits for the thread that allocates pages.
    ~PictureStreamWriter();
    PictureStreamWriter(const PictureStreamWriter&) = delete;
    PictureStreamWriter& operator=(const PictureStreamWriter&) = delete;
    static OwnedBytes Memory(size_t bytes, void* writer);
    static void Rows(int width, int height, int written, int next, void* writer);

private:
    class PagesAhead;
    int fd;
    void* header = nullptr;
    uint8_t* picture = nullptr;
    std::unique_ptr<PagesAhead> ahead;
};

// The viewer's side.
class PictureStream {
public:
    PictureStream();
    // Ends a decoder still at work (its rows are not wanted any more).
    ~PictureStream();
    PictureStream(const PictureStream&) = delete;
    PictureStream& operator=(const PictureStream&) = delete;

    // Starts the decoder on the picture file path and waits for its size.
    // 0, or -1 after a message naming the file (the reader's own, the
    // decoder's failure in words, or that the load was given up), as
    // Zb_Raster's LoadFromFile answers.
    int Open(const std::string& path);
    // Ends the wait under way, if any (its long work with it: the window
    // takes input again), so that the waits from here on are a new one for
    // the user, its quiet first moments counted from its first slice.
    void BeginWait();
    // on: RowsFrom is called on another thread from now on, while this one
    // calls Watch between the slices of its own wait; off: back to waits on
    // the calling thread.
    void Watched(bool on);
    // One step of the wait on the watching thread: reads the decoder's
    // output and progress, shows the wait once it is long (servicing the
    // window's events), and restarts the decoder's clock for the leave the
    // other thread gave.  False once the rows are abandoned: the decoder
    // ended, reached a limit, or the user gave the load up (RowsFrom on the
    // other thread then answers null without waiting further).
    bool Watch();
    // Whether the user gave the load up in a wait here.
    bool GivenUp() const { return givenUp; }
    int Width() const { return width; }
    int Height() const { return height; }
    // Rows of the picture ahead of what is needed that the decoder may
    // write before it waits (at least one).
    void SetLead(int rows);
    // Waits until the picture's rows [firstRow, height) are written, and
    // answers the picture's row 0 (only those rows may be read, and
    // written: they are the caller's); null when the decoder failed, the
    // load was given up or the rows were handed back already.  Watched,
    // the failure is left to the watching thread's Finish.
    uint8_t* RowsFrom(int firstRow);
    // Hands the pages of rows [firstRow, height) back to the system; they
    // may not be read again.
    void Release(int firstRow);
    // Waits for the decoder's end and its reply (a wait the user can give
    // up, as the others); a decoder whose load was given up is killed.
    // 0, or -1 after a message.
    int Finish();
    // The bytes of the shared memory that hold pages now (the header's, the
    // rows written and not handed back); 0 once finished.
    int64_t HeldBytes() const;

private:
    // One slice of a wait for the decoder to write rows: false when it
    // ended, or the load was given up (watched: the watcher abandoned the
    // rows).
    bool Wait();
    // One step of a wait on this thread (Wait unwatched, Watch); sets
    // givenUp when the user gave the load up.
    bool Step();
    // The decoder failed: its words on the error stream and in the log.
    int Fail(const std::string& words);
    // Lets the decoder write rows from the top down to row
    // height - allowedRows.
    void Allow(int allowedRows);

    std::string path;
    DecodeRequest request;
    std::unique_ptr<DecoderClient::Decoder> decoder;
    void* mapping = nullptr;
    size_t mapped = 0;
    int width = 0, height = 0;
    int lead = 1;
    int releasedFrom = 0;  // rows [releasedFrom, height) are gone
    int mappedFrom = 0;    // rows [mappedFrom, height) have been mapped here
    int written = 0;       // rows from the top the decoder has written
    bool failed = false;
    bool givenUp = false;
    std::unique_ptr<DecodeWait> wait;  // the wait under way on the Tk thread
    std::atomic<bool> watched{false};    // RowsFrom runs on another thread
    std::atomic<bool> abandoned{false};  // the watcher gave the rows up
    std::atomic<bool> leaveGiven{false};  // watched: the decoder's clock is to restart
};

#endif
