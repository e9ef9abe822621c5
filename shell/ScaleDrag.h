// ScaleDrag: the interactor behind the two scale bars of the on-screen
// widgets.  While button 1 is held, the ratio of successive distances of the
// pointer from the window's centre line scales the view (horizontal bar) or
// the height exaggeration (vertical bar).  A non-persistent drag leaves its
// mediator and deletes itself on the release.
#ifndef KV_SHELL_SCALEDRAG_H
#define KV_SHELL_SCALEDRAG_H

#include "core/Interactor.h"

class PosableStateBase;
class ViewManager;

class ScaleDrag : public Interactor {
public:
    ScaleDrag(bool persistent, bool vertical);
    // Ends a drag under way.
    ~ScaleDrag() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // A non-persistent drag deletes itself.
    void Detached(InputMediator* mediator) override;

    // The pointer's distance from the centre line, 0 there and 1 at the
    // window's edge (vertical: from the horizontal centre line).
    static float PointerMeasure(const InteractionEvent* event, bool vertical);

    bool Dragging() const { return viewState != nullptr; }
    float Reference() const { return reference; }

private:
    // Takes the window's view state when the press is off the centre line.
    int Start(InteractionEvent* event);
    void Release();

    float reference = 0.0f;
    PosableStateBase* viewState = nullptr;
    ViewManager* viewManager = nullptr;
    bool persistent;
    bool vertical;
};

#endif
