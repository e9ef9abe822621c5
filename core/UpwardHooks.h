// UpwardHooks: every way the program's code calls past its own layer, up to
// a layer above it or up to the user-interface script, in one place.  Code
// calls down by including; where it must reach up, it calls a hook that the
// layer above fills at start-up, or a procedure of ui/visualizer.tcl by its
// name.  Each hook says what it is for, who fills it, and what an empty one
// does, so that every layer runs (and its units are tested) without the
// layers above it.  The installers stay beside what they install.
//
// Function hooks declared here:
//   LongWorkGate()             core -> shell: hold the user's input back while
//                              long work services events, and let it through
//                              after.  Filled by InstallLongWorkInput
//                              (shell/LongWorkInput.cpp), which ToglWindow::
//                              AppInit calls.  Empty: nothing is held.
//                              Also: keep the drawing state (the current GL
//                              context, the bound texture) that long work
//                              in the middle of a draw relies on across the
//                              events it services.  Filled by
//                              InstallGlStateKeeper (shell/GlStateKeeper.cpp),
//                              from the same place.  Empty: nothing kept.
//   PlaybackToolFactory        core -> shell: the tool a playback started from
//                              the script adds to the window's mediator.
//                              Recorder::SetPlaybackToolFactory takes it;
//                              PlaybackTool::InstallFactory (shell/Tools.cpp,
//                              from MainWindow's tool palette) gives it.
//                              Empty: playback runs without a tool.
//   HeightExaggerationSource   pose -> shell: the scene's height exaggeration
//                              that window pose states apply.  WindowPoseState::
//                              SetHeightExaggerationSource takes it; every
//                              ViewManager's constructor gives it
//                              ViewManager::GetHeightExaggeration.  Empty: 1.
//   SceneReadyTest             pose -> whoever knows: whether couplings may
//                              run now.  RelationshipManager::SetSceneReadyTest
//                              takes it; the program gives none, tests do.
//                              Empty: a change is ready on the thread that
//                              built the manager (the Tk thread).
//
// Function hooks declared beside their callers (their types name classes of
// the caller's own layer):
//   FollowWindowQueue::OpenFollowingSubWindow   scene -> shell: opens a
//                              sub-window whose view follows an object, for
//                              the follow requests queued during a pass.
//                              Filled by shell/main.cpp.  Empty: requests are
//                              dropped.
//   RecorderQuery::Busy        core -> tests: whether the recorder records or
//                              plays back.  Filled by tests only.  Empty: the
//                              recorder itself is asked.
//   ConversionSceneHooks()     geodata: the scene's projection as a grid
//                              conversion sees it.  Filled with the one
//                              scene's by default; tests replace it.
//   ViewManager::AnchorFactory within the shell: the anchor every view
//                              manager builds.  Filled by WindowAnchor::
//                              Install (shell/main.cpp).  Empty: no anchor.
//
// Script procedures the program calls: KV_SCRIPT_CALLBACKS below.
#ifndef KV_CORE_UPWARDHOOKS_H
#define KV_CORE_UPWARDHOOKS_H

#include <functional>

class Interactor;
class Recorder;

// What the shell does when the first long work begins and the last ends
// (hold user input back, then let it through).  Null: nothing.
struct LongWorkHooks {
    void (*hold)() = nullptr;
    void (*release)() = nullptr;
    // Around each servicing of events: keep what is current, then put it
    // back (calls pair and may nest).  Null: nothing.
    void (*keep)() = nullptr;
    void (*restore)() = nullptr;
};
// The one set of long-work hooks (core/LongWork.cpp calls them).
LongWorkHooks& LongWorkGate();

// Makes the tool a playback adds to the window's mediator; the recorder
// passes itself.  Answers a new tool that the mediator then owns.
using PlaybackToolFactory = std::function<Interactor*(Recorder& playing)>;

// Answers the height exaggeration window pose states apply.
using HeightExaggerationSource = float (*)();

// Answers true where couplings may run now.
using SceneReadyTest = std::function<bool()>;

// KV_SCRIPT_CALLBACKS: every procedure of ui/visualizer.tcl that the
// program's C++ code calls by name, as ROW(procedure, calling layer, what
// for).  The script defines each one; the units' UiStubs stand in for the
// ones objects and the scene call.  The callers marked "if defined" call
// through EvalTclWordsIfDefined and do nothing when the script leaves the
// procedure out; every other call of a missing procedure is a background
// error.
#define KV_SCRIPT_CALLBACKS(ROW)                                                                          \
    ROW("bgerror", "core", "reports a failed script call on the error stream (TclHost, Recorder)")        \
    ROW("statusMessage", "core", "shows a line in the status line (StatusLine; if defined)")              \
    ROW("progressNotice", "core", "shows how long work goes on, in the status line (LongWork; if defined)") \
    ROW("noteMessage", "core", "keeps a refusal or warning for Help > Messages (Messages; if defined)")   \
    ROW("loadFailed", "core", "tells a failed load's reasons (Messages; if defined)")                    \
    ROW("saveFailed", "core", "tells a failed save's reasons (Messages; if defined)")                    \
    ROW("refused", "core", "tells refused work of no load or save (Messages; if defined)")              \
    ROW("warned", "core", "tells the warnings of work that was done (Messages; if defined)")            \
    ROW("beginRecord", "core", "says recording began (Recorder)")                                        \
    ROW("endRecord", "core", "says recording stopped (Recorder)")                                        \
    ROW("beginPlayback", "core", "says playback began (Recorder)")                                       \
    ROW("endPlayback", "core", "says playback finished (Recorder)")                                      \
    ROW("update", "core", "Tcl's update, which the script wraps so that its idle loop runs one pass "    \
                          "inside (Recorder's playback)")                                                \
    ROW("addobj", "scene", "adds an object's row to the Objects list (Scene3D)")                         \
    ROW("removeobj", "scene", "removes an object's row (Scene3D)")                                       \
    ROW("clearObjectInfo", "scene", "empties the info panel (Scene3D)")                                  \
    ROW("appendObjectInfo", "scene", "adds a line to the info panel (Scene3D)")                          \
    ROW("addOption", "scene", "adds an entry to the Options menu (the scene's Interactivity Hint; the "  \
                              "shell's windows, tools and widgets theirs)")                              \
    ROW("postObjectMenu", "scene", "posts an object's pop-up menu (Object)")                             \
    ROW("addtexture", "scene", "adds a texture's row to the Textures list (Scene3D)")                    \
    ROW("removetexture", "scene", "removes a texture's row (Scene3D; if defined)")                       \
    ROW("retitletexture", "scene", "shows a texture's row anew after its file changed (Scene3D; if "      \
                                   "defined)")                                                            \
    ROW("idleProc", "scene", "the script's idle loop, started again after a scene file's scripts ran "   \
                             "(SceneFileGlue)")                                                          \
    ROW("createObjectMenu", "shell", "builds an object type's Objects cascade and pop-up menu "          \
                                     "(MainWindow)")                                                     \
    ROW("addTool", "shell", "adds a tool to the tool palette (Tool3D)")                                  \
    ROW("cluteditor", "shell", "builds the colour-table editor's window (ClutEditor)")                   \
    ROW("subtogl", "shell", "makes a sub-window's widget (SubWindow)")                                   \
    ROW("subwindowMinimize", "shell", "hides a sub-window (SubWindow)")                                  \
    ROW("subwindowRestore", "shell", "shows a sub-window again (SubWindow)")                             \
    ROW("subwindowDestroy", "shell", "takes a sub-window's widget away (Window3D)")                      \
    ROW("postSubToglMenu", "shell", "posts a window's pop-up menu (Window3D, SubWindow)")                \
    ROW("setWorkspaceHeading", "shell", "shows a window's view heading (Window3D)")                      \
    ROW("setWorkspaceLocation", "shell", "shows a window's view location (Window3D)")                    \
    ROW("setWorkspacePitch", "shell", "shows a window's view pitch (Window3D)")                          \
    ROW("userEvent", "shell", "tells a user notice: a selection, a proximity, a movie's state "          \
                              "(HackInteractor; if defined)")

#endif
