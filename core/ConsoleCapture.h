// ConsoleCapture: keeps what the program writes on its standard output and
// error streams while one piece of work runs (a reader's complaints about a
// file), so that the window can show it too.  Everything caught is passed on
// to the stream it was written to when the capture ends, so the terminal
// reads as it always has.  Captures nest: an inner one hands what it caught
// to the outer one.  The one POSIX unit for the program's file descriptors.
#ifndef KV_CORE_CONSOLECAPTURE_H
#define KV_CORE_CONSOLECAPTURE_H

#include <string>

class ConsoleCapture {
public:
    // Starts catching both streams; where a stream cannot be redirected it
    // is left alone and nothing of it is caught.
    ConsoleCapture();
    // Ends the capture if End has not.
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    struct Caught {
        std::string errors;  // what went to the error stream
        std::string output;  // what went to standard output
    };
    // Ends the capture: passes on what was caught and answers it.  Later
    // calls answer nothing.
    Caught End();

private:
    struct Stream {
        int fd = -1;     // the stream's own descriptor, 1 or 2
        int saved = -1;  // a copy of what it pointed to before
        int file = -1;   // the temporary file that catches it
    };
    static void Begin(Stream& s, int fd);
    static std::string Finish(Stream& s);

    Stream out, err;
    bool active = false;
};

#endif
