// Middle-button zoom with a glide towards the pressed scene point.
#include "shell/ZoomInteractor.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include <tcl.h>

#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "scene/FrameGovernor.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"

int ZoomInteractor::zoomInterface = 2;

namespace {

const uint32_t ShiftInterface = 1;
const uint32_t ThrottleInterfaces = 2 | 4;
const uint32_t ReverseThrottle = 4;
const intptr_t ShiftL = 0xFFE1, ShiftR = 0xFFE2;
// The couplings suspended while the view both scales and glides.
const uint32_t ScaleAndTranslation = 0x2A2A;
const uint32_t TranslationBits = 0x2A00;
const uint32_t ScaleBits = 0x2A;
// Pixels the pointer moves from its reference before the throttle acts.
const int ThrottleSlack = 4;

}  // namespace

ZoomInteractor::ZoomInteractor(ViewManager* viewManager) : Interactor(1), viewManager(viewManager) {}

ZoomInteractor::~ZoomInteractor() {
    if (Zooming()) EndZoom();
}

PosableStateBase* ZoomInteractor::ViewPose() const {
    return viewManager ? viewManager->GetViewState() : nullptr;
}

const char* ZoomInteractor::MenuCommand() {
    static std::string command;
    if (command.empty()) {
        const std::string format = std::string("addOption {Zooming Interface} cascade {{ Use ") + '"' +
                                   "Shift" + '"' + " Key to Zoom Out}" + std::string(17, ' ') + "%d" +
                                   std::string(7, '\t') + "{ Throttle Zoom}" + std::string(33, ' ') +
                                   "%d" + std::string(7, '\t') + "{ Reverse Throttle Zoom}" +
                                   std::string(25, ' ') + "%d} zoomInterface";
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format.c_str(), 1, 2, 4);
        command = buffer;
    }
    return command.c_str();
}

void ZoomInteractor::AddMenuOptions(ToglWindow* window) {
    EvalTcl(MenuCommand());
    if (window) window->LinkVar("zoomInterface", &zoomInterface, TCL_LINK_INT);
}

bool ZoomInteractor::PointUnder(InteractionEvent* event, double point[3], double out[3]) {
    if (!viewManager) return false;
    if (viewManager->Unproject(point, out)) return true;
    ToglWindow* window = ToglWindow::Of(event);
    if (!window && viewManager->GetWindow()) window = viewManager->GetWindow()->AsToglWindow();
    if (!window) return false;
    window->Display();
    point[2] = -1.0;
    return viewManager->Unproject(point, out);
}

int ZoomInteractor::HalfViewportHeight() {
    if (!viewManager) return 0;
    if (const int* viewport = viewManager->GetViewport(true)) return viewport[3] / 2;
    ViewHost* host = viewManager->GetWindow();
    ToglWindow* window = host ? host->AsToglWindow() : nullptr;
    return window ? window->GetHeight() / 2 : 0;
}

int ZoomInteractor::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) {
        if (code == ResetInteraction && Zooming()) {
            shiftDown = 0;
            EndZoom();
        }
        return 0;
    }
    if (code == IdleTick) {
        if (Zooming()) ZoomStep();
        return 0;
    }
    if (!(code & EV_INPUT) || !event) return 0;
    if (code & EV_BUTTON2) {
        if (code & EV_PRESS) return BeginZoom(event);
        if (code & EV_RELEASE) {
            if (!Zooming()) return 0;
            EndZoom();
            return 1;
        }
        return 1;
    }
    if ((zoomInterface & ThrottleInterfaces) && (code & EV_MOTION) && Zooming()) {
        Throttle(event->y);
        return 1;
    }
    if ((zoomInterface & ShiftInterface) && (code & (EV_KEYPRESS | EV_KEYRELEASE)) &&
        (event->datum1 == ShiftL || event->datum1 == ShiftR))
        return ShiftKey(code);
    return 0;
}

// Remembers the pressed point and the vector to the scene point under it,
// picks the starting direction and puts the view in continuous change.
int ZoomInteractor::BeginZoom(InteractionEvent* event) {
    PosableStateBase* view = ViewPose();
    if (!view) return 0;
    const bool wasZooming = Zooming();
    target[0] = target[1] = target[2] = 0.0f;
    if (event) {
        pointer[0] = event->x;
        pointer[1] = event->y;
        pointer[2] = -1.0;
        double windowPoint[3] = {pointer[0], pointer[1], -1.0};
        double scenePoint[3];
        if (PointUnder(event, windowPoint, scenePoint)) {
            const double* position = viewManager->GetViewPosition();
            for (int i = 0; i < 3; ++i) target[i] = static_cast<float>(scenePoint[i] - position[i]);
        }
    }
    if ((zoomInterface & ThrottleInterfaces) || !event)
        direction = Hold;
    else
        direction = (event->datum2 & InteractionEvent::ShiftDown) ? ZoomOut : ZoomIn;
    suspendMask = ScaleAndTranslation;
    couplings.Take(view, ScaleAndTranslation);
    // A second press without a release in between (a release lost outside
    // the window) must not leave the view in continuous change for good.
    if (!wasZooming) view->setContinuousChange(true);
    return 1;
}

// One idle tick of zooming: scale at 8 % per 40 ms and glide a quarter of
// the remaining way to the target per 40 ms, couplings suspended meanwhile.
void ZoomInteractor::ZoomStep() {
    PosableStateBase* view = ViewPose();
    if (!view) return;
    const double t = FrameGovernor::IdleInterval() * 0.025;
    couplings.Suspend(view, suspendMask);
    if (direction == ZoomIn || direction == ZoomOut)
        view->ScaleBy(static_cast<float>(std::pow(UnitFactor(direction), t)), PoseCurrentScale);
    if (direction != Idle) {
        const double f = std::pow(0.75, t);
        float d[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<float>((1.0 - f) * target[i]);
            target[i] = static_cast<float>(f * target[i]);
        }
        view->TranslateVector(d, PoseCurrentPosition);
    }
    couplings.Restore();
}

double ZoomInteractor::UnitFactor(int d) {
    // The bases are single-precision values taken to double precision.
    return d == ZoomIn ? static_cast<double>(1.08f) : d == ZoomOut ? static_cast<double>(0.92f) : 1.0;
}

void ZoomInteractor::WheelStep(int steps) {
    PosableStateBase* view = ViewPose();
    if (!view || steps == 0) return;
    // A flick of a fast wheel may report many clicks at once.
    const int limit = 50;
    if (steps > limit) steps = limit;
    if (steps < -limit) steps = -limit;
    ViewCouplings wheelCouplings;
    wheelCouplings.Take(view, ScaleBits);
    wheelCouplings.Suspend(view, ScaleBits);
    // A step out undoes a step in: clicks in and as many out come back to
    // the scale they left.
    const double factor = std::pow(UnitFactor(ZoomIn), steps);
    view->ScaleBy(static_cast<float>(factor), PoseCurrentScale);
    wheelCouplings.Restore();
}

void ZoomInteractor::EndZoom() {
    direction = Idle;
    couplings.Clear();
    suspendMask = 0;
    if (PosableStateBase* view = ViewPose()) view->setContinuousChange(false);
}

// The throttle: the pointer's height against its reference picks the
// direction; the reference follows the pointer back towards the centre line.
void ZoomInteractor::Throttle(int y) {
    const int c = HalfViewportHeight();
    int d;
    if (y >= pointer[1] + ThrottleSlack) {
        d = ZoomOut;
        if (y > c + ThrottleSlack) pointer[1] = c;
    } else if (y <= pointer[1] - ThrottleSlack) {
        d = ZoomIn;
        pointer[1] = y + ThrottleSlack;
        if (y < c - ThrottleSlack) pointer[1] = c;
    } else {
        d = Hold;
    }
    if (zoomInterface & ReverseThrottle) d = -d;
    if (shiftDown) d = -d;
    direction = d;
    suspendMask = TranslationBits | (d != Hold ? ScaleBits : 0);
}

// Shift pressed or released: answers 0 when no zoom is under way.
int ZoomInteractor::ShiftKey(uint32_t code) {
    const unsigned char before = shiftDown;
    const bool press = (code & EV_KEYPRESS) != 0;
    shiftDown = press ? 1 : 0;
    if (!Zooming()) return 0;
    if (zoomInterface & ThrottleInterfaces) {
        if (shiftDown != before) direction = -direction;
        return 1;
    }
    if (press && direction == ZoomIn)
        direction = ZoomOut;
    else if (!press && direction == ZoomOut)
        direction = ZoomIn;
    return 1;
}
