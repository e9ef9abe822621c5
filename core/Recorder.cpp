// The session recorder: recording widget commands, pose changes and script
// text into a session file, and playing such a file back at its pace.
#include "core/Recorder.h"
#include "core/FileCheck.h"
#include "core/NumberReaders.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InputMediator.h"
#include "core/Interactor.h"
#include "core/SafeSave.h"
#include "core/StatusLine.h"

namespace {
// Lines longer than this end the playback instead of being read whole.
const size_t MaxSessionLine = 1 << 20;

void Bells(int n) {
    for (int i = 0; i < n; ++i) std::fputc('\a', stderr);
    std::fflush(stderr);
}

// The text of a time or bookmark line: a line break would end the pacing
// mark early and turn the rest of the text into a command line.
std::string MarkText(const char* text) {
    std::string t(text);
    for (char& c : t)
        if (c == '\n' || c == '\r') c = ' ';
    return t;
}

bool StartsWith(const char* s, const char* prefix) {
    return !std::strncmp(s, prefix, std::strlen(prefix));
}
}  // namespace

// ---- the recorder ----

const char* const Recorder::NoSessionFileMessage =
    "No session file to play: name one with \"recorder file <name>\" or \"recorder play <name>\".";

Recorder& Recorder::Instance() {
    static Recorder recorder;
    return recorder;
}

Recorder::Recorder() = default;

Recorder::~Recorder() {
    if (stream) std::fclose(stream);
}

void Recorder::ResetForTests() {
    if (stream) std::fclose(stream);
    stream = nullptr;
    sessionClock.Reset();
    pauseClock.Reset();
    recordingState = Idle;
    fileName.clear();
    lastNamed.clear();
    reading = false;
    waitingInPause = false;
    recorderResolution = 25;
    for (int& number : bookmarkNumbers) number = 0;
    bookmarkDepth = 0;
    interp = nullptr;
    playbackToolFactory = nullptr;
}

void Recorder::LinkVariables(Tcl_Interp* tclInterp) {
    interp = tclInterp;
    if (!interp) return;
    static const char* names[2] = {"recordingState", "recorderResolution"};
    int* addresses[2] = {&recordingState, &recorderResolution};
    for (int i = 0; i < 2; ++i) {
        if (Tcl_LinkVar(interp, names[i], reinterpret_cast<char*>(addresses[i]), TCL_LINK_INT) !=
            TCL_OK) {
            std::fprintf(stdout, "%s\n", Tcl_GetStringResult(interp));
            continue;
        }
        // After the link: Tcl runs the newest trace first, so the guard
        // sees the write before the link copies it into the state.
        if (addresses[i] == &recordingState)
            Tcl_TraceVar(interp, names[i], TCL_TRACE_WRITES | TCL_GLOBAL_ONLY, &Recorder::GuardState, this);
        Tcl_Obj* words[3] = {Tcl_NewStringObj("lappend", -1),
                             Tcl_NewStringObj("globalVariables", -1),
                             Tcl_NewStringObj(names[i], -1)};
        Tcl_Obj* cmd = Tcl_NewListObj(3, words);
        Tcl_IncrRefCount(cmd);
        Tcl_EvalObjEx(interp, cmd, TCL_EVAL_GLOBAL);
        Tcl_DecrRefCount(cmd);
    }
    Tcl_ResetResult(interp);
}

char* Recorder::GuardState(ClientData data, Tcl_Interp* interp, const char* name1, const char* name2, int) {
    Recorder* recorder = static_cast<Recorder*>(data);
    const int state = recorder->recordingState;
    Tcl_Obj* value = Tcl_GetVar2Ex(interp, name1, name2, TCL_GLOBAL_ONLY);
    int wanted = -1;
    if (value && Tcl_GetIntFromObj(nullptr, value, &wanted) == TCL_OK &&
        (wanted == state || (state == Playing && wanted == PlayingPaused) ||
         (state == PlayingPaused && wanted == Playing)))
        return nullptr;
    // Put the recorder's state back: the link's own trace is not run after
    // a refusal.
    Tcl_SetVar2Ex(interp, name1, name2, Tcl_NewIntObj(state), TCL_GLOBAL_ONLY);
    static char refusal[] =
        "recordingState is the recorder's: a script may only pause (6) or resume (2) a playback; "
        "\"recorder record|play|pause|stop\" change it";
    return refusal;
}

int Recorder::Eval(const char* script) {
    if (!interp) return 1;
    if (Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL) == TCL_OK) return 0;
    // Report through the script's background-error procedure, as every
    // other failed script call of the program is reported.
    Tcl_Obj* words[2] = {Tcl_NewStringObj("bgerror", -1), Tcl_DuplicateObj(Tcl_GetObjResult(interp))};
    Tcl_Obj* cmd = Tcl_NewListObj(2, words);
    Tcl_IncrRefCount(cmd);
    Tcl_EvalObjEx(interp, cmd, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(cmd);
    return 1;
}

void Recorder::WriteLine(const std::string& line) {
    if (!stream || reading) return;
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void Recorder::WriteTimeLine(const std::string& suffix) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "#:%g", sessionClock.Elapsed());
    WriteLine(buf + suffix);
}

// The session file is written as it is recorded, so it cannot wait for a
// rename; but like every save it refuses a name that is a device, a folder
// or a FIFO (which would hang the viewer until someone reads it), and
// writes through a symbolic link.  Null, with the reason told, when refused.
FILE* Recorder::OpenSessionFile(const std::string& name) {
    std::string target, reason;
    FILE* f = SafeSave::ResolveTarget(name, target, reason) ? std::fopen(target.c_str(), "w") : nullptr;
    if (!f) {
        if (reason.empty()) reason = std::strerror(errno);
        const std::string line = "Cannot record the session to " + name + ": " + reason;
        std::fprintf(stderr, "%s\n", line.c_str());
        StatusLine::Show(line);
    }
    return f;
}

void Recorder::SetFile(const char* name) {
    if (recordingState != Idle) Stop();
    fileName = name ? name : "";
    if (!fileName.empty()) lastNamed = fileName;
}

int Recorder::Record(const char* name) {
    switch (recordingState) {
    case Idle: {
        if (name) SetFile(name);
        stream = fileName.empty() ? nullptr : OpenSessionFile(fileName);
        if (!stream) {
            Stop();
            return 1;
        }
        reading = false;
        recordingState = Recording;
        Bells(1);
        sessionClock.Start();
        WriteTimeLine(" [SESSION BEGUN]");
        Eval("beginRecord");
        return 0;
    }
    case Recording:
        return 0;
    case RecordingPaused: {
        recordingState = Recording;
        char buf[64];
        std::snprintf(buf, sizeof buf, " [SESSION PAUSED:%4.6f]", pauseClock.Stop());
        WriteTimeLine(buf);
        sessionClock.Resume();
        return 0;
    }
    default:
        Stop();
        return 1;
    }
}

int Recorder::Pause() {
    if (recordingState != Recording) return 1;
    sessionClock.Stop();
    pauseClock.Start();
    recordingState = RecordingPaused;
    return 0;
}

int Recorder::Stop() {
    if (recordingState == Idle && !stream) return 1;
    if (recordingState == Recording || recordingState == RecordingPaused) {
        const bool wasRecording = recordingState == Recording;
        Eval("endRecord");
        if (wasRecording) WriteTimeLine(" [SESSION ENDED]");
    }
    pauseClock.Stop();
    if (stream) {
        std::fflush(stream);
        std::fclose(stream);
        stream = nullptr;
    }
    reading = false;
    fileName.clear();
    recordingState = Idle;
    WakePausedPlayback();
    Bells(3);
    return 0;
}

// A paused playback waits in "vwait recordingState", which only a write of
// the Tcl variable ends; a stop or a resume from C would leave it waiting
// (and the play command unfinished) until the script happened to write it.
void Recorder::WakePausedPlayback() {
    if (!waitingInPause || !interp) return;
    Tcl_UpdateLinkedVar(interp, "recordingState");
}

int Recorder::OpenForPlayback(const char* name) {
    SetFile(name);
    if (stream) std::fclose(stream);  // opened before and never played
    stream = fileName.empty() ? nullptr : FileCheck::OpenRegular(fileName);
    if (!stream) {
        Stop();
        if (interp) {
            Tcl_ResetResult(interp);
            Tcl_AppendResult(interp, "Error opening ", name ? name : "", ".", nullptr);
        }
        return 1;
    }
    reading = true;
    return 0;
}

int Recorder::Play(const char* name) {
    if (recordingState == Idle && name && OpenForPlayback(name)) return 1;
    // Without a name, the file named before ("recorder file", or the file
    // of a recording just stopped) is played: starting a playback of
    // nothing would report a success that ran nothing.  (The copy: opening
    // replaces the kept name.)
    if (recordingState == Idle && !name && !stream) {
        const std::string named = fileName.empty() ? lastNamed : fileName;
        if (named.empty()) {
            if (interp) Tcl_SetObjResult(interp, Tcl_NewStringObj(NoSessionFileMessage, -1));
            return 1;
        }
        if (OpenForPlayback(named.c_str())) return 1;
    }
    return PlayState(nullptr);
}

int Recorder::PlayState(Interactor* tool) {
    switch (recordingState) {
    case Idle:
    case Recording:
    case RecordingPaused: {
        if (recordingState != Idle) Stop();
        recordingState = Playing;
        Interactor* ownTool = nullptr;
        if (!tool && playbackToolFactory) {
            ownTool = playbackToolFactory(*this);
            if (ownTool) WindowEventMediator().Add(ownTool, -1);
        }
        sessionClock.Resume();
        int answer = PlaybackLoop();
        delete ownTool;
        return answer;
    }
    case Playing:
        return 0;
    case PlayingPaused:
        recordingState = Playing;
        sessionClock.Resume();
        WakePausedPlayback();
        return 0;
    default:
        return 1;
    }
}

int Recorder::PlaybackLoop() {
    Eval("beginPlayback");
    Bells(1);
    std::string line;
    while (stream && reading && !std::ferror(stream) && !std::feof(stream) &&
           (recordingState & Playing)) {
        if (recordingState & 4) {
            // Tk keeps running until the script writes recordingState.  A
            // wait that fails (the interpreter refuses it) ends the playback
            // rather than spinning here.
            waitingInPause = true;
            const int failed = Eval("vwait recordingState");
            waitingInPause = false;
            if (failed) break;
            continue;
        }
        line.clear();
        int c;
        bool tooLong = false;
        while ((c = std::fgetc(stream)) != EOF && c != '\n') {
            if (line.size() >= MaxSessionLine) {
                tooLong = true;
                break;
            }
            line.push_back(char(c));
        }
        if (tooLong) {
            std::fprintf(stderr, "Session file %s: line longer than %zu characters; playback ends.\n",
                         fileName.c_str(), MaxSessionLine);
            break;
        }
        if (c == EOF && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] != '#') {
            if (!line.empty()) Eval(line.c_str());
            continue;
        }
        // A pacing mark: idle passes and updates until the resolution has
        // passed since the last mark.
        do {
            Eval(".glwindow idleCallBack");
            Eval("update");
        } while (sessionClock.GetState() == Stopwatch::Running && int(sessionClock.Lap(false) * 1000) < recorderResolution &&
                 (recordingState & Playing));
        sessionClock.Lap(true);
    }
    Stop();
    Eval("endPlayback");
    return 0;
}

double Recorder::Time() { return sessionClock.Elapsed(); }

int Recorder::RecordCommand(const char* text) {
    if (recordingState != Recording) return 1;
    const char* command = text ? text : "";
    // Playback reads one command per line: a text with line breaks (a
    // procedure body, several commands) would come back in pieces, so it is
    // written as the one-line command "eval <text as one escaped word>",
    // which runs the same script.
    if (std::strpbrk(command, "\n\r")) {
        const char* words[2] = {"eval", command};
        WriteLine(JoinAsLine(2, words));
    } else {
        WriteLine(command);
    }
    return 0;
}

std::string Recorder::JoinAsLine(int argc, const char* const argv[]) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i] ? argv[i] : "";
        int flags = 0;
        const int length = Tcl_ScanElement(word, &flags);
        if (std::strpbrk(word, "\n\r")) flags |= TCL_DONT_USE_BRACES;
        // The first word must not read as a comment.
        if (i > 0) flags |= TCL_DONT_QUOTE_HASH;
        // Backslash quoting at most doubles every character.
        const size_t room = std::max(size_t(length), 2 * std::strlen(word) + 2) + 1;
        std::vector<char> element(room);
        const int written = Tcl_ConvertElement(word, element.data(), flags);
        if (i > 0) line += ' ';
        line.append(element.data(), size_t(written));
    }
    return line;
}

int Recorder::RecordArgv(int argc, Tcl_Obj* const argv[]) {
    if (recordingState != Recording) return 1;
    std::vector<const char*> words;
    for (int i = 0; i < argc; ++i) words.push_back(Tcl_GetString(argv[i]));
    WriteLine(JoinAsLine(argc, words.data()));
    return 0;
}

int Recorder::RecordArgv(int argc, const char* const argv[]) {
    if (recordingState != Recording) return 1;
    WriteLine(JoinAsLine(argc, argv));
    return 0;
}

int Recorder::RecordTimestamp(const char* text) {
    if (recordingState != Recording) return 1;
    WriteTimeLine(text ? " [" + MarkText(text) + "]" : std::string());
    return 0;
}

int Recorder::RecordBookmark(const char* text, int level) {
    if (recordingState != Recording) return 1;
    if (level > 9) level = 9;
    if (level < 0) level = 0;
    if (level < bookmarkDepth)
        for (int i = level + 1; i < 10; ++i) bookmarkNumbers[i] = 0;
    bookmarkDepth = level;
    bookmarkNumbers[level] += 1;
    std::string suffix = " !{";
    for (int i = 0; i <= bookmarkDepth; ++i) {
        if (i) suffix += '.';
        suffix += std::to_string(bookmarkNumbers[i]);
    }
    suffix += '}';
    if (text && *text) suffix += " [" + MarkText(text) + "]";
    WriteTimeLine(suffix);
    return 0;
}

void Recorder::FilterWidgetCommand(int objc, Tcl_Obj* const objv[]) {
    Recorder& recorder = Instance();
    if (recorder.GetState() != Recording || objc < 2) return;
    const char* word = Tcl_GetString(objv[1]);
    if (StartsWith(word, "record") || StartsWith(word, "idle") || StartsWith(word, "plot") ||
        StartsWith(word, "get"))
        return;
    if (!std::strcmp(word, "mouse") && objc > 5 && Tcl_GetString(objv[5])[0] == '2') return;
    recorder.RecordArgv(objc, objv);
}

// ---- the widget sub-commands ----

namespace {
Recorder& RecorderFor(Tcl_Interp* interp) {
    Recorder& recorder = Recorder::Instance();
    if (!recorder.GetInterp()) recorder.SetInterp(interp);
    return recorder;
}

int Answer(int recorderAnswer) { return recorderAnswer ? TCL_ERROR : TCL_OK; }
}  // namespace

int RecorderWidgetCommand(TclHost*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    Recorder& recorder = RecorderFor(interp);
    Tcl_ResetResult(interp);
    if (objc < 3) return TCL_ERROR;
    const char* op = Tcl_GetString(objv[2]);
    const char* name = objc > 3 ? Tcl_GetString(objv[3]) : nullptr;
    if (!std::strcmp(op, "file")) {
        if (!name) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("usage: %s recorder file <name>",
                                                   Tcl_GetString(objv[0])));
            return TCL_ERROR;
        }
        recorder.SetFile(name);
        return TCL_OK;
    }
    if (!std::strcmp(op, "record")) return Answer(recorder.Record(name));
    if (!std::strcmp(op, "play")) {
        int answer = recorder.Play(name);
        if (!answer) WindowEventMediator().PostEvent(ResetInteraction);
        return Answer(answer);
    }
    if (!std::strcmp(op, "pause")) return Answer(recorder.Pause());
    if (!std::strcmp(op, "stop")) return Answer(recorder.Stop());
    if (!std::strcmp(op, "time")) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", recorder.Time());
        Tcl_SetObjResult(interp, Tcl_NewStringObj(buf, -1));
        return TCL_OK;
    }
    return TCL_OK;
}

int RecordCommandWidgetCommand(TclHost*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    Recorder& recorder = RecorderFor(interp);
    if (objc > 2) recorder.RecordCommand(Tcl_GetString(objv[2]));
    return TCL_OK;
}

int RecordTimestampWidgetCommand(TclHost*, Tcl_Interp* interp, int objc,
                                 Tcl_Obj* const objv[]) {
    RecorderFor(interp).RecordTimestamp(objc > 2 ? Tcl_GetString(objv[2]) : nullptr);
    return TCL_OK;
}

int RecordBookmarkWidgetCommand(TclHost*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    // Levels run 0 to 9; any whole number is held to them.
    long long level = 0;
    if (objc > 3 && !ReadWholeNumber(Tcl_GetString(objv[3]), LLONG_MIN, LLONG_MAX, level)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("expected a whole number but got \"%s\"\nusage: %s recordBookmark "
                                               "<name> ?<level>?", Tcl_GetString(objv[3]), Tcl_GetString(objv[0])));
        return TCL_ERROR;
    }
    level = level < 0 ? 0 : level > 9 ? 9 : level;
    RecorderFor(interp).RecordBookmark(objc > 2 ? Tcl_GetString(objv[2]) : nullptr, int(level));
    return TCL_OK;
}
