// WindowMediator: routes input to the window it came from and broadcasts
// idle ticks and notices to every window.
#ifndef KV_SHELL_WINDOWMEDIATOR_H
#define KV_SHELL_WINDOWMEDIATOR_H

#include "core/InputMediator.h"

class ToglWindow;

class WindowMediator : public InputMediator {
public:
    WindowMediator() : InputMediator(1) {}

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // Windows join and leave only through these.
    bool AddWindow(ToglWindow* window);
    bool RemoveWindow(ToglWindow* window);

    // Membership through the generic operations is refused.
    bool Add(Interactor*, int) override { return false; }
    bool PopFront(Interactor*, int) override { return false; }
    bool MoveToFront(Interactor*, int) override { return false; }
    bool Remove(Interactor*, int) override { return false; }

    // The one WindowMediator, created by the first main window.
    static WindowMediator* Instance;
};

#endif
