// Input goes to its source window's own mediator; everything else is
// broadcast to every window.
#include "shell/WindowMediator.h"
#include "shell/ToglWindow.h"

// Passes an event with a nonzero code to the mediator of its source window, and hands the rest to
// each listed window in turn, naming that window as the event's source.
WindowMediator* WindowMediator::Instance = nullptr;

bool WindowMediator::AddWindow(ToglWindow* window) { return InputMediator::Add(window, -1); }

bool WindowMediator::RemoveWindow(ToglWindow* window) { return InputMediator::Remove(window, -1); }

int WindowMediator::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (DropDestroyed(event)) return 0;
    if (ToglWindow* source = code != 0 ? ToglWindow::Of(event) : nullptr)
        return source->Mediator().HandleEvent(code, event) != 0 ? 1 : 0;
    for (Node* n = head; n && n != terminal;) {
        // The successor is read first, because an answer of -1 unlinks n.
        Node* next = n->next;
        ToglWindow* window = static_cast<ToglWindow*>(n->interactor);
        if (event) event->source = window;
        if (window->Mediator().HandleEvent(code, event) == -1) Unlink(n, true);
        n = next;
    }
    return 1;
}
