// The scale-bar drag; see ScaleDrag.h.
#include "shell/ScaleDrag.h"

#include <cmath>

#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"

// Turns pointer movement into a scale factor. A button 1 press runs Start, which stores the
// window's view state and the pointer's measure; each motion then applies the ratio of the new
// measure to the stored one, and Release lets the state go. The view's continuous-change flag is
// set from Start to Release, so every way out of a drag goes through Release.
ScaleDrag::ScaleDrag(bool persistent, bool vertical)
    : Interactor(1), persistent(persistent), vertical(vertical) {}

ScaleDrag::~ScaleDrag() { Release(); }

float ScaleDrag::PointerMeasure(const InteractionEvent* event, bool vertical) {
    const ToglWindow* window = ToglWindow::Of(event);
    if (!window) return 0.0f;
    float size = static_cast<float>(vertical ? window->GetHeight() : window->GetWidth());
    if (size <= 0.0f) return 0.0f;
    float half = size / 2.0f;
    float at = static_cast<float>(vertical ? event->y : event->x);
    return std::fabs((at - half) / half);
}

int ScaleDrag::Start(InteractionEvent* event) {
    ViewHost* host = event ? dynamic_cast<ViewHost*>(event->source) : nullptr;
    if (!host || !host->GetViewManager()) return 0;
    reference = PointerMeasure(event, vertical);
    // The reference becomes a divisor, so a press within 1% of the centre line starts nothing.
    if (reference <= 0.01f) return 0;
    viewManager = host->GetViewManager();
    viewState = viewManager->GetPosableState();
    if (viewState) viewState->setContinuousChange(true);
    return 1;
}

void ScaleDrag::Release() {
    if (viewState) viewState->setContinuousChange(false);
    viewState = nullptr;
    viewManager = nullptr;
}

int ScaleDrag::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code == ResetInteraction) {
        Release();
        return persistent ? 0 : -1;
    }
    if (code & EV_APPLICATION) return 0;
    if (!event || !(code & EV_INPUT)) return 0;

    if (code & EV_BUTTON1) {
        if (code & EV_PRESS) return Start(event);
        if (code & EV_RELEASE) {
            if (vertical && viewManager) {
                // The scene gets the final exaggeration here, before Release clears viewManager.
                ViewHost* host = viewManager->GetWindow();
                if (Scene3D* scene = host ? host->ViewScene() : nullptr)
                    scene->SetVerticalScale(ViewManager::GetHeightExaggeration());
            }
            Release();
            return persistent ? 1 : -1;
        }
        return 0;
    }
    if (code & EV_MOTION) {
        // A persistent drag can begin without a press; its first motion then scales by 1, since
        // Start has just measured the same point.
        if (persistent && !viewState) Start(event);
        if (!viewState) return 0;
        float m = PointerMeasure(event, vertical);
        if (m <= 0.01f) return 1;
        if (vertical && viewManager)
            ViewManager::SetHeightExaggeration(ViewManager::GetHeightExaggeration() * m / reference);
        else
            viewState->ScaleBy(m / reference, PoseCurrentScale);
        // Steps multiply up: measures 0.25, 0.5, 0.4 scale by 2, then by 0.8.
        reference = m;
        return 1;
    }
    return 0;
}

void ScaleDrag::Detached(InputMediator* mediator) {
    (void)mediator;
    if (!persistent) delete this;
}
