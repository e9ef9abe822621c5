// WindowSubwindows: the sub-windows of one 3-D window: the list and how
// many of it are shown, the one overview, their anchors drawn and marked
// for a pick in the window, and their widgets closed with it.
#ifndef KV_SHELL_WINDOWSUBWINDOWS_H
#define KV_SHELL_WINDOWSUBWINDOWS_H

#include <list>

class DrawBaseline;
class SubWindow;
class Window3D;

class WindowSubwindows {
public:
    // What the list may read and call of its window.
    struct Window {
        Window3D& parent;  // of the sub-windows it makes; their anchors draw in it
        const DrawBaseline& baseline;
    };
    explicit WindowSubwindows(Window window) : window(window) {}

    // Lists sub (null: a new plain sub-window of the parent) as shown.
    void Add(SubWindow* sub);
    // Makes and lists a sub-window of the parent's view, moved to position
    // and scaled to scale.
    void AddAt(const double position[3], double scale);
    // Takes sub off the list (and as the overview); nothing when not listed.
    void Remove(SubWindow* sub);
    // One more (shown) or one fewer is shown.
    void AdjustShown(bool shown) { shownCount += shown ? 1 : -1; }
    // Whether any listed sub-window is minimized.
    bool HasHidden() const { return !subWindows.empty() && shownCount < listedCount; }

    // Shows the overview, made and listed the first time.
    void ShowOverview();
    // Shows every listed sub-window again.
    void RestoreAll();
    // Draws each sub-window's anchor in the parent, each in its own step.
    void DrawAnchors();
    // Marks each sub-window's anchor as taking part in the pick under way.
    void MarkAnchorsForPick();
    // Has the script destroy the sub-windows' widgets (whose callbacks
    // delete them, and they leave the list); any left over forget the
    // parent, which goes before them.
    void CloseAll();

private:
    Window window;
    std::list<SubWindow*> subWindows;
    SubWindow* overview = nullptr;
    int listedCount = 0;
    int shownCount = 0;
};

#endif
