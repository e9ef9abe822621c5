// Sub-windows: their widget from the script, their view and light coupled to
// the parent's, and their own commands.
#include "shell/SubWindow.h"

#include <cmath>

#include "scene/Scene3D.h"
#include "shell/FramedView.h"
#include "core/NumberReaders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/TclWords.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/ToglAdapter.h"
#include "shell/ZEB_Light.h"

// Runs a window that hangs on a parent window. Create takes over the parent's scene, has the
// script make the widget and ties the view to the parent's; Run later adds the lock between the
// two lights. Script commands arrive in HandleCommand, which shows or hides the window, records
// its placement, and switches locks or copies view components between the two views. Changes of
// view, size, placement or visibility are posted to the parent as a SubWindowChanged event. The
// lock flags mirror what was asked of the parent lock and have to change together with it.
int SubWindow::Behavior = 1;
int SubWindow::Count = 0;

namespace {

// Shared by all sub-windows: the first one to run registers the words, and later ones skip it.
bool subWindowCommandsRegistered = false;
const char* const subWindowCommands[] = {
    "minimize", "positionUpdated", "restore", "view_set", "view_lock_scale", "view_lock_position",
    "view_lock_rotate_x", "view_lock_rotate_y", "view_set_scale", "view_get_scale", "view_set_position",
    "view_get_position", "view_set_rotate_x", "view_get_rotate_x", "view_set_rotate_y", "view_get_rotate_y",
    "lighting"};

}  // namespace

SubWindow::SubWindow(Window3D* p, bool overview) : Window3D(p), isOverview(overview) { Create(); }

// The order matters. The parent's view is copied first, so that an explicit position or scale
// overrides it, and the result becomes the home pose last. A null position or a scale of 0 keeps
// what was there.
SubWindow::SubWindow(Window3D* p, const double* position, double scale) : Window3D(p) {
    if (p) camera.View()->CopyViewFrom(p->GetView());
    Create();
    if (position)
        camera.State()->SetPosition(static_cast<float>(position[0]), static_cast<float>(position[1]),
                               static_cast<float>(position[2]), PoseCurrentPosition);
    if (scale != 0.0) camera.State()->SetScale(static_cast<float>(scale), PoseCurrentScale);
    camera.State()->setPoseInfoFromTo(PoseCurrent | PoseAllComponents, PoseHome | PoseAllComponents);
}

SubWindow::~SubWindow() {
    delete lightingLock;
    if (parent) {
        camera.View()->DetachAnchor(parent);
        // A minimised window was already taken off the parent's shown count by SetShown, so only a
        // shown one is subtracted here.
        if (shown) parent->AdjustShownCount(false);
        parent->RemoveSubWindow(this);
        parent->Mediator().PostEvent(EventCode::SubWindowChanged());
    }
}

void SubWindow::TellParent() {
    if (parent) parent->Mediator().PostEvent(EventCode::SubWindowChanged());
}

void SubWindow::Create() {
    shown = true;
    anchorShown = !isOverview;
    if (parent) SetScene(parent->GetScene());

    // The name serves both as the widget's last path element and as the view state's address; a
    // Count of 2 gives "sub2".
    name = "sub" + std::to_string(Count);
    if (Interp) Tcl_SetObjResult(Interp, Tcl_NewStringObj(name.c_str(), -1));
    camera.State()->SetAddress(name.c_str(), false);
    if (camera.State()->GetAddress()) WindowGroup()->AddChild(camera.State()->GetAddress());

    // The names and identifiers are the program's own, so the text is
    // composed as the script expects it.
    std::string parentIdent = parent ? ToglAdapter::Ident(parent->GetTogl()) : "";
    std::string overviewOption = isOverview ? "-overview 1" : "";
    // Behavior 3 puts the widget's path beneath the parent's and gives no size; otherwise the path
    // hangs directly off "." and the size is 380 x 285.
    if (Behavior == 3)
        EvalTcl("subtogl $toglPath(" + parentIdent + ")." + name + " " + overviewOption + " -parent " +
                parentIdent + " -double true -depth true");
    else
        EvalTcl("subtogl ." + name + " " + overviewOption + " -parent " + parentIdent +
                " -width 380 -height 285 -double true -depth true");
    // A script that made no widget leaves this window pending; the next
    // window made replaces it.

    viewSetLock = rotateXLock = rotateYLock = scaleLock = positionLock = false;
    // A lock that already targets the parent's view state is left as it is.
    WindowLock* lock = camera.View()->GetParentLock();
    if (parent && lock && lock->GetTarget(0) != parent->GetViewState()) camera.View()->AttachParent(parent->GetView());
    if (!anchorShown) camera.View()->SetAnchorEnabled(false);
    if (isOverview && parent) {
        // The lock bits and positionLock are set together. Were the flag left false, a later
        // "view_lock_position 0" would look like no change to Lock and the position would stay
        // locked.
        camera.View()->ParentLockAdd(0x1500);
        positionLock = true;
        camera.State()->SetPitchHeading(90.0f, 0.0f, PoseCurrentOrientation);
        camera.State()->SetScale(static_cast<float>(OverviewScale()), PoseCurrentScale);
        // Copied after the pitch and scale are set, so that going home returns to this framed
        // view.
        camera.State()->setPoseInfoFromTo(PoseCurrent | PoseAllComponents, PoseHome | PoseAllComponents);
    }
}

// The overview opens framed: looking down on the parent's centre, at the
// scale that shows the whole scene round it; with nothing to show, a fifth
// of the parent's scale.
double SubWindow::OverviewScale() {
    const double fallback = 0.2 * parent->GetViewState()->GetScale(PoseCurrentScale);
    double bounds[6];
    if (!scene || !scene->FramingBounds(nullptr, bounds)) return fallback;
    // This local camera hides the member of the same name for the rest of the function.
    FramedView::Camera camera;
    // The widget may not have its size yet: it is made 380 x 285.
    camera.width = width > 0 ? width : 380;
    camera.height = height > 0 ? height : 285;
    camera.exaggeration = ViewManager::GetHeightExaggeration();
    double centre[3] = {0, 0, 0};
    if (const float* p = parent->GetViewState()->GetPosition(PoseCurrentPosition))
        for (int a = 0; a < 3; ++a) centre[a] = p[a];
    // The 90 degrees match the pitch Create gives an overview; the two have to change together.
    const double scale = FramedView::ScaleToShow(bounds, camera, centre, 90.0);
    // A scale that is infinite, not a number, not positive, or 1e12 and above gives way to the
    // fallback.
    return std::isfinite(scale) && scale > 0 && scale < 1e12 ? scale : fallback;
}

void SubWindow::Run(int argc, char** argv) {
    Window3D::Run(argc, argv);
    if (!subWindowCommandsRegistered) {
        subWindowCommandsRegistered = true;
        for (const char* word : subWindowCommands) ToglAdapter::RegisterSubcommand(word);
    }
    // Needs a light on both sides; without one no lock is made, and the "lighting" command then
    // does nothing. A second Run keeps the existing lock.
    if (!lightingLock && parent && parent->GetLight() && camera.Light()) {
        // The two lights' directions follow each other.
        lightingLock = new PosableStateLock(this, camera.Light()->GetPosableState(), parent->GetLight()->GetPosableState(),
                                            PoseForward | PoseReverse | 0x1500);
    }
}

// Returns 0 when done or when nothing had to change, and 1 when the script failed. The flag and
// the parent's count change only after the script succeeds, so the two stay in step.
int SubWindow::SetShown(bool show) {
    if (shown == show) return 0;
    std::string ident = ToglAdapter::Ident(togl);
    if (EvalTclWords({show ? "subwindowRestore" : "subwindowMinimize", ident})) return 1;
    shown = show;
    if (parent) parent->AdjustShownCount(show);
    TellParent();
    camera.View()->SetAnchorEnabled(true);
    camera.View()->SetAnchorMinimized(!show);
    return 0;
}

bool SubWindow::LightingLocked() {
    // Tests the same 0x1500 bits that "lighting unlock" suspends, so a suspended lock counts as
    // unlocked although the object still exists.
    return lightingLock && (lightingLock->EffectiveMask(PoseForward | PoseReverse) & 0x1500);
}

// The values start at objv[2], after the widget and the subcommand. "positionUpdated 10 20" has
// objc 4: it moves the window and keeps its size. A lone x is checked but not stored, as x and y
// are taken only as a pair.
int SubWindow::PositionUpdated(int objc, Tcl_Obj* const* objv) {
    // Read all before storing any: a word that does not fit an int changes nothing.
    long words[4] = {placedX, placedY, placedWidth, placedHeight};
    for (int i = 2; i < objc && i < 6; ++i) {
        const char* text = TclWord(objc, objv, i);
        long value = 0;
        if (!ReadWholeNumber(text, long(INT_MIN), long(INT_MAX), value)) {
            Tcl_SetObjResult(Interp, Tcl_ObjPrintf("expected a whole number from -2147483648 to 2147483647 but got "
                                                   "\"%s\"\nusage: %s positionUpdated <x> <y> "
                                                   "?<width> ?<height>??", text, TclWord(objc, objv, 0)));
            return TCL_ERROR;
        }
        words[i - 2] = value;
    }
    // Placements are clamped like event coordinates: ScreenX and ScreenY add them up.
    if (objc >= 4) {
        placedX = ClampEventCoordinate(words[0]);
        placedY = ClampEventCoordinate(words[1]);
    }
    if (objc >= 5) placedWidth = ClampEventCoordinate(words[2]);
    if (objc >= 6) placedHeight = ClampEventCoordinate(words[3]);
    TellParent();
    if (ViewMovesWithWindow && objc < 5) Display();
    return TCL_OK;
}

int SubWindow::ScreenX(bool absolute) {
    int parentAbsolute = parent ? parent->ScreenX(true) : 0;
    int parentRelative = parent ? parent->ScreenX(false) : 0;
    // An odd Behavior means the placement is relative to the parent, an even one that it is
    // absolute. With placedX 30, a parent at 100 absolute and 10 relative, odd gives 130 absolute
    // and 30 relative, even gives 30 and 20.
    if (Behavior & 1) return absolute ? parentAbsolute + placedX : placedX;
    return absolute ? placedX : placedX - parentRelative;
}

int SubWindow::ScreenY(bool absolute) {
    int parentAbsolute = parent ? parent->ScreenY(true) : 0;
    int parentRelative = parent ? parent->ScreenY(false) : 0;
    if (Behavior & 1) return absolute ? parentAbsolute + placedY : placedY;
    return absolute ? placedY : placedY - parentRelative;
}

int SubWindow::Lock(bool& stored, uint32_t bits, int objc, Tcl_Obj* const* objv) {
    if (objc < 3) return TCL_OK;  // a missing word is never read
    const bool on = ReadFlag(TclWord(objc, objv, 2));  // any size of number, no overflow
    // Asking for the state already held does nothing, so the bits are added or removed once per
    // change.
    if (on == stored) return TCL_OK;
    if (on)
        camera.View()->ParentLockAdd(bits);
    else
        camera.View()->ParentLockRemove(bits);
    stored = on;
    return TCL_OK;
}

// Expects a word that starts with "view_set_" or "view_get_", both nine characters, as
// HandleCommand checks. The rest picks the component: "view_set_scale" gives 0x15 with
// PoseForward, "view_get_scale" gives 0x15 alone.
int SubWindow::CopyComponent(const std::string& word) {
    const bool set = word.compare(0, 9, "view_set_") == 0;
    const std::string component = word.substr(9);
    uint32_t mask;
    if (component == "scale")
        mask = 0x15;
    else if (component == "position")
        mask = 0x1500;
    else if (component == "rotate_x")
        mask = 0x10000;
    else if (component == "rotate_y")
        mask = 0x40000;
    else {
        // An unknown component fails with an empty result, so the script sees an error without a
        // message.
        Tcl_ResetResult(Interp);
        return TCL_ERROR;
    }
    if (set) mask |= PoseForward;
    camera.View()->CopyComponent(mask);
    return TCL_OK;
}

int SubWindow::HandleCommand(int objc, Tcl_Obj* const* objv) {
    const std::string word = TclWord(objc, objv, 1);
    if (word == "minimize") return SetShown(false) ? TCL_ERROR : TCL_OK;
    if (word == "positionUpdated") return PositionUpdated(objc, objv);
    if (word == "restore") return SetShown(true) ? TCL_ERROR : TCL_OK;
    if (word == "view_set") return Lock(viewSetLock, PoseForward | PoseSubWindowMark, objc, objv);
    if (word == "view_lock_scale") return Lock(scaleLock, PoseScaleRelative, objc, objv);
    if (word == "view_lock_position") return Lock(positionLock, 0x1500, objc, objv);
    if (word == "view_lock_rotate_x") return Lock(rotateXLock, PosePitchRelative, objc, objv);
    if (word == "view_lock_rotate_y") return Lock(rotateYLock, PoseHeadingRelative, objc, objv);
    // The plain "view_set" is a lock switch and lacks the trailing underscore, so it does not
    // match here.
    if (word.compare(0, 9, "view_set_") == 0 || word.compare(0, 9, "view_get_") == 0) return CopyComponent(word);
    if (word == "lighting") {
        if (lightingLock) {
            // Any word other than "unlock" locks again. Suspending keeps the lock object, which is
            // what lets Restore bring it back.
            if (std::string(TclWord(objc, objv, 2)) == "unlock")
                lightingLock->Suspend(0x1500);
            else
                lightingLock->Restore();
        }
        return TCL_OK;
    }
    return Window3D::HandleCommand(objc, objv);
}

int SubWindow::HandleEvent(uint32_t code, InteractionEvent* event) {
    const bool homeKey = (code & EV_KEYPRESS) && !(code & EV_APPLICATION) && event && event->datum1 == 'h';
    if (code == EventCode::ViewChanged() || homeKey) {
        // The base class acts first, so the parent hears of the view after it was handled. The
        // event counts as handled whatever the base returned.
        Window3D::HandleEvent(code, event);
        TellParent();
        return 1;
    }
    return Window3D::HandleEvent(code, event);
}

void SubWindow::Reshape() {
    Window3D::Reshape();
    TellParent();
}

void SubWindow::IdleDisplay() {
    Window3D::IdleDisplay();
    // While a change is under way, such as a drag by ScaleDrag, the parent is told at each idle
    // redraw and not just at the end.
    if (camera.State()->isInContinuousChange()) TellParent();
}

void SubWindow::DrawAnchor(Window3D* host) {
    if (anchorShown) Window3D::DrawAnchor(host);
}

void SubWindow::DrawSubWindowAnchors() {
    Window3D::DrawSubWindowAnchors();
    // An overview starts with its position locked, so the parent's anchor appears in it only after
    // "view_lock_position" is switched off.
    if (isOverview && !positionLock && parent) {
        DrawStep step(&baseline);
        parent->DrawAnchor(this);
    }
}

void SubWindow::PrepareForPick(void* kind) {
    Window3D::PrepareForPick(kind);
    // Repeats the condition of DrawSubWindowAnchors, so that the parent's anchor can be picked
    // just when it is drawn; change both together. The pointer carries a small integer and is
    // never dereferenced.
    if (reinterpret_cast<intptr_t>(kind) == 2 && isOverview && !positionLock && parent) parent->MarkAnchorForPick();
}

void SubWindow::SetAnchorShown(bool on) {
    anchorShown = on;
    camera.View()->SetAnchorEnabled(on);
}

void SubWindow::PostMenu(int x, int y) {
    // The lock and unlock entries are opposites, so one of them is active at a time; with no
    // lighting lock at all, "Lock Lighting" is the active one.
    const bool locked = LightingLocked();
    const bool restorable = HasHiddenSubWindows();
    EvalTclWords({"postSubToglMenu", ToglAdapter::Ident(togl), std::to_string(x), std::to_string(y),
                  std::string("entryconfigure {Restore Subwindows} -state ") + (restorable ? "active" : "disabled"),
                  std::string("entryconfigure {Lock Lighting} -state ") + (locked ? "disabled" : "active"),
                  std::string("entryconfigure {Unlock Lighting} -state ") + (locked ? "active" : "disabled")});
}
