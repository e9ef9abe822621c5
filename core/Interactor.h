// Interactor: anything that reacts to input or notices.  HandleEvent answers
// 0 (not handled), 1 (handled), -1 (handled, remove me) or any other value
// (stop and pass it up).
#ifndef KV_CORE_INTERACTOR_H
#define KV_CORE_INTERACTOR_H

#include <cstdint>
#include "core/InteractionEvent.h"

class InputMediator;

class Interactor {
public:
    explicit Interactor(int defaultResult = 0) : defaultResult(defaultResult) {}

    // Answers defaultResult in the base.
    virtual int HandleEvent(uint32_t code, InteractionEvent* event);
    // Called when a mediator removes this interactor on its -1 or on Remove.
    virtual void Detached(InputMediator* mediator);
    // Posts InteractorDestroyed to RootMediator so no chain keeps us.
    virtual ~Interactor();
    // True for the press (not the release) of the Escape key.
    virtual bool IsEscape(uint32_t code, InteractionEvent* event);

    // Allocates a new application code: the counter (from 0x8040) grows by 16.
    static uint32_t NextEventType();

    int defaultResult;

    Interactor(const Interactor&) = delete;
    Interactor& operator=(const Interactor&) = delete;
};

// Static null interactors that end every chain.
Interactor& ConsumingNullInteractor();
Interactor& PassingNullInteractor();

#endif
