// DoubleClickInteractor: watches all button input at the front of the
// WindowEventMediator and posts ClickEvent and DoubleClickEvent notices.
// Two clicks within a pixel of each other make a double click, however long
// the pause between them; a motion while a button is held cancels a click.
#ifndef KV_SHELL_DOUBLECLICKINTERACTOR_H
#define KV_SHELL_DOUBLECLICKINTERACTOR_H

#include "core/Interactor.h"

class DoubleClickInteractor : public Interactor {
public:
    // The one double-click interactor.
    static DoubleClickInteractor& Instance();

    DoubleClickInteractor() : Interactor(1) {}
    // Always 0: the input goes on to the other interactors.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

private:
    bool IsNear(const InteractionEvent* event, const int reference[2]) const;

    int pressPosition[2] = {0, 0};
    int firstClickPosition[2] = {0, 0};
    int tolerance = 1;
    uint32_t pressedButtons = 0;
    uint32_t pendingButtons = 0;
};

#endif
