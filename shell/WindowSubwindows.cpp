// The sub-windows of one 3-D window; see WindowSubwindows.h.
#include "shell/WindowSubwindows.h"

#include <algorithm>
#include <string>

#include "core/DrawBaseline.h"
#include "core/TclHost.h"
#include "shell/SubWindow.h"
#include "shell/ToglAdapter.h"

// Keeps one window's sub-windows in a list, with the overview as a second pointer to one of its
// entries. Entries come in through Add, which counts each as listed and shown. Loops that may
// change the list walk a copy, and closing lets the script destroy the widgets first, then cuts
// the parent link of whatever is left.
void WindowSubwindows::Add(SubWindow* sub) {
    if (!sub) sub = new SubWindow(&window.parent, false);
    subWindows.push_back(sub);
    ++listedCount;
    ++shownCount;
}

void WindowSubwindows::AddAt(const double position[3], double scale) {
    Add(new SubWindow(&window.parent, position, scale));
}

void WindowSubwindows::Remove(SubWindow* sub) {
    // Cleared even when sub is not listed, so that a later ShowOverview makes a new one instead of
    // using this pointer.
    if (overview == sub) overview = nullptr;
    auto it = std::find(subWindows.begin(), subWindows.end(), sub);
    if (it == subWindows.end()) return;
    subWindows.erase(it);
    --listedCount;
}

void WindowSubwindows::ShowOverview() {
    if (overview) {
        overview->SetShown(true);
        return;
    }
    overview = new SubWindow(&window.parent, true);
    Add(overview);
}

void WindowSubwindows::RestoreAll() {
    // A copy: showing one may change the list.
    for (SubWindow* sub : std::list<SubWindow*>(subWindows)) sub->SetShown(true);
}

void WindowSubwindows::DrawAnchors() {
    for (SubWindow* sub : subWindows) {
        DrawStep step(&window.baseline);
        sub->DrawAnchor(&window.parent);
    }
}

void WindowSubwindows::MarkAnchorsForPick() {
    for (SubWindow* sub : subWindows) sub->MarkAnchorForPick();
}

void WindowSubwindows::CloseAll() {
    for (SubWindow* sub : std::list<SubWindow*>(subWindows)) {
        std::string ident = ToglAdapter::Ident(sub->GetTogl());
        // Without an ident or a live interpreter no script call is made, and the sub-window is
        // left for the loop below.
        if (!ident.empty() && TclHost::Interp && !Tcl_InterpDeleted(TclHost::Interp))
            EvalTclWords({"subwindowDestroy", ident});
    }
    for (SubWindow* sub : subWindows) sub->ForgetParent();
}
