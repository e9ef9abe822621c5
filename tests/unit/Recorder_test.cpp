// The session recorder through its widget words and its own operations, in
// a plain Tcl interpreter: time, bookmark and command lines, pause and
// resume, the recording filter, playback pacing and bad session files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/Recorder.h"
#include "TestFiles.h"

namespace {

// The pattern has to cover the whole line, since regex_match does not search: text before or after
// the expected part makes it fail.
bool Matches(const std::string& line, const char* pattern) {
    return std::regex_match(line, std::regex(pattern));
}

// Each test gets a fresh interpreter, but the recorder behind .glwindow is the one
// Recorder::Instance() shared by the whole process. State left in it would reach the next test, so
// SetUp links it to the new interpreter and TearDown stops and detaches it.
struct RecorderFixture : ::testing::Test {
    Tcl_Interp* interp = nullptr;
    // Counts the idleCallBack words that reach Widget. Playback calls that word while it waits at
    // time lines, so the count shows how pacing went. Tests reset it before each playback.
    int idlePasses = 0;
    std::string file;

    // Stands in for the viewer's widget command; the fixture arrives as client data. Words other
    // than the four recorder ones succeed and do nothing further, so a command such as "mouse" or
    // "bgcolor" is seen only by the filter.
    static int Widget(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
        RecorderFixture* self = static_cast<RecorderFixture*>(cd);
        // The filter runs before the word is carried out, so it judges each command by the state
        // before it: "recorder record" passes while still idle, "recorder stop" while still
        // recording.
        Recorder::FilterWidgetCommand(objc, objv);
        const std::string word = objc > 1 ? Tcl_GetString(objv[1]) : "";
        if (word == "idleCallBack") ++self->idlePasses;
        if (word == "recorder") return RecorderWidgetCommand(nullptr, interp, objc, objv);
        if (word == "recordCommand") return RecordCommandWidgetCommand(nullptr, interp, objc, objv);
        if (word == "recordTimestamp") return RecordTimestampWidgetCommand(nullptr, interp, objc, objv);
        if (word == "recordBookmark") return RecordBookmarkWidgetCommand(nullptr, interp, objc, objv);
        return TCL_OK;
    }

    void SetUp() override {
        interp = Tcl_CreateInterp();
        Tcl_CreateObjCommand(interp, ".glwindow", &RecorderFixture::Widget, this, nullptr);
        Recorder::Instance().LinkVariables(interp);
        // These procs are the hooks the recorder calls at the start and end of a session. Each
        // appends its own name to ::calls, so one string compare checks both which hooks ran and
        // their order. Errors handed to bgerror collect in ::bgerrors.
        Tcl_Eval(interp,
                 "proc bgerror {m} {lappend ::bgerrors $m}\n"
                 "foreach p {beginRecord endRecord beginPlayback endPlayback} "
                 "{proc $p {} [list lappend ::calls $p]}");
        // Naming the session file after the running test keeps tests from sharing one.
        file = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The order matters because the recorder outlives the interpreter. It stops while the hook
    // procs and linked variables still exist, then the links and its interpreter pointer are
    // dropped, and only then is the interpreter deleted.
    void TearDown() override {
        Recorder::Instance().Stop();
        Tcl_UnlinkVar(interp, "recordingState");
        Tcl_UnlinkVar(interp, "recorderResolution");
        Recorder::Instance().SetInterp(nullptr);
        Tcl_DeleteInterp(interp);
        std::remove(file.c_str());
    }

    int Run(const std::string& script) { return Tcl_Eval(interp, script.c_str()); }
    std::string Result() { return Tcl_GetStringResult(interp); }
    // Uses EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns
    // a value. A failing script is reported with its error text and the test goes on.
    std::string RunOk(const std::string& script) {
        EXPECT_EQ(Run(script), TCL_OK) << script << ": " << Result();
        return Result();
    }
    // The "<unset>" marker keeps a variable that was never set apart from one holding an empty
    // string.
    std::string Var(const char* name) {
        const char* v = Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
        return v ? v : "<unset>";
    }
};

TEST_F(RecorderFixture, TimeBookmarkAndCommandLines) {
    RunOk(".glwindow recorder record " + file);
    EXPECT_EQ(Var("recordingState"), "1");
    RunOk(".glwindow recordCommand {puts hello}");
    RunOk(".glwindow recordTimestamp {}");
    // With no argument the line ends after the time, whereas an empty argument, as in the call
    // before, still writes a pair of empty brackets.
    RunOk(".glwindow recordTimestamp");
    RunOk(".glwindow recordTimestamp {lap two}");
    RunOk(".glwindow recordBookmark {}");
    // Unbraced, so Tcl passes two words: the text "Chapter" and the level 1. The line therefore
    // shows a two-part number ending in .1 and only [Chapter] as text.
    RunOk(".glwindow recordBookmark Chapter 1");
    // The text holds a real line break. It must come out as a space, or "set broken 1" would stand
    // on a line of its own and run as a command at playback.
    RunOk(".glwindow recordTimestamp \"two\nset broken 1\"");
    RunOk(".glwindow recorder stop");
    EXPECT_EQ(Var("recordingState"), "0");
    EXPECT_EQ(Var("calls"), "beginRecord endRecord");

    const std::vector<std::string> lines = ReadLines(file);
    // Seven recorded lines between the begin and end lines. This is fatal because the loop below
    // uses the same index into patterns, and extra lines would read past its end.
    ASSERT_EQ(lines.size(), 9u);
    const char* const patterns[] = {
        R"(#:[0-9.e+-]+ \[SESSION BEGUN\])",
        R"(puts hello)",
        R"(#:[0-9.e+-]+ \[\])",
        R"(#:[0-9.e+-]+)",
        R"(#:[0-9.e+-]+ \[lap two\])",
        R"(#:[0-9.e+-]+ !\{[0-9]+\})",
        R"(#:[0-9.e+-]+ !\{[0-9]+\.1\} \[Chapter\])",
        R"(#:[0-9.e+-]+ \[two set broken 1\])",
        R"(#:[0-9.e+-]+ \[SESSION ENDED\])",
    };
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(Matches(lines[i], patterns[i])) << i << ": " << lines[i];
}

TEST(Recorder, BookmarkNumbering) {
    const std::string file = TempPath("bookmarks.tcl");
    Recorder recorder;
    EXPECT_DOUBLE_EQ(recorder.Time(), -1.0);
    ASSERT_EQ(recorder.Record(file.c_str()), 0);
    // Level 0 counts up the first part; a deeper level counts up its own part and restarts those
    // below it, so 0, 1, 1, 0, 1 gives 1, 1.1, 1.2, 2, 2.1. Out-of-range levels are clamped: 12
    // becomes level 9, a ten-part number with 0 for the levels skipped, and -3 becomes level 0,
    // giving 3.
    for (int level : {0, 1, 1, 0, 1, 12, -3}) EXPECT_EQ(recorder.RecordBookmark("", level), 0);
    recorder.Stop();
    std::vector<std::string> numbers;
    for (const std::string& line : ReadLines(file)) {
        size_t open = line.find("!{");
        // Cuts out the text between the braces. In "#:0.5 !{1.2}" open is 6 and the closing brace
        // is at 11, so three characters from position 8 give "1.2".
        if (open != std::string::npos) numbers.push_back(line.substr(open + 2, line.find('}') - open - 2));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1.1", "1.2", "2", "2.1",
                                                 "2.1.0.0.0.0.0.0.0.1", "3"}));
    std::remove(file.c_str());
}

// The operations return 0 when done and 1 when refused. Outside a recording everything but Record
// is refused, and a command sent during a pause is dropped, not kept for later.
TEST(Recorder, StatesPauseAndWritersOutsideRecording) {
    const std::string file = TempPath("states.tcl");
    Recorder recorder;
    EXPECT_EQ(recorder.Pause(), 1);
    EXPECT_EQ(recorder.Stop(), 1);
    EXPECT_EQ(recorder.RecordCommand("x"), 1);
    EXPECT_EQ(recorder.RecordTimestamp("x"), 1);
    EXPECT_EQ(recorder.RecordBookmark("x", 0), 1);

    ASSERT_EQ(recorder.Record(file.c_str()), 0);
    EXPECT_EQ(recorder.Record(), 0);  // already recording
    EXPECT_EQ(recorder.Pause(), 0);
    EXPECT_EQ(recorder.GetState(), Recorder::RecordingPaused);
    EXPECT_EQ(recorder.RecordCommand("lost"), 1);
    EXPECT_EQ(recorder.Record(), 0);  // resume
    EXPECT_EQ(recorder.GetState(), Recorder::Recording);
    EXPECT_EQ(recorder.RecordCommand("kept"), 0);
    EXPECT_EQ(recorder.Pause(), 0);
    EXPECT_EQ(recorder.Stop(), 0);  // from the paused state: no end line
    EXPECT_EQ(recorder.GetState(), Recorder::Idle);

    const std::vector<std::string> lines = ReadLines(file);
    // Begin line, pause line, "kept". The pause line is written at the resume, not at the pause:
    // the second pause is ended by Stop and leaves no line, otherwise there would be four.
    ASSERT_EQ(lines.size(), 3u);
    // The figure after the colon is a one-digit or blank-padded number with six decimals.
    EXPECT_TRUE(Matches(lines[1], R"(#:[0-9.e+-]+ \[SESSION PAUSED:[ 0-9]\.[0-9]{6}\])")) << lines[1];
    EXPECT_EQ(lines[2], "kept");
    EXPECT_GE(recorder.Time(), 0.0);  // a stop does not reset the session clock

    // The file name is forgotten at a stop; a bad path fails quietly.
    EXPECT_EQ(recorder.Record(), 1);
    EXPECT_EQ(recorder.Record("/nonexistent-dir/session.tcl"), 1);
    EXPECT_EQ(recorder.GetState(), Recorder::Idle);
    std::remove(file.c_str());
}

// A session file named by a FIFO would hold the viewer until someone read
// it: refused, with the reason; through a symbolic link the file it names
// is written, the link kept.
TEST(Recorder, SessionFileNamesThatAreNotFiles) {
    ScratchDir dir;
    const std::string fifo = dir.Path() + "/test.tcl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Recorder recorder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(recorder.Record(fifo.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot record the session to " + fifo + ": is a FIFO\n");
    EXPECT_EQ(recorder.GetState(), Recorder::Idle);

    const std::string link = dir.Path() + "/linked.tcl";
    // The target is relative, so it resolves within the scratch directory, and it does not exist
    // yet: Record has to create it through the link.
    ASSERT_EQ(symlink("real.tcl", link.c_str()), 0);
    ASSERT_EQ(recorder.Record(link.c_str()), 0);
    recorder.Stop();
    struct stat info;
    // lstat looks at the link itself. stat would follow it and could not show whether the link had
    // been replaced by a plain file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadLines(dir.Path() + "/real.tcl").size(), 2u);  // begun and ended
}

TEST_F(RecorderFixture, WidgetWordsAndErrors) {
    EXPECT_EQ(Run(".glwindow recorder"), TCL_ERROR);
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(Run(".glwindow recorder frobnicate"), TCL_OK);
    // The minus sign is allowed because a recorder that has not recorded yet reports -1, and
    // whether the shared one has depends on the tests run before.
    EXPECT_TRUE(Matches(RunOk(".glwindow recorder time"), R"(-?[0-9]+\.[0-9]{6})"));
    EXPECT_EQ(Run(".glwindow recorder play /nonexistent-dir/none.tcl"), TCL_ERROR);
    EXPECT_EQ(Result(), "Error opening /nonexistent-dir/none.tcl.");
    EXPECT_EQ(Run(".glwindow recorder record /nonexistent-dir/none.tcl"), TCL_ERROR);
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(Run(".glwindow recorder pause"), TCL_ERROR);
    EXPECT_EQ(Run(".glwindow recorder stop"), TCL_ERROR);  // already idle
    // The name can be set on its own first; "record" without a name then uses it.
    RunOk(".glwindow recorder file " + file);
    RunOk(".glwindow recorder record");
    EXPECT_EQ(Var("recordingState"), "1");
    RunOk(".glwindow recorder stop");
}

TEST_F(RecorderFixture, RecordingFilterWritesWidgetCommands) {
    RunOk(".glwindow recorder record " + file);
    const char* const commands[] = {
        ".glwindow keyboard 10 20 0 a 0 97",   // written
        ".glwindow idleCallBack",              // never
        ".glwindow recordCommand {set x 1}",   // writes only its text
        ".glwindow getEyepoint",               // never
        ".glwindow plotPoint 1 2",             // never
        ".glwindow mouse 1 2 0 2 0",           // button 2: never
        ".glwindow mouse 1 2 0 1 0",           // written
        ".glwindow bgcolor {#ff8000}",         // written, as a list
        ".glwindow keyboard 1 2 0 \"\\n\" 0 10",  // a line break stays on one line
    };
    for (const char* c : commands) RunOk(c);
    RunOk(".glwindow recorder stop");
    std::vector<std::string> lines = ReadLines(file);
    std::vector<std::string> written;
    // Drops the time lines, which start with '#'. Empty lines are kept, so a stray blank line
    // would make the comparison fail.
    for (const std::string& line : lines)
        if (line.empty() || line[0] != '#') written.push_back(line);
    EXPECT_EQ(written, (std::vector<std::string>{".glwindow keyboard 10 20 0 a 0 97", "set x 1",
                                                 ".glwindow mouse 1 2 0 1 0",
                                                 ".glwindow bgcolor #ff8000",
                                                 ".glwindow keyboard 1 2 0 \\n 0 10"}));
}

// "recorder play" returns only once the playback is over, so the checks can follow it directly.
// Each case names a variable that its last command sets, which proves that playback got that far.
TEST_F(RecorderFixture, PlaybackPacing) {
    struct Case {
        const char* what;
        const char* session;
        int idlePasses;
        const char* variable;
        const char* value;
    };
    // Resolution 0 ignores the recorded times: the second case has time lines at 0, 1 and 2
    // seconds, the bookmark among them, and takes three idle passes, not two seconds. In the
    // paused case, writing 6 to recordingState holds the playback and the delayed write of 2 lets
    // it go on.
    const Case cases[] = {
        {"no time lines: no idle pass", "set a 1\nset b 2\n", 0, "b", "2"},
        {"one pass per time line at resolution 0", "#:0 [SESSION BEGUN]\nset a 1\n#:1\n#:2 !{1}\nset b 3\n",
         3, "b", "3"},
        {"Windows line ends", "set a 1\r\n#:0\r\nset c crlf\r\n", 1, "c", "crlf"},
        {"an error goes to bgerror and playback goes on", "error boom\nset d 4\n", 0, "d", "4"},
        {"pause during playback is refused; playback continues",
         "set r [catch {.glwindow recorder pause}]\nset e $r\n", 0, "e", "1"},
        {"a paused playback waits until the script writes recordingState",
         "after 20 {set recordingState 2}\nset recordingState 6\nset f resumed\n", 0, "f", "resumed"},
        {"a line without an end", "set g 5", 0, "g", "5"},
    };
    for (const Case& c : cases) {
        WriteFile(file, c.session);
        // Variables are cleared so that a value left by an earlier case cannot pass for this
        // one's; b, for instance, is set by two cases.
        RunOk("set recorderResolution 0; unset -nocomplain a b c d e f g r calls");
        idlePasses = 0;
        RunOk(".glwindow recorder play " + file);
        EXPECT_EQ(idlePasses, c.idlePasses) << c.what;
        EXPECT_EQ(Var(c.variable), c.value) << c.what;
        EXPECT_EQ(Var("recordingState"), "0") << c.what;
        EXPECT_EQ(Var("calls"), "beginPlayback endPlayback") << c.what;
    }
}

// At a resolution above 0 each time line holds the playback for that many
// milliseconds of idle passes, so a session whose time lines were written
// that far apart plays back in about the time it was recorded in.  The
// bounds are wide (the machine is shared); a pace in the wrong unit (ten
// times too slow, or not waiting at all) still falls outside them.
TEST_F(RecorderFixture, PlaybackLastsAsLongAsTheTimeLinesSay) {
    const int lines = 12;
    for (int resolution : {25, 40, 50}) {
        std::string session = "#:0 [SESSION BEGUN]\n";
        // Time lines lie one resolution apart: at 25 ms the first is at 0.025 s and the twelfth at
        // 0.3 s. That session must then play in 0.18 to 0.9 s.
        for (int k = 1; k <= lines; ++k)
            session += "set step " + std::to_string(k) + "\n#:" + std::to_string(k * resolution / 1000.0) + "\n";
        WriteFile(file, session);
        const double recorded = lines * resolution / 1000.0;  // the last time line's time
        RunOk("set recorderResolution " + std::to_string(resolution) + "; unset -nocomplain step calls");
        idlePasses = 0;
        // A steady clock, so that a change of the system time during playback cannot upset the
        // measurement.
        const auto begun = std::chrono::steady_clock::now();
        RunOk(".glwindow recorder play " + file);
        const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        EXPECT_GE(played, 0.6 * recorded) << "resolution " << resolution;
        EXPECT_LE(played, 3.0 * recorded) << "resolution " << resolution;
        // At least one pass for each time line, the begin line included. The exact number depends
        // on how many passes fit into each wait.
        EXPECT_GE(idlePasses, lines + 1) << "resolution " << resolution;
        EXPECT_EQ(Var("step"), std::to_string(lines)) << "resolution " << resolution;
        EXPECT_EQ(Var("calls"), "beginPlayback endPlayback") << "resolution " << resolution;
    }
}

// A paused playback waits for a write of recordingState; a resume through
// "recorder play" or a "recorder stop" ends that wait at once.  The
// fallback write after 2 s only keeps a regression from hanging the suite.
TEST_F(RecorderFixture, ResumeOrStopEndsThePausedWait) {
    struct Case {
        const char* word;
        const char* f;  // what the line after the pause left
    };
    for (const Case& c : {Case{"play", "reached"}, Case{"stop", "<unset>"}}) {
        // The delayed command fires while the playback is held by state 6. "play" resumes it, so
        // the last line sets f; "stop" ends it before that line, so f stays unset.
        WriteFile(file, std::string("after 20 {.glwindow recorder ") + c.word +
                            "}\nset recordingState 6\nset f reached\n");
        RunOk("unset -nocomplain f late calls");
        // The braces delay the substitution until the script fires. It then writes recordingState
        // its own current value, which changes nothing but counts as a write and ends the wait;
        // "late" records that it was needed.
        RunOk("set fallback [after 2000 {set late 1; set recordingState $recordingState}]");
        RunOk(".glwindow recorder play " + file);
        // Without the cancel, this timer could fire during the next round's playback and set
        // "late" there.
        RunOk("after cancel $fallback");
        EXPECT_EQ(Var("late"), "<unset>") << c.word;
        EXPECT_EQ(Var("f"), c.f) << c.word;
        EXPECT_EQ(Var("recordingState"), "0") << c.word;
        EXPECT_EQ(Var("calls"), "beginPlayback endPlayback") << c.word;
    }
}

// A recorded text with line breaks stays one line and plays back whole.
TEST_F(RecorderFixture, MultiLineCommandTextPlaysBackWhole) {
    RunOk(".glwindow recorder record " + file);
    // The line breaks are real ones inside a Tcl quoted string. The '#' within the braces checks
    // that such a text is not taken for a time line.
    RunOk(".glwindow recordCommand \"proc p {} {\n    return ok\n}\nset q {#not a mark}\"");
    RunOk(".glwindow recorder stop");
    std::vector<std::string> commands;
    for (const std::string& line : ReadLines(file))
        if (line.empty() || line[0] != '#') commands.push_back(line);
    ASSERT_EQ(commands.size(), 1u);
    // Searching backwards from position 0 makes this a test for the prefix: the text is written as
    // an "eval" command that rebuilds it.
    EXPECT_EQ(commands[0].rfind("eval ", 0), 0u) << commands[0];

    RunOk("unset -nocomplain q bgerrors");
    // p must be unknown here, so that its working after playback can only come from the session
    // file.
    EXPECT_EQ(Run("p"), TCL_ERROR);  // recording ran nothing
    RunOk(".glwindow recorder play " + file);
    EXPECT_EQ(RunOk("p"), "ok");
    EXPECT_EQ(Var("q"), "#not a mark");
    EXPECT_EQ(Var("bgerrors"), "<unset>");
}

// The second line is over a million characters long. Commands before it have run, those after it
// do not, and "play" itself still reports success while the recorder ends up idle.
TEST_F(RecorderFixture, OverlongLineEndsPlayback) {
    WriteFile(file, "set a 1\n#" + std::string(1100000, 'x') + "\nset b 2\n");
    RunOk("unset -nocomplain a b");
    RunOk(".glwindow recorder play " + file);
    EXPECT_EQ(Var("a"), "1");
    EXPECT_EQ(Var("b"), "<unset>");
    EXPECT_EQ(Recorder::Instance().GetState(), Recorder::Idle);
}

TEST_F(RecorderFixture, PlayWhileRecordingStopsTheRecording) {
    RunOk(".glwindow recorder record " + file);
    RunOk(".glwindow recorder play");  // the stop forgets the file: nothing to play
    EXPECT_EQ(Recorder::Instance().GetState(), Recorder::Idle);
    std::vector<std::string> lines = ReadLines(file);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Matches(lines.back(), R"(#:[0-9.e+-]+ \[SESSION ENDED\])")) << lines.back();
}

}  // namespace
