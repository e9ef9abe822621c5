// InputMediator: a chain of interactors asked in turn, with an optional front
// sub-mediator asked first; and the static mediators that route all traffic.
#ifndef KV_CORE_INPUTMEDIATOR_H
#define KV_CORE_INPUTMEDIATOR_H

#include "core/Interactor.h"

class InputMediator : public Interactor {
public:
    struct Node {
        Interactor* interactor;
        int key;
        Node* previous;
        Node* next;
    };

    // defaultResult 1 ends the chain in the consuming null interactor, 0 in
    // the passing one.  Every mediator but RootMediator joins RootMediator.
    explicit InputMediator(int defaultResult = 1);
    ~InputMediator() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    virtual bool Add(Interactor* interactor, int key);
    virtual bool PopFront(Interactor* interactor, int key);
    virtual bool MoveToFront(Interactor* interactor, int key);
    virtual bool Remove(Interactor* interactor, int key);

    // Returns the front sub-mediator, creating it on first use.
    InputMediator* FrontMediator();
    // Returns the first node holding interactor with key (-1 matches any).
    Node* Find(Interactor* interactor, int key) const;
    // Unlinks a node (never the terminal), calling Detached when notify is set.
    bool Unlink(Node* node, bool notify);
    // Builds a notice event and dispatches it to this mediator.
    void PostEvent(uint32_t code, intptr_t datum1 = 0, intptr_t datum2 = 0);

    // Returns the number of nodes before the terminal node.
    int Count() const;
    Node* Head() const { return head; }

protected:
    // Handles InteractorDestroyed sent to RootMediator; returns true when the
    // event was that notice (and so is finished with here).
    bool DropDestroyed(InteractionEvent* event);

    Node* head;
    Node* terminal;
    InputMediator* front = nullptr;

private:
    struct RootTag {};
    InputMediator(RootTag);
    friend InputMediator& RootMediator();
};

InputMediator& RootMediator();
InputMediator& WindowEventMediator();
InputMediator& UserEventMediator();

#endif
