// MovieProtocol: the words the viewer and a movie's decoder process say to
// each other over their control socket, one line each.
//
// The viewer's first words are the request "kv-movie 1 open LENGTH" (the
// protocol's name and version, then the word), a line feed and the movie's
// path in LENGTH bytes (any bytes but a zero).  Then it says "play", "pause" (stop where the movie is), "stop" (stop
// and rewind), "loop 0|1", "sound 0|1" (whether this movie is heard) and
// "quit"; the decoder answers each with "ok" once it has done it and set
// its state in the frame buffer.  Once it has the request, the decoder
// checks the movie (MpegSource) and says
//   "size WIDTH HEIGHT"         the size of its frames, which the viewer
//                               makes the frame buffer for, or refuses; it
//                               then says "frames" when the buffer is ready
// or the refusal below; after "frames", before any other word of the
// viewer, it says either
//   "ready WIDTH HEIGHT AUDIO"  (AUDIO: 0 the movie has no sound, 1 it has
//                                and the device is open, 2 it has and no
//                                audio device could be opened), or
//   "refused REASON [TEXT]"     (REASON: "nopicture", "size", "decoder"
//                                with the decoder's own words, "check"
//                                with the file check's message, which
//                                follows the file's name).
// Lines from the decoder are outside input: MovieLineReader cuts them at
// a bound and ParseMovieReply takes only what it knows.
#ifndef KV_HELPERS_MOVIEPROTOCOL_H
#define KV_HELPERS_MOVIEPROTOCOL_H

#include <cstddef>
#include <string>

// Every word of the protocol, for both sides.
namespace MovieWords {
constexpr char Version[] = "kv-movie 1";  // the request's first words
constexpr char Open[] = "open";
// The viewer's.
constexpr char Frames[] = "frames";
constexpr char Play[] = "play";
constexpr char Pause[] = "pause";
constexpr char Stop[] = "stop";
constexpr char LoopOn[] = "loop 1";
constexpr char LoopOff[] = "loop 0";
constexpr char SoundOn[] = "sound 1";
constexpr char SoundOff[] = "sound 0";
constexpr char Quit[] = "quit";
// The decoder's.
constexpr char Ok[] = "ok";
constexpr char Size[] = "size";
constexpr char Ready[] = "ready";
constexpr char Refused[] = "refused";
// The reasons of "refused".
constexpr char NoPicture[] = "nopicture";
constexpr char BadSize[] = "size";
constexpr char DecoderFailed[] = "decoder";
constexpr char CheckFailed[] = "check";
}  // namespace MovieWords

struct MovieReply {
    enum Kind { BAD, SIZE, READY, REFUSED, OK };
    Kind kind = BAD;
    int width = 0;
    int height = 0;
    int audio = 0;
    std::string reason;
    // The decoder's text, printable ASCII only.
    std::string text;
};

// The longest line either side says (a longer one is bad).
const size_t MovieLineLimit = 512;

// The longest path a request carries.
const size_t MoviePathLimit = 4096;

// Parses one line (without its line feed).
MovieReply ParseMovieReply(const std::string& line);

// The request that names the movie.
std::string MovieRequest(const std::string& path);
// The length a request's first line gives ("kv-movie 1 open LENGTH"),
// 1..the limit; 0 when the line is not a request of this version.
size_t ParseMovieRequestLine(const std::string& line);

// Cuts lines out of the bytes read from the other side.
class MovieLineReader {
public:
    // Adds n bytes read from the socket.
    void Add(const char* bytes, size_t n);
    // True and the next line (line feed removed) when one is complete.  A
    // line longer than the limit comes out as it stands, cut at the limit,
    // and parses as bad.
    bool Next(std::string& line);
    // True and up to n bytes of what is waiting (not cut into lines) when
    // any wait; for the request's path.
    bool TakeBytes(size_t n, std::string& bytes);

private:
    std::string pending;
};

// The decoder's text as the viewer shows it: printable ASCII, at most
// 200 characters.
std::string PrintableMovieText(const std::string& text);

#endif
