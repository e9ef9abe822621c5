// The main window's tools: a ruler post at a pressed point ('r'), a zoomed
// sub-window at a clicked point ('z'),
// recording a session to "test.tcl" ('*', space pauses and resumes) and
// playing "demo.tcl" back ('>').
#ifndef KV_SHELL_TOOLS_H
#define KV_SHELL_TOOLS_H

#include "shell/Tool3D.h"

class Recorder;
class ToglWindow;

class RulerTool : public Tool3D {
public:
    RulerTool() { key = 'r'; }
    std::string GetName() const override { return "Ruler"; }
    // The next button-1 press plants a ruler post at the scene point under
    // the pointer and ends the tool; a press over nothing just ends it.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
};

class ZoomWindowTool : public Tool3D {
public:
    ZoomWindowTool() { key = 'z'; }
    std::string GetName() const override { return "Zoom Window"; }
    // The next button-1 click opens the sub-window and ends the tool.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // The scale of the zoomed view: p / d x m / 120 for pixel size p, the
    // point's depth d and the smaller viewport side m, times the view's.
    static double ZoomFactor(double pixelSize, double depth, int minSide);
};

class RecordingTool : public Tool3D {
public:
    explicit RecordingTool(Recorder& recorder) : recorder(recorder) { key = '*'; }
    std::string GetName() const override { return "Record"; }
    // Starts recording to "test.tcl"; -1 while playing or when it fails.
    int Activate() override;
    // '*' stops the recording and ends the tool.
    bool IsEscape(uint32_t code, InteractionEvent* event) override;
    // The space bar pauses and resumes.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

private:
    Recorder& recorder;
};

class PlaybackTool : public Tool3D {
public:
    explicit PlaybackTool(Recorder& recorder) : recorder(recorder) { key = '>'; }
    std::string GetName() const override { return "Playback"; }
    // Opens "demo.tcl"; refused while a session is recorded, so that '*'
    // can still stop the recording.
    int Activate() override;
    // The first event plays the whole session; events replayed meanwhile
    // move the pointer after them.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // Makes the recorder build an activated playback tool of its own for
    // each playback the script starts, so that such a playback too moves
    // the pointer after the replayed events and swallows '*' and '>'.
    static void InstallFactory(Recorder& recorder);

private:
    void FollowPointer(ToglWindow* window, int x, int y);

    Recorder& recorder;
    int started = 0;
    bool inPlayback = false;
    // Where the last warp put the pointer.
    ToglWindow* warpedWindow = nullptr;
    int warpedX = 0;
    int warpedY = 0;
};

#endif
