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
// The shared memory holds the header page and then the picture, width x
// height RGBA bytes.  The decoder sizes it in one step, before it writes the
// header; the viewer seals that size before it maps a byte, and checks it
// against the header, which it takes as outside input like any reply.
#ifndef KV_HELPERS_PICTURESTREAM_H
#define KV_HELPERS_PICTURESTREAM_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "helpers/OwnedBytes.h"
#include "helpers/DecoderClient.h"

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
    PictureStream() = default;
    // Ends a decoder still at work (its rows are not wanted any more).
    ~PictureStream();
    PictureStream(const PictureStream&) = delete;
    PictureStream& operator=(const PictureStream&) = delete;

    // Starts the decoder on the picture file path and waits for its size.
    // 0, or -1 after a message naming the file (the reader's own, or the
    // decoder's failure in words), as Zb_Raster's LoadFromFile answers.
    int Open(const std::string& path);
    int Width() const { return width; }
    int Height() const { return height; }
    // Rows of the picture ahead of what is needed that the decoder may
    // write before it waits (at least one).
    void SetLead(int rows);
    // Waits until the picture's rows [firstRow, height) are written, and
    // answers the picture's row 0 (only those rows may be read, and
    // written: they are the caller's); null when the decoder failed or the
    // rows were handed back already.
    uint8_t* RowsFrom(int firstRow);
    // Hands the pages of rows [firstRow, height) back to the system; they
    // may not be read again.
    void Release(int firstRow);
    // Waits for the decoder's end and its reply; 0, or -1 after a message.
    int Finish();
    // The bytes of the shared memory that hold pages now (the header's, the
    // rows written and not handed back); 0 once finished.
    int64_t HeldBytes() const;

private:
    // Waits for the decoder to write rows, or to end; false when it ended
    // without the picture.
    bool Wait();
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
};

#endif
