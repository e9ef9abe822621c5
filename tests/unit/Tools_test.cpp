// The playback tool of a playback the script starts: with the palette's
// factory installed, the recorder puts an activated playback tool at the
// head of the window-event chain for the length of the session (it swallows
// '*' and '>' and lets notices pass) and takes it away afterwards.
#include <gtest/gtest.h>

#include <string>

#include "core/InputMediator.h"
#include "core/Recorder.h"
#include "shell/Tools.h"
#include "TestFiles.h"

namespace {

// The playback tool in the window-event chain, or null.
PlaybackTool* ToolInChain() {
    for (InputMediator::Node* node = WindowEventMediator().Head(); node && node->next; node = node->next)
        if (PlaybackTool* tool = dynamic_cast<PlaybackTool*>(node->interactor)) return tool;
    return nullptr;
}

struct ScriptPlayback : ::testing::Test {
    Tcl_Interp* interp = nullptr;
    std::string file;
    // What the session's probe line saw.
    bool sawTool = false;
    bool toolAtHead = false;
    int keyAnswer = -2, noticeAnswer = -2, idleAnswer = -2;

    // The session line "probe": looks at the chain while the session plays.
    static int Probe(ClientData cd, Tcl_Interp*, int, Tcl_Obj* const[]) {
        ScriptPlayback* self = static_cast<ScriptPlayback*>(cd);
        PlaybackTool* tool = ToolInChain();
        self->sawTool = tool != nullptr;
        if (!tool) return TCL_OK;
        self->toolAtHead = WindowEventMediator().Head()->interactor == tool;
        InteractionEvent key(EV_KEYPRESS | EV_INPUT);
        key.datum1 = '>';
        self->keyAnswer = tool->HandleEvent(key.code, &key);
        self->noticeAnswer = tool->HandleEvent(ResetInteraction, nullptr);
        InteractionEvent tick(IdleTick);
        self->idleAnswer = tool->HandleEvent(IdleTick, &tick);
        return TCL_OK;
    }

    void SetUp() override {
        interp = Tcl_CreateInterp();
        Tcl_CreateObjCommand(interp, "probe", &ScriptPlayback::Probe, this, nullptr);
        Tcl_Eval(interp, "proc .glwindow {args} {}\n"
                         "foreach p {beginPlayback endPlayback} {proc $p {} {}}");
        Recorder::Instance().LinkVariables(interp);
        file = TempPath("script_playback.tcl");
        WriteFile(file, "probe\n#:0.1\n");
    }
    void TearDown() override {
        Recorder::Instance().Stop();
        Tcl_UnlinkVar(interp, "recordingState");
        Tcl_UnlinkVar(interp, "recorderResolution");
        Recorder::Instance().SetInterp(nullptr);
        Tcl_DeleteInterp(interp);
    }
};

TEST_F(ScriptPlayback, FactoryToolPlaysAlongAndLeaves) {
    PlaybackTool::InstallFactory(Recorder::Instance());
    ASSERT_EQ(Recorder::Instance().Play(file.c_str()), 0);
    EXPECT_TRUE(sawTool);
    EXPECT_TRUE(toolAtHead);
    // Activated: it swallows the playback key instead of starting a second
    // playback, and stays for notices and idle ticks.
    EXPECT_EQ(keyAnswer, 1);
    EXPECT_EQ(noticeAnswer, 0);
    EXPECT_EQ(idleAnswer, 0);
    EXPECT_EQ(Recorder::Instance().GetState(), Recorder::Idle);
    EXPECT_EQ(ToolInChain(), nullptr);
}

TEST_F(ScriptPlayback, WithoutTheFactoryNoToolJoins) {
    ASSERT_EQ(Recorder::Instance().Play(file.c_str()), 0);
    EXPECT_FALSE(sawTool);
    EXPECT_EQ(ToolInChain(), nullptr);
}

}  // namespace
