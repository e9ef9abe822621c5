// MovieDecoder: the viewer's end of a movie's decoder process (kv-movie).
// The process reads the movie's headers, decodes its frames with SMPEG
// into the shared frame buffer (MovieFrames) and plays its sound, for as
// long as the movie is loaded; the viewer tells it what to do over a
// control socket (MovieProtocol) and uploads the frames it finds in the
// buffer.  A crash or a hang of the decoder ends that process only: the
// viewer learns how it ended and goes on.
//
// Everything the process says or writes is outside input: its lines are
// parsed strictly, its frame buffer's size is the viewer's and sealed, and
// a process that says what no decoder says, or does not answer in time, is
// ended.  Tk thread only.
#ifndef KV_HELPERS_MOVIEDECODER_H
#define KV_HELPERS_MOVIEDECODER_H

#include <sys/types.h>

#include <memory>
#include <string>

#include "helpers/HelperProcess.h"
#include "helpers/MovieFrames.h"
#include "helpers/MovieProtocol.h"

class MovieDecoder {
public:
    MovieDecoder();
    // Ends the process (Close).
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Whether the viewer shows frames of width x height.
    using SizeShown = bool (*)(int width, int height);
    // Starts the decoder on the movie at path: it checks the movie and says
    // the size of its frames, which shown says whether the viewer shows;
    // the frame buffer is made for them.  "" once the decoder is ready and
    // has decoded a first picture (the size is then Frames()'); else what
    // went wrong, in words that follow the file's name (" is cut short
    // ...", " holds no pictures of a size this texture shows", ": no
    // picture of this movie could be decoded", ": the movie decoder stopped
    // on this file (SIGSEGV)").
    std::string Open(const std::string& path, SizeShown shown);
    // True while the process is there and answering.
    bool Running() const { return running; }
    // The movie's sound: 0 it has none, 1 it is heard, 2 no audio device.
    int GetAudio() const { return audio; }

    // Sends one of the protocol's words and waits for the decoder's "ok".
    // False when the decoder is not running or ended instead.
    bool Tell(const std::string& word);
    // Looks, without waiting, whether the process has ended; true when it
    // has (then Running is false and EndWords says how).  Passes on what the
    // decoder wrote on its error stream.
    bool CheckEnded();
    // How the process ended, for a message after the file's name: "the
    // movie decoder stopped on this file (SIGSEGV)", "the movie decoder did
    // not answer in 5 s", ...
    const std::string& EndWords() const { return endWords; }

    MovieFrames& Frames() { return frames; }
    // The process's id (0 when none), for tests that end it from outside.
    pid_t GetPid() const;

    // Says quit, waits a moment, and ends the process whatever it does.
    void Close();

private:
    // Sizes, seals, maps and heads the frame buffer the decoder was given;
    // "" or what failed.
    std::string MakeFrames(int width, int height);
    // Reads the decoder's next line and parses it; BAD after EndWords is set
    // when none came.
    MovieReply NextReply(bool& came);
    // Waits until a whole line came, at most milliseconds; false when the
    // process ended or the time passed (then it is ended and EndWords set).
    bool ReadLine(std::string& line, int milliseconds);
    // Takes what the process wrote; true when it has ended.
    bool Collect(int milliseconds);
    // Ends the process (killing it when it does not end on its own) and
    // keeps the words for how it ended: words when given, else its ending.
    void Finish(const std::string& words);

    std::unique_ptr<HelperProcess> process;
    SharedMemory memory;
    MappedBytes mapped;
    MovieFrames frames;
    MovieLineReader replies;
    bool running = false;
    int audio = 0;
    size_t diagnosticsShown = 0;
    std::string endWords;
};

#endif
