// The tool base and the palette; see Tool3D.h.
#include "shell/Tool3D.h"


#include "core/InputMediator.h"
#include "core/Messages.h"
#include "core/PickInteractor.h"
#include "core/TclHost.h"
#include "shell/ToglWindow.h"

int Tool3D::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) return code == ResetInteraction ? -1 : 0;
    if (IsEscape(code, event)) return -1;
    if ((code & EV_KEYPRESS) && event && event->datum1 == key) return 1;
    return 0;
}

int Tool3D::Activate() {
    PickInteractor::Disable();
    active = true;
    return 1;
}

int Tool3D::Refuse(const std::string& why) {
    // The pallette tells it (status line, error stream, Help > Messages).
    refusal = why;
    return -1;
}

void Tool3D::Detached(InputMediator*) {
    if (!active) return;
    PickInteractor::Enable();
    active = false;
}

Tool3DPallette::Tool3DPallette(InputMediator* m) : Interactor(1), mediator(m) {}

Tool3D* Tool3DPallette::ToolOf(long key) const {
    // Keys come as keysyms or signed characters: only 0 ... 127 are in the table.
    if (key < 0 || key >= TableSize) return nullptr;
    return tools[key];
}

void Tool3DPallette::Announce(Tool3D* tool) {
    if (!window) return;
    if (!tool) {
        EvalTcl("addTool");
        return;
    }
    EvalTclWords({"addTool", tool->GetName(), std::string(1, static_cast<char>(tool->Key()))});
}

int Tool3DPallette::AddTool(Tool3D* tool) {
    if (tool) {
        const int k = tool->Key();
        if (k < 0 || k >= TableSize || tools[k]) return 1;
        tools[k] = tool;
    }
    Announce(tool);
    return 0;
}

void Tool3DPallette::SetWindow(ToglWindow* w) {
    window = w;
    for (Tool3D* tool : tools)
        if (tool) Announce(tool);
}

int Tool3DPallette::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!(code & EV_KEYPRESS) || (code & EV_APPLICATION) || !event) return 0;
    Tool3D* tool = ToolOf(event->datum1);
    if (!tool || !mediator) return 0;
    // A tool that refuses says why, as every refusal is told: in the status
    // line, on the error stream and in the list Help > Messages keeps.
    tool->ClearRefusal();
    const int r = tool->Activate();
    if (r == -1) {
        Messages::Message refusal;
        refusal.text = tool->Refusal().empty() ? tool->GetName() + " refused" : tool->Refusal();
        Messages::Tell(Messages::Work::Other, "", {refusal}, "");
        return 1;
    }
    mediator->Add(tool, -1);
    return r;
}
