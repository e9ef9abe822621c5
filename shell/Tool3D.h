// Tool3D and Tool3DPallette: one-key modes of the main window.  The palette
// maps keys to tools, tells the script about each with addTool, and on a
// tool's key activates it: the tool joins the head of the window-event
// chain, takes the next events ahead of everything else, does its job and
// leaves.
#ifndef KV_SHELL_TOOL3D_H
#define KV_SHELL_TOOL3D_H

#include <string>

#include "core/Interactor.h"

class InputMediator;
class ToglWindow;

class Tool3D : public Interactor {
public:
    Tool3D() : Interactor(1) {}

    // ResetInteraction and Escape end the tool (-1); its own key is
    // consumed (1); anything else passes (0).
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // Turns picking back on when the tool had turned it off.
    void Detached(InputMediator* mediator) override;
    // The text the script shows.
    virtual std::string GetName() const = 0;
    // 1: join the chain; -1: do not (the key is consumed either way).
    // Here: picking off while the tool owns the pointer.
    virtual int Activate();

    int Key() const { return key; }
    // Why the last Activate answered -1 ("" when it did not say).
    const std::string& Refusal() const { return refusal; }
    void ClearRefusal() { refusal.clear(); }

protected:
    // Says on the error stream why the tool cannot act, keeps it for the
    // status line and answers -1.
    int Refuse(const std::string& why);

    int key = -1;
    bool active = false;

private:
    std::string refusal;
};

class Tool3DPallette : public Interactor {
public:
    static constexpr int TableSize = 128;

    // mediator: where activated tools go (the window-event chain).
    explicit Tool3DPallette(InputMediator* mediator);

    // Stores the window and announces every tool already added.
    void SetWindow(ToglWindow* window);
    // Adds a tool under its key (none: a separator) and announces it once
    // the window is set; 1 when the key is taken or outside the table.
    int AddTool(Tool3D* tool);
    // A key press of a tool's key activates it.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Detached(InputMediator* mediator) override { (void)mediator; }

    Tool3D* ToolOf(long key) const;

private:
    void Announce(Tool3D* tool);

    Tool3D* tools[TableSize] = {};
    InputMediator* mediator;
    ToglWindow* window = nullptr;
};

#endif
