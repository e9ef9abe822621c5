// The zoom-window, recording and playback tools; see Tools.h.
#include "shell/Tools.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "core/FileCheck.h"
#include "core/InputMediator.h"
#include "core/Recorder.h"
#include "pose/PoseState.h"
#include "scene/RulerPost.h"
#include "scene/Scene3D.h"
#include "shell/SubWindow.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "shell/Window3D.h"

namespace {
constexpr long spaceKey = 32;
constexpr long starKey = '*';

// The folder the session files are read from and written to.
std::string WorkingFolder() {
    char path[4096];
    return getcwd(path, sizeof path) ? path : "the working folder";
}
}  // namespace

double ZoomWindowTool::ZoomFactor(double pixelSize, double depth, int minSide) {
    if (!(depth > 0.0)) return 1.0;  // a point on or behind the eye: no zoom
    return pixelSize / depth * minSide * 0.008333333333333333;
}

int RulerTool::HandleEvent(uint32_t code, InteractionEvent* event) {
    const int r = Tool3D::HandleEvent(code, event);
    if (r != 0) return r;
    if ((code & EV_APPLICATION) || !(code & EV_BUTTON1) || !(code & EV_PRESS) || !event) return 0;
    Window3D* window = Window3D::FromToglWindow(ToglWindow::Of(event));
    double point[3];
    if (!window || !window->GetScene() || !window->PointUnderPointer(event, point, nullptr)) return -1;
    window->AddObject(new RulerPost(window->GetScene()->GetOrigin(), point[0], point[1], point[2]));
    return -1;
}

int ZoomWindowTool::HandleEvent(uint32_t code, InteractionEvent* event) {
    const int r = Tool3D::HandleEvent(code, event);
    if (r != 0) return r;
    if (code != EventCode::ClickEvent() || !event) return 0;
    InteractionEvent* click = reinterpret_cast<InteractionEvent*>(event->datum1);
    if (!click || !(click->code & EV_BUTTON1)) return 0;
    Window3D* window = Window3D::FromToglWindow(ToglWindow::Of(click));
    double point[3];
    if (!window || !window->PointUnderPointer(click, point, nullptr)) return -1;
    ViewManager* view = window->GetView();
    const int minSide = std::min(window->GetWidth(), window->GetHeight());
    const double zoom = ZoomFactor(view->GetPixelSize(), view->DepthMeasure(point), minSide);
    const double scale = window->GetViewState()->GetScale(PoseCurrentScale) * zoom;
    window->AddSubWindow(new SubWindow(window, point, scale));
    return -1;
}

int RecordingTool::Activate() {
    if (recorder.GetState() & Recorder::Playing) return Refuse("Record refused: a session is playing back");
    if (recorder.Record("test.tcl") == 0) return 1;
    // The file if it is there, else the folder it would be made in.
    const bool there = access("test.tcl", F_OK) == 0;
    const std::string why = access(there ? "test.tcl" : ".", W_OK) == 0 ? "it cannot be opened" : std::strerror(errno);
    return Refuse("Record refused: test.tcl cannot be written in " + WorkingFolder() + " (" + why + ")");
}

bool RecordingTool::IsEscape(uint32_t code, InteractionEvent* event) {
    if (!(code & EV_KEYPRESS) || (code & EV_APPLICATION) || !event || event->datum1 != starKey) return false;
    recorder.Stop();
    return true;
}

int RecordingTool::HandleEvent(uint32_t code, InteractionEvent* event) {
    const int r = Tool3D::HandleEvent(code, event);
    if (r != 0) return r;
    if ((code & EV_KEYPRESS) && (code & EV_INPUT) && !(code & EV_APPLICATION) && event && event->datum1 == spaceKey) {
        if (recorder.GetState() == Recorder::Recording)
            recorder.Pause();
        else if (recorder.GetState() == Recorder::RecordingPaused)
            recorder.Record(nullptr);
    }
    return 0;
}

int PlaybackTool::Activate() {
    if (recorder.GetState() & Recorder::Recording) {
        // Joining now would swallow the '*' that ends the recording.
        return Refuse("Playback refused: a session is being recorded; stop it with '*' first");
    }
    if (recorder.GetState() != Recorder::Idle) {
        started = 1;
        return 1;
    }
    started = 0;
    if (recorder.OpenForPlayback("demo.tcl") == 0) return 1;
    const std::string problem = FileCheck::Problem("demo.tcl");
    if (problem == "No such file")
        return Refuse("Playback refused: no session file demo.tcl in " + WorkingFolder() +
                      "; record one with '*' (it is written to test.tcl) and rename it demo.tcl");
    return Refuse("Playback refused: demo.tcl " + (problem.empty() ? "cannot be read" : problem));
}

int PlaybackTool::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!started) {
        started = 1;
        inPlayback = true;
        recorder.PlayState(this);
        // Still ours while the notice goes round: the chain that called us
        // removes us on our answer, and must be the only one to.
        WindowEventMediator().PostEvent(ResetInteraction);
        inPlayback = false;
        return -1;
    }
    // A playback that ended without us (it was the script's) lets us go;
    // never from inside our own, whose caller still holds our place.
    if (!inPlayback && recorder.GetState() == Recorder::Idle) return -1;
    if (code & EV_APPLICATION) return 0;
    if ((code & EV_KEYPRESS) && event && (event->datum1 == starKey || event->datum1 == key)) return 1;
    if ((code & 0x7FC0) && event)
        if (ToglWindow* window = ToglWindow::Of(event)) FollowPointer(window, event->x, event->y);
    return 0;
}

// Moves the real pointer to a replayed position.  Every warp comes back as
// motion at once (the generated event) and again later (the X server's, even
// for a warp to where the pointer is): neither may warp again, or the
// playback's updates would never run out of events.  The pointer is already
// where the last warp put it, so a position equal to that one is left alone.
void PlaybackTool::FollowPointer(ToglWindow* window, int x, int y) {
    if (window == warpedWindow && x == warpedX && y == warpedY) return;
    warpedWindow = window;
    warpedX = x;
    warpedY = y;
    window->WarpPointer(x, y);
}

void PlaybackTool::InstallFactory(Recorder& recorder) {
    recorder.SetPlaybackToolFactory([](Recorder& playing) -> Interactor* {
        PlaybackTool* tool = new PlaybackTool(playing);
        // The recorder is playing already: activation only marks the tool
        // started, so that its first event does not start a playback again.
        tool->Activate();
        return tool;
    });
}
