// Window3D: a 3-D view of the scene in one OpenGL widget.  It holds a
// camera and light (WindowCamera), hands its drawing to WindowFrames, its
// events to WindowEvents, its picks to WindowPicking, its sub-windows to
// WindowSubwindows and its own widget sub-commands to WindowCommands.
#ifndef KV_SHELL_WINDOW3D_H
#define KV_SHELL_WINDOW3D_H

#include <string>

#include "core/DrawBaseline.h"
#include "core/DrawContext.h"
#include "core/PickHost.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "shell/WindowCamera.h"
#include "shell/WindowCommands.h"
#include "shell/WindowEvents.h"
#include "shell/WindowFrames.h"
#include "shell/WindowPicking.h"
#include "shell/WindowSubwindows.h"

class Scene3D;
class SubWindow;
class Zb_Widgets;
class WindowPoseState;
class ZoomInteractor;
class ViewNudger;

class Window3D : public ToglWindow, public ViewHost, public PickHost {
public:
    explicit Window3D(Window3D* parent = nullptr);
    ~Window3D() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Run(int argc, char** argv) override;
    void PrepareForPick(void* kind) override;
    void Reshape() override;
    void Display() override;
    int HandleCommand(int objc, Tcl_Obj* const* objv) override;
    const char* ClassName() const override { return "Window3D"; }

    virtual void SetScene(Scene3D* s) { scene = s; }
    virtual void AddObject(Object* object);
    virtual int ScreenX(bool absolute) { (void)absolute; return 0; }
    virtual int ScreenY(bool absolute) { (void)absolute; return 0; }
    virtual void PostMenu(int x, int y);
    virtual void IdleDisplay();
    // This view's anchor drawn inside host's view transformation.
    virtual void DrawAnchor(Window3D* host);
    // The anchors of the sub-windows, drawn in this window.
    virtual void DrawSubWindowAnchors();
    // This view's anchor takes the current pick parity.
    virtual void MarkAnchorForPick();

    // The window's sub-windows (WindowSubwindows): listed and counted as
    // shown or minimized.
    void AddSubWindow(SubWindow* window) { subwindows.Add(window); }
    void RemoveSubWindow(SubWindow* window) { subwindows.Remove(window); }
    void AdjustShownCount(bool shown) { subwindows.AdjustShown(shown); }
    bool HasHiddenSubWindows() const { return subwindows.HasHidden(); }
    // This window outlives its parent: it no longer tells it anything.
    void ForgetParent() { parent = nullptr; }

    Scene3D* GetScene() const { return scene; }
    Window3D* GetParent() const { return parent; }
    ViewManager* GetView() const { return camera.View(); }
    WindowPoseState* GetViewState() const { return camera.State(); }
    ZEB_Light* GetLight() const { return camera.Light(); }
    // A full redraw at the next idle tick.
    void RequestRedraw() { frames.RequestRedraw(); }
    // Draws what is due and refines to the end now, as the idle ticks would
    // (a saved picture is the view as it ends up, labels and all).  Answers
    // whether the view got there; a view still moving, or the refinement
    // held by another window, is left as it is.  Changes the front buffer.
    bool RefineToEnd() { return frames.RefineToEnd(); }

    // Sets the view to show the whole scene (only: that object) from the
    // south and above; asHome makes that the home view too.  False, with
    // the view unchanged, when there is nothing to frame.
    bool FrameView(Object* only, bool asHome);
    // Where object lies when nothing of it is inside this window's view
    // (OutsideView::WhereText), else "" (also for an object of no extent
    // yet, or a view not turned by heading and pitch alone).
    std::string WhereOutsideView(Object* object);

    // Unprojects the event's pointer position; redraws once when nothing is
    // under it.  False when it still finds nothing.
    bool PointUnderPointer(InteractionEvent* event, double point[3], double* depth);
    // The window seen as a 3-D window, or null for another kind.
    static Window3D* FromToglWindow(ToglWindow* window);
    // The state every object and overlay drawn in this window starts from,
    // and whether this display gives quad-buffer stereo (asked once per
    // window).
    const DrawBaseline* OverlayBaseline() const override { return &baseline; }
    bool QuadBufferStereo() override { return frames.StereoAvailable(); }

    // ViewHost.
    ViewManager* GetViewManager() override { return camera.View(); }
    Window3D* AsWindow3D() override { return this; }
    ToglWindow* AsToglWindow() override { return this; }
    InputMediator& ViewMediator() override { return mediator; }
    ViewHost* ParentView() override { return parent; }
    int ViewScreenX(bool absolute) override { return ScreenX(absolute); }
    int ViewScreenY(bool absolute) override { return ScreenY(absolute); }
    void MainWindowSize(int& w, int& h) override;
    void PreparePick(int kind) override;
    Scene3D* ViewScene() override { return scene; }
    bool PerspectiveFollowsWindow() override { return ViewMovesWithWindow != 0; }
    void RebindViewState() override;

    // PickHost: answered by the window's picking.
    bool MakePickCurrent() override { return picking.MakeCurrent(); }
    bool BeginPickTransform() override { return picking.BeginTransform(); }
    void EndPickTransform() override { picking.EndTransform(); }
    const DrawContext& PickContext() override { return picking.Context(); }
    void LockViewTo(Pickable* picked) override { picking.LockViewTo(picked); }

    // Linked as viewMovesWithWindow.
    static int ViewMovesWithWindow;

protected:
    // The view pose and light this window draws from.
    WindowCamera camera;
    // The state every object and overlay of this window starts from.
    const DrawBaseline baseline = DrawBaseline::Window();
    Scene3D* scene = nullptr;
    Window3D* parent = nullptr;
    // The window's interactors, made when it runs.
    Zb_Widgets* widgets = nullptr;
    ZoomInteractor* zoom = nullptr;
    ViewNudger* nudger = nullptr;
    // The window's parts, each reaching of the window only what its
    // struct names.
    WindowFrames frames{{*this, camera, baseline, scene, widgets, [this]() { DrawSubWindowAnchors(); },
                         [this]() { IdleDisplay(); }}};
    WindowSubwindows subwindows{{*this, baseline}};
    WindowPicking picking{{*this, camera, frames, subwindows, scene}};
    WindowEvents events{{*this, camera, frames, scene, widgets, [this]() { IdleDisplay(); },
                         [this](int x, int y) { PostMenu(x, y); }, [this]() { return FrameView(nullptr, false); },
                         [this](InteractionEvent* event, double point[3]) {
                             return PointUnderPointer(event, point, nullptr);
                         }}};
    WindowCommands commands{{camera, subwindows, scene, zoom, [this](Object* only) { return FrameView(only, false); }}};
};

#endif
