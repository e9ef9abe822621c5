// Recorder: writes what the user does into a session file while recording
// (widget commands, pose changes of named pose states as "kv posable set"
// lines, any text the script passes) and plays such a file back at the
// recorded pace.  A session file is Tcl command lines interleaved with time
// lines ("#:" seconds [text]) and bookmark lines ("#:" seconds !{1.2} [text]).
#ifndef KV_CORE_RECORDER_H
#define KV_CORE_RECORDER_H

#include <cstdio>
#include <functional>
#include <string>
#include <tcl.h>

#include "core/Stopwatch.h"
#include "core/UpwardHooks.h"

class Interactor;
class TclHost;

class Recorder {
public:
    // recordingState values: bit 1 recording, bit 2 playing, bit 4 paused.
    enum : int { Idle = 0, Recording = 1, Playing = 2, RecordingPaused = 5, PlayingPaused = 6 };

    // The one recorder.
    static Recorder& Instance();

    Recorder();
    ~Recorder();

    int GetState() const { return recordingState; }
    // Stops first unless idle; keeps a copy of name as the session file.
    void SetFile(const char* name);
    // Begins (idle) or resumes (paused) recording; 0 or 1.
    int Record(const char* name = nullptr);
    // Pauses a recording; 1 in any other state.
    int Pause();
    // Ends recording or playback; 1 when already idle.
    int Stop();
    // Opens name (when idle and given; else the file named last by SetFile,
    // also when a stop has ended its recording or playback since) and plays
    // it; 0 or 1.  Idle with no file ever named: NoSessionFileMessage, 1.
    int Play(const char* name = nullptr);
    static const char* const NoSessionFileMessage;
    // Plays the open file (the whole playback runs inside this call), or
    // resumes a paused playback.  tool: the playback tool driving us, or null.
    int PlayState(Interactor* tool = nullptr);
    // Sets the file and opens it for reading; on failure the result is
    // "Error opening <name>." and the answer 1.
    int OpenForPlayback(const char* name);
    // The session clock's elapsed seconds (-1 before it ever ran).
    double Time();

    // Writers: only in state 1 (answer 0); otherwise nothing written, 1.
    int RecordCommand(const char* text);
    // Joins the words as a Tcl list (the widget path first).
    int RecordArgv(int argc, Tcl_Obj* const argv[]);
    int RecordArgv(int argc, const char* const argv[]);
    int RecordTimestamp(const char* text = nullptr);
    // Joins words as a Tcl list that stays on one line: a word holding a
    // line break is written with backslash escapes instead of braces, so a
    // session line always plays back as the one command it was.
    static std::string JoinAsLine(int argc, const char* const argv[]);
    int RecordBookmark(const char* text, int level);

    // Links recordingState and recorderResolution as Tcl integers and makes
    // interp the one the recorder evaluates its script calls in.  Scripts
    // may write recordingState only to pause (6) or resume (2) a playback:
    // any other write is refused and the recorder's own state stays.
    void LinkVariables(Tcl_Interp* interp);
    // The interpreter for beginRecord, endRecord, beginPlayback, endPlayback,
    // idle passes and updates (set by LinkVariables).
    void SetInterp(Tcl_Interp* interp) { this->interp = interp; }
    Tcl_Interp* GetInterp() const { return interp; }
    int Resolution() const { return recorderResolution; }
    const std::string& FileName() const { return fileName; }

    // Builds the playback tool that PlayState adds to the WindowEventMediator
    // when playback starts from the script (the tool palette installs it);
    // without one, playback runs without a tool.
    void SetPlaybackToolFactory(PlaybackToolFactory factory) {
        playbackToolFactory = std::move(factory);
    }

    // The recording filter of the widget dispatch: while recording (state 1)
    // writes the whole widget command as one line, except the words that
    // begin with "record", "idle", "plot" or "get" and mouse commands of
    // button 2.  The widget dispatch calls it before every sub-command.
    static void FilterWidgetCommand(int objc, Tcl_Obj* const objv[]);

    // Back to the start-up state, so that each unit test begins with an idle
    // recorder: closes the file without Stop's script calls or closing line
    // (the interpreter of the last test is gone) and forgets the file name,
    // interpreter, resolution, bookmarks and playback tool factory (tests
    // only).
    void ResetForTests();

    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

private:
    static FILE* OpenSessionFile(const std::string& name);
    // The write trace on recordingState: null, or why the write is refused.
    static char* GuardState(ClientData data, Tcl_Interp* interp, const char* name1, const char* name2, int flags);
    void WriteLine(const std::string& line);
    void WriteTimeLine(const std::string& suffix);
    // Evaluates a script; an error goes to bgerror.  Answers 0 or 1.
    int Eval(const char* script);
    int PlaybackLoop();
    // Ends the wait of a paused playback after a change of the state from C.
    void WakePausedPlayback();

    Stopwatch sessionClock;  // time written into the file; paces playback
    Stopwatch pauseClock;    // length of the current pause
    int recordingState = Idle;
    std::string fileName;
    // The file named last, which no stop forgets: a bare play plays it.  A
    // bare record does not take it, as it would write over that session.
    std::string lastNamed;
    FILE* stream = nullptr;
    bool reading = false;
    bool waitingInPause = false;  // the playback loop is in its vwait
    int recorderResolution = 25;
    int bookmarkNumbers[10] = {0};
    int bookmarkDepth = 0;
    Tcl_Interp* interp = nullptr;
    PlaybackToolFactory playbackToolFactory;
};

// The widget sub-commands of the recorder; objv[0] is the widget path,
// objv[1] the word.  window may be null.
int RecorderWidgetCommand(TclHost* window, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int RecordCommandWidgetCommand(TclHost* window, Tcl_Interp* interp, int objc,
                               Tcl_Obj* const objv[]);
int RecordTimestampWidgetCommand(TclHost* window, Tcl_Interp* interp, int objc,
                                 Tcl_Obj* const objv[]);
int RecordBookmarkWidgetCommand(TclHost* window, Tcl_Interp* interp, int objc,
                                Tcl_Obj* const objv[]);

#endif
