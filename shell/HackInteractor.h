// HackInteractor: the script event bridge.  It turns the program's user
// notices (selection, proximity, interpolation bounds, movie state) into
// calls of the script's userEvent procedure, made only when it is defined.
#ifndef KV_SHELL_HACKINTERACTOR_H
#define KV_SHELL_HACKINTERACTOR_H

#include <string>
#include <vector>

#include "core/Interactor.h"

class HackInteractor : public Interactor {
public:
    HackInteractor() : Interactor(1) {}
    // 1 after calling the script for a known notice, else 0.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    // The userEvent words for a notice, or an empty list when the notice is
    // none of ours or an object has no name.
    static std::vector<std::string> EventWords(uint32_t code, InteractionEvent* event);
};

#endif
