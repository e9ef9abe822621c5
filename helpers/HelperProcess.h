// HelperProcess: runs one of the project's own small executables (a decoder,
// a movie player) as a separate process, so that a library that crashes,
// loops or eats memory on a hostile file takes only that process down.
//
// The child is started with posix_spawn (never a fork of the viewer, whose
// display connection, GL context, ORB threads and interpreter must not be
// copied), in a process group of its own, with default signal handling, no
// core dumps and only the descriptors given to it: its standard input is a
// request socket, its standard output a reply pipe, its error stream a pipe
// of diagnostics, and further descriptors (shared memory, for example) are
// inherited at the numbers chosen.  Its limits (address space, processor
// time, file size, wall time, output) are in force before the first byte of
// a request is sent, so a child must read its work from standard input
// before it touches any outside file.
//
// Its limits are HelperLimits, its exit codes HelperExit's, how it ended a
// HelperEnding (in the user's words), its descriptors and environment
// HelperWiring's; results too large for a pipe travel in SharedMemory.
#ifndef KV_HELPERS_HELPERPROCESS_H
#define KV_HELPERS_HELPERPROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "helpers/HelperEnding.h"
#include "helpers/HelperExit.h"
#include "helpers/HelperLimits.h"
#include "helpers/HelperWiring.h"
#include "helpers/SharedMemory.h"

// One child process.
class HelperProcess {
public:
    HelperProcess() = default;
    // Kills the child (its whole process group) when it still runs.
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The project executable called name beside the running program (for
    // example build/kv-decode beside build/korvel3d), or in the directory
    // KV_HELPER_DIR names; empty when there is none.
    static std::string FindExecutable(const std::string& name);

    // Gives the child descriptor fd as number childFd (3 or above); call
    // before Start.  The descriptor stays the caller's.
    void Inherit(int fd, int childFd);

    // Starts executable with arguments (argv[0] is made from the path) under
    // limits, in environment (NAME=value words; null for this process's own
    // now).  False, with the ending set to NotStarted, when it cannot.
    bool Start(const std::string& executable, const std::vector<std::string>& arguments,
               const HelperLimits& limits, const std::vector<std::string>* environment = nullptr);
    // This process's environment as NAME=value words: for a child started
    // on another thread, which must not read it while a script may change
    // it.
    static std::vector<std::string> CurrentEnvironment();
    bool Running() const { return pid > 0 && !ended; }
    // Starts the wall-time clock again from now: for a child started ahead
    // of its work (one that waits, ready, for its request), the time limit
    // counts from the request.
    void RestartClock();
    pid_t Pid() const { return pid; }

    // Sends bytes on the child's standard input; false when it has gone.
    bool Send(const void* bytes, size_t size);
    bool Send(const std::string& bytes) { return Send(bytes.data(), bytes.size()); }
    // Ends the child's standard input (it reads the end of its request).
    void CloseInput();

    // Waits for the child to end, reading its reply and diagnostics, and
    // kills it at the wall-time deadline or when it writes more than the
    // output bound.  Answers how it ended (also kept in Ending()).
    const HelperEnding& Finish();
    // Waits as Finish does, but only until the child has closed its
    // standard output and error stream: true then, with all it wrote, while
    // it may still be ending (a process's end can take milliseconds; Poll,
    // Finish or the destructor reaps it).  False when it ended or was
    // killed first: Finish then says how.
    bool AwaitOutput();
    // Without waiting: reads what output there is and answers true when the
    // child has ended (its ending is then set); for children that run on,
    // such as a movie player.  The wall-time deadline applies here too.
    bool Poll();
    // Poll for a child that runs on, waiting up to milliseconds for output
    // (or the child's end) when none is there yet.
    bool PollFor(int milliseconds);
    // Hands over what the child wrote so far on standard output or on its
    // error stream, and forgets it: for a child that runs on, the output
    // bound then counts only what waits to be taken.
    std::string TakeReply();
    std::string TakeDiagnostics();
    // Called between the slices of Finish's and AwaitOutput's wait, at most
    // BetweenMilliseconds apart, with this process (what it wrote so far):
    // false gives the wait up, the child is killed and reaped and its
    // ending is GivenUp.  Null (the default): the waits are plain.
    using Between = std::function<bool(const HelperProcess&)>;
    void WaitBetween(Between step) { between = std::move(step); }
    static constexpr int BetweenMilliseconds = 20;
    // Kills the child's process group and reaps it; its ending is set
    // (TimedOut when it had to be killed for lateness, Signalled otherwise).
    void Kill();
    // Kills and reaps the child because the user gave its work up (from
    // outside a wait here): its ending is GivenUp.
    void GiveUp();

    // What the child wrote on standard output and on its error stream, at
    // most the output bound together.
    const std::string& Reply() const { return reply; }
    const std::string& Diagnostics() const { return diagnostics; }
    const HelperEnding& Ending() const { return ending; }
    const HelperLimits& Limits() const { return limits; }

private:
    // Reads what is waiting on the output pipes, at most timeoutMs; false
    // when the output bound was passed.
    bool ReadOutput(int timeoutMs);
    // Reads the output until the child ends, or with outputOnly until it
    // has closed both pipes; kills it at the deadline or the output bound.
    void Wait(bool outputOnly);
    // Reaps the child without blocking (or blocking); true when it ended.
    bool Reap(bool block);
    void SetEnding(int status);
    void CloseAll();
    double SecondsLeft() const;

    pid_t pid = -1;
    bool ended = false;
    bool killedForTime = false, killedForOutput = false, givenUp = false;
    Between between;
    int requestFd = -1, replyFd = -1, diagnosticsFd = -1;
    int pidFd = -1;  // readable when the child has ended
    bool SanitizerMemoryLimitReached() const;
    double startedAt = 0.0;
    std::vector<std::pair<int, int>> inherited;  // (parent fd, child fd)
    HelperLimits limits;
    HelperEnding ending;
    std::string reply, diagnostics;
};

#endif
