// MpegSource: a checked view of an MPEG-1 movie file, handed to the decoder
// in place of the file itself.  SMPEG spins for ever on a stream that ends
// inside a header, and loses the first video packet of a system stream that
// begins with a system header (its frames stay black), so the movie is
// walked before it is opened:
//  - a video elementary stream (00 00 01 B3) must start with a sane
//    sequence header and hold a picture; when it ends inside a header, the
//    view ends before that header, with a sequence end code;
//  - an MPEG-1 system stream (00 00 01 BA) is walked pack by pack: its
//    system headers are shown as padding packets of the same length, and
//    the view ends with its last complete packet; its first video stream
//    must hold a sane sequence header and a picture.
// MPEG-2 streams and MPEG audio files are refused with a message that says
// what is played.  The view is read through an SDL_RWops.
#ifndef KV_HELPERS_MPEGSOURCE_H
#define KV_HELPERS_MPEGSOURCE_H

#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class MpegSource {
public:
    // Reads up to n bytes at offset into out; answers how many it read.
    typedef std::function<size_t(int64_t offset, uint8_t* out, size_t n)> ReadAt;

    enum Kind { NONE, VIDEO_STREAM, SYSTEM_STREAM };

    // The largest frame side SMPEG's sequence header can give.
    static const int MaxSide = 4095;
    // The largest file the decoder can seek in (its offsets are int).
    static const int64_t MaxBytes = 0x7FFFFFFF;

    // Checks the named file: "" when it can be played, else the message
    // that says why not (naming the file).  An unreadable file gives
    // "cannot be read".
    std::string Open(const std::string& path);
    // The same for size bytes read through read (name for messages).
    std::string Check(const ReadAt& read, int64_t size, const std::string& name);

    Kind GetKind() const { return kind; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // Bytes of the file the view shows, and the bytes it appends.
    int64_t GetEnd() const { return end; }
    const std::string& GetTail() const { return tail; }
    // Copies the view's bytes at offset (up to n) into out; answers how many.
    size_t ReadView(int64_t offset, uint8_t* out, size_t n) const;
    // A reader over the view of the opened file, for SMPEG_new_rwops; it
    // closes its file and frees itself when closed.  Null when the file
    // cannot be opened again.
    SDL_RWops* NewReader() const;

private:
    std::string CheckVideoStream(const ReadAt& read, int64_t size, const std::string& name);
    std::string CheckSystemStream(const ReadAt& read, int64_t size, const std::string& name);
    // Checks the first bytes of a video stream: a sequence header and then
    // a picture.  "" or the message.
    std::string CheckVideoStart(const std::vector<uint8_t>& video, const std::string& name);
    // Where a video elementary stream of size bytes can end cleanly.
    void FindCleanEnd(const ReadAt& read, int64_t size);

    std::string path;
    Kind kind = NONE;
    int width = 0;
    int height = 0;
    int64_t end = 0;
    std::string tail;
    std::vector<std::pair<int64_t, int64_t>> padded;
    ReadAt source;
};

#endif
