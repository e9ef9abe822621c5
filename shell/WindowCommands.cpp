// The 3-D window's own sub-commands; see WindowCommands.h.
#include "shell/WindowCommands.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "core/NumberReaders.h"
#include "core/TclHost.h"
#include "core/TclWords.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "shell/KvCommand.h"
#include "shell/ToglAdapter.h"
#include "shell/ViewManager.h"
#include "shell/WindowAnchor.h"
#include "shell/WindowCamera.h"
#include "shell/WindowSubwindows.h"
#include "shell/ZoomInteractor.h"

// The window's own sub-commands, each answered by one member.
const WindowCommands::Command WindowCommands::Table[] = {
    {"overview", &WindowCommands::OverviewCommand},
    {"restoreSubwindows", &WindowCommands::RestoreSubwindowsCommand},
    {"limitScale", &WindowCommands::LimitScaleCommand},
    {"createSubwindow", &WindowCommands::CreateSubwindowCommand},
    {"lockTo", &WindowCommands::LockTo},
    {"inParent", &WindowCommands::InParentCommand},
    {"setHeightExaggeration", &WindowCommands::SetHeightExaggerationCommand},
    {"plotPoint", &WindowCommands::PlotPoint},
    {"getHeightExaggeration", &WindowCommands::GetHeightExaggerationCommand},
    {"useHeightExaggeration", &WindowCommands::UseHeightExaggerationCommand},
    {"distanceToFarPlane", &WindowCommands::DistanceToFarPlaneCommand},
    {"getEyepoint", &WindowCommands::GetEyepointCommand},
    {"wheel", &WindowCommands::WheelCommand},
    {"frame", &WindowCommands::FrameCommand},
};

// The words come from the same table that Handle searches, so one new entry in Table both
// announces a sub-command to the adapter and gives it its member.
void WindowCommands::Register() {
    for (const Command& command : Table) ToglAdapter::RegisterSubcommand(command.word);
}

bool WindowCommands::Handle(int objc, Tcl_Obj* const* objv, int& result) {
    // The comparison is exact and case-sensitive: "lockTo" matches, "lockto" does not. When no
    // entry matches, result keeps whatever the caller had in it, so it may be read only after a
    // true answer.
    const std::string word = TclWord(objc, objv, 1);
    for (const Command& command : Table)
        if (word == command.word) {
            result = (this->*command.member)(objc, objv);
            return true;
        }
    return false;
}

// Couples the named posable's state with this window's view state. An object lock held by the view
// manager is used where it applies; otherwise the pair gets a PosableStateLock, and a repeated
// call reconfigures the existing one.
int WindowCommands::LockTo(int objc, Tcl_Obj* const* objv) {
    Tcl_Interp* interp = KvCommand::KvInterp ? KvCommand::KvInterp : TclHost::Interp;
    if (objc != 4) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("Incorrect use of lockTo subcommand.  Usage options:\n"
                                                  "<window> lockTo <name> <lock-type>\n",
                                                  -1));
        return TCL_ERROR;
    }
    // Clears the old result first, because the success paths below set no answer of their own and
    // would otherwise leave stale text behind.
    Tcl_ResetResult(interp);
    Addressable* found = nullptr;
    PosableStateBase* state = nullptr;
    if (KvCommand::LookupPosable(Tcl_GetString(objv[2]), &found, &state, true)) return TCL_ERROR;
    // A negative number is the parser's failure answer, so it must be tested before the value is
    // used as a set of flags.
    long flags = PosableStateLock::ParseCouplingType(Tcl_GetString(objv[3]), interp);
    if (flags < 0) return TCL_ERROR;
    Object* object = dynamic_cast<Object*>(state->GetOwner());
    // Three conditions must hold for the view manager's own object lock: the type is localized,
    // the view has no object lock yet, and the state's owner really is an Object. The dynamic_cast
    // gives null for any other owner, which sends the request on to the general coupling below.
    if ((flags & PoseLocalized) && !window.camera.View()->IsLockedToObject() && object) {
        window.camera.View()->LockToObject(object, static_cast<int>(flags));
        return TCL_OK;
    }
    // Looks for a coupling between the two states before making one, so that repeating lockTo with
    // another type changes the present lock instead of adding a second to the same pair.
    RelationshipList locks = RelationshipManager::Instance().FindLocksBetween(state, window.camera.State());
    if (locks.empty()) {
        PosableStateLock* lock =
            new PosableStateLock(state->GetOwner(), state, window.camera.State(), static_cast<CouplingFlags>(flags));
        lock->NameAsCoupling(KvCommand::NextCouplingNumber());
    } else {
        static_cast<PosableStateLock*>(locks.front())->Configure(static_cast<CouplingFlags>(flags), nullptr);
    }
    return TCL_OK;
}

// Converts one point between world and window coordinates. The three numbers are words 3 to 5, and
// the third is a height z for "world" but a depth for "screen".
int WindowCommands::PlotPoint(int objc, Tcl_Obj* const* objv) {
    Tcl_Interp* interp = TclHost::Interp;
    std::string path = TclWord(objc, objv, 0);
    if (objc < 6) {
        SetTclResult(interp, "usage: " + path + " plotPoint {world|screen} <x> <y> {<z>|<depth>}");
        return TCL_ERROR;
    }
    std::string kind = TclWord(objc, objv, 2);
    double in[3] = {0.0, 0.0, 0.0};
    // The numbers are read before the kind is looked at, so a bad number is reported ahead of a
    // bad kind.
    for (int i = 0; i < 3; ++i)
        if (!TclDecimal(interp, objc, objv, 3 + i, -DBL_MAX, DBL_MAX, "plotPoint {world|screen} <x> <y> {<z>|<depth>}",
                        in[i]))
            return TCL_ERROR;
    double out[3];
    bool ok;
    if (kind == "world") {
        ok = window.camera.View()->Project(in, out);
    } else if (kind == "screen") {
        ok = window.camera.View()->Unproject(in, out);
    } else {
        SetTclResult(interp, "Invalid argument " + kind + ".  Must be world or screen.");
        return TCL_ERROR;
    }
    // A point that cannot be converted is not an error: the command succeeds with an empty result,
    // which callers have to test for. The out array is read only when ok is true, since nothing
    // here initialises it.
    SetTclResult(interp, ok ? FormatNumbers("%f %f %f", out[0], out[1], out[2]) : std::string());
    return TCL_OK;
}

int WindowCommands::RestoreSubwindowsCommand(int, Tcl_Obj* const*) {
    window.subwindows.RestoreAll();
    return TCL_OK;
}

int WindowCommands::OverviewCommand(int, Tcl_Obj* const*) {
    window.subwindows.ShowOverview();
    return TCL_OK;
}

// Sets or removes the bounds on the view's scale. Zero removes a bound: "limitScale 0 5000" clears
// the minimum and sets the maximum to 5000.
int WindowCommands::LimitScaleCommand(int objc, Tcl_Obj* const* objv) {
    const PoseMask limits[2] = {PoseMinimum | PoseScale, PoseMaximum | PoseScale};
    for (int i = 0; i < 2; ++i) {
        // An omitted argument leaves its bound as it was: "limitScale 100" has objc 3, so i = 0
        // sets the minimum and i = 1 is skipped.
        if (objc <= 2 + i) continue;
        double value = 0.0;
        if (!TclDecimal(TclHost::Interp, objc, objv, 2 + i, -FLT_MAX, FLT_MAX, "limitScale ?<minimum>? ?<maximum>?",
                        value))
            return TCL_ERROR;
        if (value == 0.0)
            window.camera.State()->unsetPoseInfo(limits[i]);
        else
            window.camera.State()->SetScale(static_cast<float>(value), limits[i]);
    }
    return TCL_OK;
}

int WindowCommands::SetHeightExaggerationCommand(int objc, Tcl_Obj* const* objv) {
    double e = 0.0;
    if (!TclDecimal(TclHost::Interp, objc, objv, 2, -FLT_MAX, FLT_MAX, "setHeightExaggeration <factor>", e))
        return TCL_ERROR;
    // Zero is passed over without an error and the former factor stays. The setter is static, so
    // the factor belongs to all view managers and not just to this window's.
    if (e != 0.0) ViewManager::SetHeightExaggeration(static_cast<float>(e));
    return TCL_OK;
}

int WindowCommands::GetHeightExaggerationCommand(int, Tcl_Obj* const*) {
    SetTclResult(TclHost::Interp, FormatNumbers("%f", ViewManager::GetHeightExaggeration()));
    return TCL_OK;
}

// Does what setHeightExaggeration does and also hands the factor to this window's scene as its
// vertical scale. Zero changes neither.
int WindowCommands::UseHeightExaggerationCommand(int objc, Tcl_Obj* const* objv) {
    double e = 0.0;
    if (!TclDecimal(TclHost::Interp, objc, objv, 2, -FLT_MAX, FLT_MAX, "useHeightExaggeration <factor>", e))
        return TCL_ERROR;
    if (e != 0.0) {
        ViewManager::SetHeightExaggeration(static_cast<float>(e));
        if (window.scene) window.scene->SetVerticalScale(static_cast<float>(e));
    }
    return TCL_OK;
}

int WindowCommands::CreateSubwindowCommand(int, Tcl_Obj* const*) {
    const float* p = window.camera.State()->GetPosition(PoseCurrentPosition);
    const double position[3] = {p[0], p[1], p[2]};
    // The second argument is derived from the parent's present scale, so it follows the zoom: a
    // scale of 2500 gives 10000.
    window.subwindows.AddAt(position, 4.0 * window.camera.State()->GetScale(PoseCurrentScale));
    return TCL_OK;
}

int WindowCommands::DistanceToFarPlaneCommand(int objc, Tcl_Obj* const* objv) {
    if (objc > 2) {
        double distance = 0.0;
        if (!TclDecimal(TclHost::Interp, objc, objv, 2, -DBL_MAX, DBL_MAX, "distanceToFarPlane ?<distance>?", distance))
            return TCL_ERROR;
        // Setting the distance leaves no answer in the result. The posted event announces the
        // change to whatever listens for scene changes.
        window.camera.View()->SetFarDistance(distance);
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
    } else {
        SetTclResult(TclHost::Interp, FormatNumbers("%f", window.camera.View()->GetFarDistance()));
    }
    return TCL_OK;
}

int WindowCommands::GetEyepointCommand(int, Tcl_Obj* const*) {
    const double* eye = window.camera.View()->GetEyePoint();
    // Without an eye point the answer is an empty string with TCL_OK; unlike
    // WindowCamera::Geometry, no substitute is worked out from the view position.
    SetTclResult(TclHost::Interp, eye ? FormatNumbers("%f %f %f", eye[0], eye[1], eye[2]) : std::string());
    return TCL_OK;
}

int WindowCommands::WheelCommand(int objc, Tcl_Obj* const* objv) {
    int steps = 0;
    if (objc != 3 || !ReadWholeNumber(TclWord(objc, objv, 2), INT_MIN, INT_MAX, steps)) {
        SetTclResult(TclHost::Interp, std::string("usage: ") + TclWord(objc, objv, 0) + " wheel <steps>");
        return TCL_ERROR;
    }
    // A valid count sent before the window has its zoom interactor is dropped and still answers
    // TCL_OK.
    if (window.zoom) window.zoom->WheelStep(steps);
    return TCL_OK;
}

int WindowCommands::InParentCommand(int objc, Tcl_Obj* const* objv) {
    Tcl_Interp* interp = TclHost::Interp;
    std::string path = TclWord(objc, objv, 0);
    if (objc < 4) {
        SetTclResult(interp, "usage: " + path + " inParent {proxy|tethers|flagpole} {show|pick|strength} [<val>]");
        return TCL_ERROR;
    }
    std::string object = TclWord(objc, objv, 2);
    if (object != "proxy" && object != "tethers" && object != "flagpole") {
        SetTclResult(interp, "Invalid argument " + object + ".  Must be proxy, tethers, or flagpole.");
        return TCL_ERROR;
    }
    std::string action = TclWord(objc, objv, 3);
    bool proxy = object == "proxy";
    // "pick" is accepted for the proxy alone, which is why the choice of setter at the end can
    // test the action without looking at the object again.
    if (action != "show" && action != "strength" && !(proxy && action == "pick")) {
        SetTclResult(interp, action + " is not a valid action for " + object + "." +
                                 (object[0] == 'p' ? "Use show, strength, or pick" : "Use show or strength"));
        return TCL_ERROR;
    }
    // No value asks (-2); a value must be a finite number.
    double value = -2.0;
    if (objc > 4) {
        if (!ReadFiniteDecimal(TclWord(objc, objv, 4), value)) {
            SetTclResult(interp, "expected a number for " + object + " " + action + " but got \"" +
                                     TclWord(objc, objv, 4) + "\"");
            return TCL_ERROR;
        }
    }
    // The settings are members of WindowAnchor, not of the ViewAnchor interface, hence the cast;
    // it gives null both for no anchor and for one of another class.
    WindowAnchor* anchor = dynamic_cast<WindowAnchor*>(window.camera.View()->GetAnchor());
    if (!anchor) {
        SetTclResult(interp, "inParent: this window has no anchor");
        return TCL_ERROR;
    }
    if (action == "strength") {
        // The value goes on unrounded. The default of -2 is below 0, so it only reads the
        // strength, as does any other negative number.
        float answer = object == "proxy"     ? anchor->ProxyStrength(value)
                       : object == "tethers" ? anchor->TethersStrength(value)
                                             : anchor->FlagpoleStrength(value);
        SetTclResult(interp, FormatNumbers("%f", answer));
        return TCL_OK;
    }
    // A whole number; one beyond any int is as good as the largest.
    const long whole = static_cast<long>(std::max(-2.0, std::min(2147483647.0, std::trunc(value))));
    // The value was cut towards zero and clamped: 0.7 becomes 0 and switches off, 3e9 becomes
    // 2147483647 and switches on, and -5 becomes -2, which only asks.
    bool answer = action == "pick"        ? anchor->ProxyPick(whole)
                  : object == "proxy"     ? anchor->ProxyShow(whole)
                  : object == "tethers"   ? anchor->TethersShow(whole)
                                          : anchor->FlagpoleShow(whole);
    SetTclResult(interp, answer ? "1" : "0");
    return TCL_OK;
}

// The selection is cleared, as the menu's other commands clear it.
int WindowCommands::FrameCommand(int objc, Tcl_Obj* const* objv) {
    // Null stands for the whole scene when passed to window.frame, so each branch that names an
    // object must return early if it finds none.
    Object* only = nullptr;
    const std::string which = objc > 2 ? TclWord(objc, objv, 2) : "";
    if (which == "selected") {
        only = Object::SelectedObject;
        Object::SelectedObject = nullptr;
        // With nothing selected the command ends quietly here; going on with null would frame the
        // whole scene.
        if (!only) return TCL_OK;
    } else if (!which.empty()) {
        int id = 0;
        // The scene is tested first because it may not exist yet. No scene, a word that is not a
        // whole number from 0 up, and an unknown id all end in the same message.
        only = window.scene && ReadWholeNumber(which.c_str(), 0, INT_MAX, id) ? window.scene->GetObject(id) : nullptr;
        if (!only) {
            SetTclResult(TclHost::Interp, "Invalid object id: " + which);
            return TCL_ERROR;
        }
    }
    if (!window.frame(only)) {
        SetTclResult(TclHost::Interp, "Nothing to frame");
        return TCL_ERROR;
    }
    return TCL_OK;
}
