// The mediator chain, its front sub-mediator, the destroyed-interactor
// protocol and the static mediators.
#include "core/InputMediator.h"
#include <new>

// Does not join the root: this runs while RootMediator's static is being initialised, and calling
// that function from here would re-enter it.
InputMediator::InputMediator(RootTag) : Interactor(1) {
    terminal = new Node{&ConsumingNullInteractor(), -1, nullptr, nullptr};
    head = terminal;
}

InputMediator::InputMediator(int def) : Interactor(1) {
    terminal = new Node{def == 1 ? &ConsumingNullInteractor() : &PassingNullInteractor(), -1,
                        nullptr, nullptr};
    head = terminal;
    RootMediator().Add(this, -1);
}

InputMediator::~InputMediator() {
    // Leave the root first and forget the front before deleting it: their
    // destruction notices travel through the root while we are half gone.
    if (this != &RootMediator()) {
        InputMediator& root = RootMediator();
        if (Node* mine = root.Find(this, -1)) root.Unlink(mine, false);
    }
    InputMediator* dyingFront = front;
    front = nullptr;
    delete dyingFront;
    Node* n = head;
    while (n) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    head = terminal = nullptr;
}

// The newest interactor goes in front and is asked first. The same one may be added twice; the
// chain does not own it.
bool InputMediator::Add(Interactor* interactor, int key) {
    Node* n = new (std::nothrow) Node{interactor, key, nullptr, head};
    if (!n) return false;
    head->previous = n;
    head = n;
    return true;
}

// A null interactor pops whatever is in front, ignoring key. Detached is not called, unlike in
// Remove.
bool InputMediator::PopFront(Interactor* interactor, int key) {
    if (head == terminal) return false;
    if (interactor && head->interactor != interactor) return false;
    if (interactor && key != -1 && head->key != key) return false;
    return Unlink(head, false);
}

bool InputMediator::MoveToFront(Interactor* interactor, int key) {
    Node* n = Find(interactor, key);
    if (!n || n == terminal) return false;
    if (n == head) return true;
    n->previous->next = n->next;
    n->next->previous = n->previous;
    n->previous = nullptr;
    n->next = head;
    head->previous = n;
    head = n;
    return true;
}

bool InputMediator::Remove(Interactor* interactor, int key) {
    Node* n = Find(interactor, key);
    if (!n) return false;
    return Unlink(n, true);
}

InputMediator* InputMediator::FrontMediator() {
    // Ends in the passing interactor, so an event the front leaves unanswered goes on to this
    // chain.
    if (!front) front = new InputMediator(0);
    return front;
}

InputMediator::Node* InputMediator::Find(Interactor* interactor, int key) const {
    if (!interactor) return nullptr;
    for (Node* n = head; n && n != terminal; n = n->next)
        if (n->interactor == interactor && (key == -1 || n->key == key)) return n;
    return nullptr;
}

bool InputMediator::Unlink(Node* node, bool notify) {
    if (!node || node == terminal) return false;
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    node->next->previous = node->previous;
    // Kept because the node is deleted before Detached runs; the interactor then sees a chain
    // already without that node.
    Interactor* it = node->interactor;
    delete node;
    if (notify) it->Detached(this);
    return true;
}

void InputMediator::PostEvent(uint32_t code, intptr_t datum1, intptr_t datum2) {
    InteractionEvent event(code);
    event.origin = 1;
    // Data are kept only when one of the low three bits is set; InteractorDestroyed has 6 there,
    // so its pointer gets through.
    if (code & EV_DATABITS) {
        event.datum1 = datum1;
        event.datum2 = datum2;
    }
    event.target = this;
    HandleEvent(code, &event);
}

int InputMediator::Count() const {
    int count = 0;
    for (Node* n = head; n && n != terminal; n = n->next) ++count;
    return count;
}

bool InputMediator::DropDestroyed(InteractionEvent* event) {
    if (!event || event->target != &RootMediator() || event->code != EventCode::InteractorDestroyed())
        return false;
    // Only compared with the stored pointers, never called, as its destructor is already running.
    // It may stand here under several keys, so the search repeats.
    Interactor* dying = reinterpret_cast<Interactor*>(event->datum1);
    while (Node* n = Find(dying, -1)) Unlink(n, false);
    if (front) front->DropDestroyed(event);
    return true;
}

int InputMediator::HandleEvent(uint32_t code, InteractionEvent* event) {
    // The root goes on after dropping the interactor: its chain holds the other mediators, which
    // drop it in turn and answer 0, so the walk continues.
    if (DropDestroyed(event) && this != &RootMediator()) return 0;
    if (front) {
        int answer = front->HandleEvent(code, event);
        if (event) code = event->code;
        if (answer != 0) return answer;
    }
    for (Node* n = head; n;) {
        // Read before the call, because an interactor that removes its own node while handling
        // frees n.
        Node* next = n->next;
        int answer = n->interactor->HandleEvent(code, event);
        if (answer == 0) {
            n = next;
            continue;
        }
        // An answer of -1 asks to be taken out: Detached is called and the event counts as
        // consumed.
        if (answer == -1) {
            Unlink(n, true);
            return 1;
        }
        return answer;
    }
    return 0;  // only the passing terminal gets here
}

InputMediator& RootMediator() {
    // Never destroyed: every other mediator unregisters from it on the way out.
    static InputMediator* root = new InputMediator(InputMediator::RootTag{});
    return *root;
}

// The first call adds it to the front of the root's chain, so a mediator first used later goes in
// ahead of it.
InputMediator& WindowEventMediator() {
    static InputMediator* m = new InputMediator(1);
    return *m;
}

InputMediator& UserEventMediator() {
    static InputMediator* m = new InputMediator(1);
    return *m;
}
