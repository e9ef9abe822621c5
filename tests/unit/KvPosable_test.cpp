// "kv posable" through a plain Tcl interpreter: descriptors against the
// stored record, the notice mask and the recorded line; every operation and
// its error texts; a record-then-play round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/Recorder.h"
#include "pose/PosableStateUser.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "pose/TranslatableState.h"
#include "shell/KvCommand.h"
#include "TestFiles.h"

namespace {

// Keeps the masks in order of arrival, so a test can check how many notices came as well as what
// each one said.
struct NoticeLog : PosableStateUser {
    std::vector<PoseMask> notices;
    void StateChanged(PosableStateBase*, PoseMask mask) override { notices.push_back(mask); }
};

// A plain interpreter with the real kv command and a stand-in ".glwindow"
// widget that answers the recorder words and counts idle passes.
struct KvFixture : ::testing::Test {
    Tcl_Interp* interp = nullptr;
    KvCommand* kv = nullptr;
    // KvInterp and Instance are static, so the values found at the start are kept here and put
    // back in TearDown, leaving later tests with what they had before.
    Tcl_Interp* savedKvInterp = nullptr;
    KvCommand* savedInstance = nullptr;
    int idlePasses = 0;

    static int Widget(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
        KvFixture* self = static_cast<KvFixture*>(cd);
        Recorder::FilterWidgetCommand(objc, objv);
        const std::string word = objc > 1 ? Tcl_GetString(objv[1]) : "";
        if (word == "idleCallBack") {
            ++self->idlePasses;
            // An idle pass delivers the pending relationship changes, so couplings settle during
            // playback too.
            RelationshipManager::Instance().FlushChanges();
            return TCL_OK;
        }
        if (word == "recorder") return RecorderWidgetCommand(nullptr, interp, objc, objv);
        if (word == "recordCommand") return RecordCommandWidgetCommand(nullptr, interp, objc, objv);
        if (word == "recordTimestamp") return RecordTimestampWidgetCommand(nullptr, interp, objc, objv);
        if (word == "recordBookmark") return RecordBookmarkWidgetCommand(nullptr, interp, objc, objv);
        return TCL_OK;
    }

    void SetUp() override {
        interp = Tcl_CreateInterp();
        // Both statics are read before the new command is constructed and initialised, since
        // either step may replace them.
        savedKvInterp = KvCommand::KvInterp;
        savedInstance = KvCommand::Instance;
        kv = new KvCommand;
        ASSERT_EQ(kv->PackageInit(interp), 0);
        Tcl_CreateObjCommand(interp, ".glwindow", &KvFixture::Widget, this, nullptr);
        Recorder::Instance().LinkVariables(interp);
        // Background errors are collected in the global bgerrors, where a test can look for them
        // afterwards. The four empty procedures let the recorder's start and end hooks be called
        // without an error.
        Tcl_Eval(interp,
                 "proc bgerror {m} {lappend ::bgerrors $m}\n"
                 "foreach p {beginRecord endRecord beginPlayback endPlayback} {proc $p {} {}}");
    }

    // The order matters. The recorder is a singleton that outlives the interpreter, so it is
    // stopped first, its two linked variables are unlinked and its interpreter pointer is cleared
    // while the interpreter still exists. The statics are restored before the command object goes,
    // and the interpreter is deleted last.
    void TearDown() override {
        Recorder::Instance().Stop();
        Tcl_UnlinkVar(interp, "recordingState");
        Tcl_UnlinkVar(interp, "recorderResolution");
        Recorder::Instance().SetInterp(nullptr);
        KvCommand::KvInterp = savedKvInterp;
        KvCommand::Instance = savedInstance;
        delete kv;
        Tcl_DeleteInterp(interp);
    }

    int Run(const std::string& script) { return Tcl_Eval(interp, script.c_str()); }
    std::string Result() { return Tcl_GetStringResult(interp); }
    // A failure is reported with the script and Tcl's message, but the test carries on and gets
    // whatever result there was.
    std::string RunOk(const std::string& script) {
        EXPECT_EQ(Run(script), TCL_OK) << script << ": " << Result();
        return Result();
    }
};

const char* const usageText =
    "Incorrect use of posable subcommand.  Usage options:\n"
    "kv posable get <name> <value-descriptor>\n"
    "kv posable unset <name> <value-descriptor>\n"
    "kv posable set <name> <value-descriptor> [<value>...]\n"
    "kv posable offset <name> <value-descriptor> [<value>...]\n"
    "kv posable list [<name>]\n"
    "kv posable substitute <name> <posable-type>\n"
    "kv posable create <parent> <newname> <posable-type>\n"
    "kv posable delete <name>\n"
    "kv posable type <name>\n"
    "kv posable couple <name> to <source-name> <coupling-type>\n";

// Each row runs one set command and checks it in three places: the pose stored in the state, the
// notice its owner receives, and the line written to the recording.
TEST_F(KvFixture, DescriptorsAgainstRecordNoticeAndRecordedLine) {
    // A notice of 0 means that the owner must hear nothing, and a null recorded text means that no
    // command line may be written.
    struct Case {
        const char* descriptor;
        const char* values;
        PoseMask readBack;             // class and component to read back
        std::vector<float> expected;   // x y z, then p h r, then s, for the groups read back
        PoseMask notice;
        const char* recorded;          // after "kv posable set Window.tableState "
    };
    // Values are taken in the order of the descriptor's letters but are stored and recorded in a
    // fixed order. "hx" with 90 10 gives heading 90 and x 10, recorded as "xh 10 90"; "prh" with 1
    // 2 3 gives p 1, r 2, h 3, so it reads back and records as p h r 1 3 2. Surplus values are
    // ignored, as in "x" with 1 2 3. One class holds for the whole descriptor and the last letter
    // wins: "Hx C y" writes both x and y to Current, which is recorded without a class letter.
    const Case cases[] = {
        {"xyz", "1 2 3", PoseCurrentPosition, {1, 2, 3}, 0x803F00, "xyz 1.000000 2.000000 3.000000"},
        {"Hz", "5", PoseHome | PoseZ, {0, 0, 5}, 0x403000, "Hz 5.000000"},
        {"hx", "90 10", PoseCurrent | PoseX | PoseHeading, {10, 0, 0, 0, 90, 0}, 0x8C0300,
         "xh 10.000000 90.000000"},
        {"x", "1 2 3", PoseCurrentPosition, {1, 0, 0}, 0x800300, "x 1.000000"},
        {"s", "2.5", PoseCurrentScale, {2.5f}, 0x80003F, "s 2.500000"},
        {"prh", "1 2 3", PoseCurrentOrientation, {1, 3, 2}, 0xBF0000,
         "phr 1.000000 3.000000 2.000000"},
        {"mz", "-4", PoseMinimum | PoseZ, {0, 0, -4}, 0x3040, "mz -4.000000"},
        {"Mx", "7", PoseMaximum | PoseX, {7, 0, 0}, 0x0380, "Mx 7.000000"},
        {"Hx C y", "1 2", PoseCurrentPosition, {1, 2, 0}, 0x800F00, "xy 1.000000 2.000000"},
        // No value changed: a window state drops a notice without components.
        {"x", "0", PoseCurrentPosition, {0, 0, 0}, 0, nullptr},
        {"", "1", PoseCurrentPosition, {0, 0, 0}, 0, nullptr},
    };
    const std::string file = TempPath("table.tcl");
    for (const Case& c : cases) {
        // A new owner and state for each row means that components the row does not name are still
        // 0 when read back.
        NoticeLog owner;
        WindowPoseState* state = new WindowPoseState(nullptr, &owner, "tableState");
        owner.SetPosableState(state);
        // The command finds the state by its address, so it must be linked under the window group
        // before "Window.tableState" can resolve.
        WindowGroup()->AddChild(state->GetAddress());
        // Notices caused by the setup are dropped, and recording starts only afterwards, so both
        // logs hold just the effect of the one command.
        owner.notices.clear();
        ASSERT_EQ(Recorder::Instance().Record(file.c_str()), 0);

        RunOk(std::string("kv posable set Window.tableState {") + c.descriptor + "} " + c.values);

        Recorder::Instance().Stop();
        PoseInfo record = state->getPoseInfo(c.readBack);
        std::vector<float> got;
        // One component bit is enough to add the whole group: PoseHome | PoseZ still adds three
        // numbers, which is why the "Hz" row expects {0, 0, 5}.
        if (c.readBack & PosePosition) got.insert(got.end(), record.position, record.position + 3);
        if (c.readBack & PoseOrientation)
            got.insert(got.end(), record.orientation.vector, record.orientation.vector + 3);
        if (c.readBack & PoseScale) got.push_back(record.scale);
        EXPECT_EQ(got, c.expected) << c.descriptor;
        if (c.notice) {
            // Several changed components must arrive as one combined notice, not as one for each
            // component.
            EXPECT_EQ(owner.notices, (std::vector<PoseMask>{c.notice})) << c.descriptor;
        } else {
            EXPECT_TRUE(owner.notices.empty()) << c.descriptor;
        }

        std::vector<std::string> lines = ReadLines(file);
        // The recorder writes its own lines starting with '#' even when no command was recorded,
        // so a file with fewer than two lines means that recording did not work at all.
        ASSERT_GE(lines.size(), 2u) << c.descriptor;
        std::vector<std::string> commands;
        for (const std::string& line : lines)
            if (line.empty() || line[0] != '#') commands.push_back(line);
        if (c.recorded) {
            ASSERT_EQ(commands.size(), 1u) << c.descriptor;
            EXPECT_EQ(commands[0], std::string("kv posable set Window.tableState ") + c.recorded)
                << c.descriptor;
        } else {
            EXPECT_TRUE(commands.empty()) << c.descriptor;
        }
        // The owner goes out of scope and deletes the state.
    }
    std::remove(file.c_str());
}

TEST_F(KvFixture, ChangesPlacedByAWrapperAreDeliveredButNotRecorded) {
    const std::string file = TempPath("nesting.tcl");
    NoticeLog owner;
    ObjectPoseState* state = new ObjectPoseState(&owner, "nestingState");
    owner.SetPosableState(state);
    PosableGroup()->AddChild(state->GetAddress());
    ASSERT_EQ(Recorder::Instance().Record(file.c_str()), 0);
    // The count is global and is set and cleared by hand around the first change. Left above zero,
    // it would keep later changes out of the recording.
    WrapperNestingCount = 1;
    state->SetPosition(1, 0, 0, PoseCurrentPosition);
    WrapperNestingCount = 0;
    state->SetPosition(2, 0, 0, PoseCurrentPosition);
    Recorder::Instance().Stop();
    // Both changes reach the owner, but the file holds only the second. Its line names x alone,
    // although the mask covered the whole position, because y and z stayed at 0.
    EXPECT_EQ(owner.notices.size(), 2u);
    std::vector<std::string> commands;
    for (const std::string& line : ReadLines(file))
        if (line.empty() || line[0] != '#') commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"kv posable set nestingState x 2.000000"}));
    std::remove(file.c_str());
}

// A notice with several class bits records the Current values under no
// class letter (they were read from Current, so they replay into Current),
// and a state whose node is not linked below the root records nothing.
TEST_F(KvFixture, WholePoseCopiesReplayIntoCurrentAndUnlinkedStatesRecordNothing) {
    const std::string file = TempPath("classes.tcl");
    NoticeLog owner, loose;
    TranslatableState* state = new TranslatableState(&owner, "classesState");
    owner.SetPosableState(state);
    PosableGroup()->AddChild(state->GetAddress());
    // This state has the same name as the linked one but is never added to a group. If it were
    // recorded as well, its line would look the same and the file would hold two.
    TranslatableState* unlinked = new TranslatableState(&loose, "classesState");
    loose.SetPosableState(unlinked);
    // Home z is set before recording starts, so it leaves no line and serves as a marker for the
    // check at the end.
    state->SetPosition(0, 0, 9, PoseHome | PoseZ);
    ASSERT_EQ(Recorder::Instance().Record(file.c_str()), 0);
    PoseInfo info;
    info.position[0] = 4;
    state->setPoseInfo(info, PoseEverything);
    unlinked->setPoseInfo(info, PoseEverything);
    Recorder::Instance().Stop();
    std::vector<std::string> commands;
    for (const std::string& line : ReadLines(file))
        if (line.empty() || line[0] != '#') commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"kv posable set classesState x 4.000000"}));

    // Replayed, the line moves the Current position and leaves Home alone.
    RunOk("kv posable set classesState x 0");
    // Recording has stopped by now, so playing the lines back does not add to the file.
    for (const std::string& command : commands) RunOk(command);
    EXPECT_EQ(RunOk("kv posable get classesState x"), "4.000000");
    // Home still reads 0 and 9, so neither the copy made with PoseEverything, whose x was 4, nor
    // the replayed line has written to it.
    EXPECT_EQ(RunOk("kv posable get classesState Hxz"), "0.000000 9.000000");
    std::remove(file.c_str());
}

// A value word that is no finite decimal number is refused, and nothing
// moves or is recorded.
TEST_F(KvFixture, SetRefusesValuesThatAreNoNumbers) {
    RunOk("kv posable create .Posable strictP");
    RunOk("kv posable set strictP xyz 1 2 3");
    const std::string file = TempPath("strict.tcl");
    // The words cover trailing letters, hexadecimal, infinities, an empty word and a bad word with
    // a leading blank. 1e400 is too large for a double; 1e39 fits a double but not a float, whose
    // largest value is about 3.4e38.
    for (const char* word : {"3abc", "abc", "0x10", "inf", "nan", "1e400", "1e39", "{}", "{ 5x}"}) {
        ASSERT_EQ(Recorder::Instance().Record(file.c_str()), 0);
        for (const char* op : {"set", "offset"}) {
            // The bad word comes second, after a valid 7 for x. The position must still be 1 2 3
            // afterwards, so all the values have to be checked before the first one is applied.
            EXPECT_EQ(Run(std::string("kv posable ") + op + " strictP xz 7 " + word), TCL_ERROR) << op << word;
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(Result().rfind("expected a finite decimal number but got \"", 0), 0u) << Result();
            EXPECT_NE(Result().find(usageText), std::string::npos) << Result();
        }
        Recorder::Instance().Stop();
        EXPECT_EQ(RunOk("kv posable get strictP xyz"), "1.000000 2.000000 3.000000") << word;
        for (const std::string& line : ReadLines(file)) EXPECT_TRUE(line.empty() || line[0] == '#') << line;
    }
    RunOk("kv posable delete strictP");
}

TEST_F(KvFixture, SetAndGetEdges) {
    RunOk("kv posable create .Posable edgeP");
    EXPECT_EQ(RunOk("kv posable type edgeP"), "object");
    RunOk("kv posable set edgeP xyz 1 2 3");
    EXPECT_EQ(RunOk("kv posable get edgeP {Cx y}"), "1.000000 2.000000");
    // A class letter alone names no component, so the result is empty but the command succeeds.
    EXPECT_EQ(RunOk("kv posable get edgeP C"), "");
    // Too few values: usage, nothing moves.
    EXPECT_EQ(Run("kv posable set edgeP xy 9"), TCL_ERROR);
    EXPECT_EQ(Result(), usageText);
    // The 9 was a valid value for x, but it is not applied when the value for y is missing.
    EXPECT_EQ(RunOk("kv posable get edgeP x"), "1.000000");
    // Bad descriptor characters.
    EXPECT_EQ(Run("kv posable get edgeP xX"), TCL_ERROR);
    EXPECT_EQ(Result().rfind("Bad value descriptor string.  Must consist of the following:\n", 0), 0u);
    EXPECT_NE(Result().find("    H - \"Home\" value\n"), std::string::npos);
    // Case matters: "s" is the scale, while "S" is not a descriptor letter.
    EXPECT_EQ(Run("kv posable set edgeP S 2"), TCL_ERROR);
    // Offsets add.
    RunOk("kv posable offset edgeP xs 2 3");
    // x was 1 and the offset is 2, so it reads 3.
    EXPECT_EQ(RunOk("kv posable get edgeP xs"), "3.000000 3.000000");
    // Unset returns the position to the origin.
    RunOk("kv posable unset edgeP xyz");
    EXPECT_EQ(RunOk("kv posable get edgeP xyz"), "0.000000 0.000000 0.000000");
    RunOk("kv posable delete edgeP");
    EXPECT_EQ(Run("kv posable type edgeP"), TCL_ERROR);
    EXPECT_EQ(Result(), "Invalid posable: edgeP");
}

TEST_F(KvFixture, OperationsAndTheirErrors) {
    struct Case {
        const char* script;
        int code;
        const char* result;  // exact, or nullptr to skip
    };
    // "Object" is an address but not a posable, so type refuses it as a posable. List and create
    // look up plain addresses and therefore report a different error. The types offered by create
    // include translate_wrapper, which the later refusal from substitute leaves out.
    const Case cases[] = {
        {"kv posable", TCL_ERROR, usageText},
        {"kv posable list Object Window", TCL_ERROR, usageText},
        {"kv posable type Object extra", TCL_ERROR, usageText},
        {"kv posable frobnicate a b", TCL_ERROR, usageText},
        {"kv posable couple a to", TCL_ERROR, usageText},
        {"kv posable get nope x", TCL_ERROR, "Invalid posable: nope"},
        {"kv posable type Object", TCL_ERROR, "Invalid posable: Object"},
        {"kv posable list nope", TCL_ERROR, "Invalid address: nope"},
        {"kv posable create .nowhere p", TCL_ERROR, "Invalid address: .nowhere"},
        {"kv posable create .Posable p frob", TCL_ERROR,
         "Invalid <posable-type>: frob.  Should be one of\nobject\ntranslate\ntranslate_wrapper\n"
         "exaggerate\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), c.code) << c.script;
        if (c.result) {
            EXPECT_EQ(Result(), c.result) << c.script;
        }
    }

    // The padding blanks make the search match whole names, including the first and last in the
    // list, and not the beginning of a longer one.
    std::string children = RunOk("kv posable list");
    EXPECT_NE((" " + children + " ").find(" .Posable.Object "), std::string::npos) << children;
    EXPECT_NE((" " + children + " ").find(" .Posable.Window "), std::string::npos) << children;

    RunOk("kv posable create .Posable opsT translate");
    RunOk("kv posable create .Posable opsE exaggerate");
    EXPECT_EQ(RunOk("kv posable type opsT"), "translate");
    EXPECT_EQ(RunOk("kv posable type .Posable.opsE"), "exaggerate");
    RunOk("kv posable set opsE Hs 4");
    EXPECT_EQ(RunOk("kv posable get opsE Hs"), "4.000000");
    // Unset on a translatable state succeeds and changes nothing.
    RunOk("kv posable set opsT x 5");
    RunOk("kv posable unset opsT x");
    EXPECT_EQ(RunOk("kv posable get opsT x"), "5.000000");

    EXPECT_EQ(Run("kv posable substitute opsT frob"), TCL_ERROR);
    EXPECT_EQ(Result(),
              "Invalid <posable-type>: frob.  Should be one of\nobject\ntranslate\nexaggerate\n");
    RunOk("kv posable substitute opsT object");
    EXPECT_EQ(RunOk("kv posable type opsT"), "object");
    // The substitute takes over the name and the pose: x is still 5 after the change from
    // translate to object.
    EXPECT_EQ(RunOk("kv posable get opsT x"), "5.000000");

    // An owned state cannot be deleted; an extra word still deletes.
    NoticeLog owner;
    ObjectPoseState* owned = new ObjectPoseState(&owner, "opsOwned");
    owner.SetPosableState(owned);
    PosableGroup()->AddChild(owned->GetAddress());
    EXPECT_EQ(Run("kv posable delete opsOwned"), TCL_ERROR);
    EXPECT_EQ(Result(), "Cannot delete opsOwned because it is in use.\n"
                        "Either destroy its user or substitute it to delete it.");
    RunOk("kv posable delete opsE extra words");
    RunOk("kv posable delete opsT");
    // The refused delete left the address in place: list accepts it and finds no children. The
    // owner deletes the state when the test ends.
    EXPECT_EQ(RunOk("kv posable list .Posable.opsOwned"), "");
}

TEST_F(KvFixture, CoupleMakesOneNamedCouplingAndReconfiguresIt) {
    RelationshipManager& manager = RelationshipManager::Instance();
    // The registry is shared by the whole program, so the test compares with the count found here
    // and does not assume zero.
    const int before = manager.RegistryCount();
    RunOk("kv posable create .Posable leader");
    RunOk("kv posable create .Posable follower");
    RunOk("kv posable set leader x 3");
    // The word between the two names is not checked: "with" works as well as the "to" shown in the
    // usage text.
    RunOk("kv posable couple follower with leader T");
    EXPECT_EQ(manager.RegistryCount(), before + 1);
    // The follower takes over the leader's position when it is coupled, without another change to
    // the leader.
    EXPECT_EQ(RunOk("kv posable get follower x"), "3.000000");
    std::string couplings = RunOk("kv posable list .Coupling");
    EXPECT_EQ(couplings.rfind(".Coupling.Coupling_", 0), 0u) << couplings;
    // Again with other flags: the same coupling changes.
    RunOk("kv posable couple follower to leader {T h}");
    EXPECT_EQ(manager.RegistryCount(), before + 1);
    RunOk("kv posable set leader h 40");
    RunOk("kv posable set follower h 10");
    RunOk("kv posable couple follower to leader h");  // fresh offset 30
    RunOk("kv posable set leader h 50");
    // The last couple command measured the offset anew as 40 - 10 = 30, so a leader at 50 puts the
    // follower at 50 - 30 = 20.
    EXPECT_EQ(RunOk("kv posable get follower h"), "20.000000");

    // "x" is a letter for value descriptors but not for coupling types, so the pair is refused
    // even though T is valid.
    EXPECT_EQ(Run("kv posable couple follower to leader {T x}"), TCL_ERROR);
    EXPECT_EQ(Result().rfind("Bad coupling-type string.", 0), 0u);
    EXPECT_EQ(Run("kv posable couple follower to nobody T"), TCL_ERROR);
    EXPECT_EQ(Result(), "Invalid posable: nobody");

    RunOk("kv posable delete leader");  // the coupling goes with it
    EXPECT_EQ(manager.RegistryCount(), before);
    RunOk("kv posable delete follower");
}

TEST_F(KvFixture, RecordThenPlayEndsInTheSamePoses) {
    const std::string file = TempPath("roundtrip.tcl");
    // These names hold blanks, brackets, quotes, braces and, after Tcl has read the last one, a
    // real newline. A recorder that wrote them unquoted would produce lines that run "set hacked"
    // when played.
    const char* const names[] = {"rtA", "{rt odd [set hacked 1] name}", "{rt \"quoted\" {brace}}",
                                 "\"rt line\\nset hacked 2\""};
    for (const char* name : names) RunOk(std::string("kv posable create .Posable ") + name);
    RunOk("kv posable create .Posable.Object rtObj translate");

    RunOk("set recorderResolution 0");
    RunOk(".glwindow recorder record " + file);
    EXPECT_EQ(Recorder::Instance().GetState(), Recorder::Recording);
    RunOk("kv posable set rtA xyzhs 1.5 -2 3 45 2");
    RunOk("kv posable set {rt odd [set hacked 1] name} Hxp 9 8");  // no Home: nothing recorded
    RunOk("kv posable set {rt odd [set hacked 1] name} yr 7 -30");
    RunOk("kv posable set {rt \"quoted\" {brace}} z 11");
    RunOk("kv posable set Object.rtObj xy 4 5");
    RunOk("kv posable set \"rt line\\nset hacked 2\" x 8");
    RunOk(".glwindow recordTimestamp mark");
    // This change comes after the bookmark, so the expected x of 1.5 + 1 = 2.5 shows that playback
    // goes on past it.
    RunOk("kv posable offset rtA x 1");
    RunOk(".glwindow recorder stop");

    // Back to neutral, then play the session.
    for (const char* name : names) RunOk(std::string("kv posable unset ") + name + " xyzhprs");
    RunOk("kv posable set Object.rtObj xy 0 0");
    // The counter is cleared so that only the passes made during playback are counted.
    idlePasses = 0;
    RunOk(".glwindow recorder play " + file);
    // Play returns only when the session has ended, so the poses can be read straight away.
    EXPECT_EQ(Recorder::Instance().GetState(), Recorder::Idle);
    EXPECT_EQ(idlePasses, 3);  // one per time line at resolution 0: begin, mark, end

    EXPECT_EQ(RunOk("kv posable get rtA xyzhs"), "2.500000 -2.000000 3.000000 45.000000 2.000000");
    // The 8 given earlier for p went to Home, so the Current p read here is still 0.
    EXPECT_EQ(RunOk("kv posable get {rt odd [set hacked 1] name} yrp"),
              "7.000000 -30.000000 0.000000");
    EXPECT_EQ(RunOk("kv posable get {rt \"quoted\" {brace}} z"), "11.000000");
    EXPECT_EQ(RunOk("kv posable get Object.rtObj xy"), "4.000000 5.000000");
    EXPECT_EQ(RunOk("kv posable get \"rt line\\nset hacked 2\" x"), "8.000000");
    // The variable would exist if any recorded name had been run as a command.
    EXPECT_EQ(Run("info exists hacked"), TCL_OK);
    EXPECT_EQ(Result(), "0");
    EXPECT_EQ(Run("info exists bgerrors"), TCL_OK);
    // bgerrors is created by the first background error, so its absence means there were none. The
    // text after << is evaluated only when the check fails, and the variable can be read in that
    // case.
    EXPECT_EQ(Result(), "0") << RunOk("set bgerrors");

    // The states live in the program-wide address tree and not in the interpreter, so they are
    // deleted by name before the test ends.
    for (const char* name : names) RunOk(std::string("kv posable delete ") + name);
    RunOk("kv posable delete Object.rtObj");
    std::remove(file.c_str());
}

}  // namespace
