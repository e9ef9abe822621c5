// SubWindow: a secondary 3-D view of the same scene belonging to a parent
// window.  The script creates its widget (subtogl); it can be minimized and
// restored, reports its placement, couples its view to the parent's view
// component by component through the "lockToParent" coupling, and its light
// to the parent's light.  An overview looks straight down on the parent.
#ifndef KV_SHELL_SUBWINDOW_H
#define KV_SHELL_SUBWINDOW_H

#include <string>

#include "shell/Window3D.h"

class PosableStateLock;

class SubWindow : public Window3D {
public:
    // An overview (overview set) or a plain sub-window of parent.
    SubWindow(Window3D* parent, bool overview);
    // A sub-window with the parent's view, moved to position (when given)
    // and scaled to scale (when not 0).
    SubWindow(Window3D* parent, const double* position, double scale);
    ~SubWindow() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Run(int argc, char** argv) override;
    void Reshape() override;
    int HandleCommand(int objc, Tcl_Obj* const* objv) override;
    const char* ClassName() const override { return "SubWindow"; }
    int ScreenX(bool absolute) override;
    int ScreenY(bool absolute) override;
    void PostMenu(int x, int y) override;
    void IdleDisplay() override;
    void PrepareForPick(void* kind) override;
    // Only while this view's anchor is shown in the parent.
    void DrawAnchor(Window3D* host) override;
    // An overview whose position is free also shows the parent's view.
    void DrawSubWindowAnchors() override;
    void SetAnchorShown(bool shown);

    // Shows or minimizes the window through the script; 0, or 1 when the
    // script refused and nothing changed.
    int SetShown(bool show);
    bool IsShown() const { return shown; }
    int PlacedWidth() const { return placedWidth; }
    int PlacedHeight() const { return placedHeight; }
    const std::string& Name() const { return name; }
    bool LightingLocked();

    // Linked as subwindowsBehavior (1) and subWindowCount (0).
    static int Behavior;
    static int Count;

private:
    // The scale an overview opens at (see the definition).
    double OverviewScale();
    void Create();
    int PositionUpdated(int objc, Tcl_Obj* const* objv);
    // The five lock words: b (read as a whole number) turns bits of the
    // lockToParent coupling on or off, once per change of the stored byte.
    int Lock(bool& stored, uint32_t bits, int objc, Tcl_Obj* const* objv);
    // view_set_<component> / view_get_<component>: one-time copies.
    int CopyComponent(const std::string& word);
    void TellParent();

    bool shown = true;
    bool isOverview = false;
    bool anchorShown = true;
    bool viewSetLock = false;
    bool rotateXLock = false;
    bool rotateYLock = false;
    bool scaleLock = false;
    bool positionLock = false;
    int placedX = 0, placedY = 0, placedWidth = 0, placedHeight = 0;
    PosableStateLock* lightingLock = nullptr;
    std::string name;
};

#endif
