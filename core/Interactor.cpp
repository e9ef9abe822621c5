// The interactor protocol and the two null interactors.
#include "core/Interactor.h"
#include "core/InputMediator.h"

namespace {
uint32_t eventTypeCounter = 0x8040;
}

int Interactor::HandleEvent(uint32_t, InteractionEvent*) { return defaultResult; }

void Interactor::Detached(InputMediator*) {}

Interactor::~Interactor() {
    // The root mediator dispatches this to every mediator, each of which drops
    // us from its chain without calling Detached.
    RootMediator().PostEvent(EventCode::InteractorDestroyed(), reinterpret_cast<intptr_t>(this), 0);
}

bool Interactor::IsEscape(uint32_t code, InteractionEvent* event) {
    return event && (code & EV_KEYPRESS) && !(code & EV_APPLICATION) && event->datum1 == 0xFF1B;
}

uint32_t Interactor::NextEventType() {
    eventTypeCounter += 16;
    return eventTypeCounter;
}

Interactor& ConsumingNullInteractor() {
    static Interactor* consuming = new Interactor(1);  // never destroyed: chains end in it
    return *consuming;
}

Interactor& PassingNullInteractor() {
    static Interactor* passing = new Interactor(0);
    return *passing;
}
