// Catching the standard streams in temporary files for the length of a task.
#include "core/ConsoleCapture.h"

#include <cstdio>
#include <unistd.h>

#include <tcl.h>

#include "core/TclHost.h"

namespace {
// Tcl keeps its own buffers for the two streams: what was written before the
// capture must not be caught, and what was written during it must be.
// Tcl's channels exist only once Tcl runs (the program's interpreter).
void FlushAll() {
    if (TclHost::Interp) {
        if (Tcl_Channel c = Tcl_GetStdChannel(TCL_STDOUT)) Tcl_Flush(c);
        if (Tcl_Channel c = Tcl_GetStdChannel(TCL_STDERR)) Tcl_Flush(c);
    }
    std::fflush(stdout);
    std::fflush(stderr);
}
}  // namespace

ConsoleCapture::ConsoleCapture() {
    FlushAll();
    Begin(out, STDOUT_FILENO);
    Begin(err, STDERR_FILENO);
    active = true;
}

ConsoleCapture::~ConsoleCapture() { End(); }

// Points fd at a fresh unlinked temporary file, keeping a copy of the old.
void ConsoleCapture::Begin(Stream& s, int fd) {
    s.fd = fd;
    FILE* temp = std::tmpfile();
    if (!temp) return;
    s.file = dup(fileno(temp));
    std::fclose(temp);
    s.saved = s.file >= 0 ? dup(fd) : -1;
    if (s.saved < 0 || dup2(s.file, fd) < 0) {
        if (s.saved >= 0) close(s.saved);
        if (s.file >= 0) close(s.file);
        s.saved = s.file = -1;
    }
}

// Puts fd back, writes what the file caught to it and answers that text.
std::string ConsoleCapture::Finish(Stream& s) {
    if (s.file < 0) return "";
    dup2(s.saved, s.fd);
    close(s.saved);
    std::string text;
    char buffer[4096];
    if (lseek(s.file, 0, SEEK_SET) == 0) {
        ssize_t n;
        while ((n = read(s.file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    }
    close(s.file);
    s.saved = s.file = -1;
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(s.fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return text;
}

ConsoleCapture::Caught ConsoleCapture::End() {
    if (!active) return {};
    active = false;
    FlushAll();
    Caught caught;
    caught.errors = Finish(err);
    caught.output = Finish(out);
    return caught;
}
