// WindowAnchor: the picture of one window's view as seen from another 3-D
// window: a flagpole marker at the view position and, when the anchored
// view is zoomed in further than the window it is drawn in, a cross at the
// view position, a box at the eye point with a line down to height 0 and
// translucent fins showing the view's shape; for a shown sub-window, two
// tethers to its frame.  Dragging it with button 1 moves the anchored view
// over the scene; double-clicking a minimized sub-window's marker restores
// the sub-window.  Every view manager owns one.
#ifndef KV_SHELL_WINDOWANCHOR_H
#define KV_SHELL_WINDOWANCHOR_H

#include "core/Interactor.h"
#include "core/Pickable.h"
#include "shell/ViewManager.h"

class WindowAnchor : public Interactor, public Pickable, public ViewAnchor {
public:
    WindowAnchor(ViewManager* viewManager, ViewHost* window);
    ~WindowAnchor() override;

    // Installs the factory through which every view manager builds its anchor.
    static void Install();

    // ViewAnchor.
    void SetEnabled(bool on) override { enabled = on; }
    void SetMinimized(bool on) override { minimized = on; }
    void DrawIn(ViewHost* host) override;
    void MarkForPick() override;
    void RebindState() override;
    Interactor* AsInteractor() override { return this; }

    // The pick parity: a button-1 press flips it and marks the anchors shown
    // in that window, so only those take part in the pick that follows.
    static void FlipPickParity();
    static int PickParity();

    // The inParent settings: a show value above -2 sets the switch (any
    // non-zero low byte is on), a strength of 0 or more sets the opacity;
    // smaller values only read.  Each answers the setting after the call.
    bool ProxyShow(long value);
    bool ProxyPick(long value);
    bool TethersShow(long value);
    bool FlagpoleShow(long value);
    float ProxyStrength(double value);
    float TethersStrength(double value);
    float FlagpoleStrength(double value);

    bool IsEnabled() const { return enabled; }

    // The lift of the frustum grid's depth above the view position for a
    // scale ratio (anchored over host) above 1.
    static double Lift(double ratio);

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    bool Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) override;
    void DrawForPick(const DrawContext& context) override;

private:
    void ComputeFrustumGrid(double lift);
    // The two corners of the sub-window's frame facing the view position.
    bool ComputeTetherEnds(ViewManager* host, double t1[3], double t2[3]);
    void DrawPositionCross();
    void DrawEyeBox();
    void DrawProxyFins();
    void DrawMarker(ViewManager* host);
    int EndDrag();
    static bool SetSwitch(bool& field, long value);
    static float SetStrength(float& field, double value);

    ViewHost* window;
    ViewManager* viewManager;
    PosableStateBase* viewState;
    ViewManager* dragHost = nullptr;
    bool enabled = true;
    bool dragging = false;
    bool minimized = false;
    bool proxyShown = true;
    bool proxyPickable = true;
    bool tethersShown = true;
    bool flagpoleShown = true;
    float proxyStrength = 0.3f;
    float tethersStrength = 0.4f;
    float flagpoleStrength = 0.5f;
    int pickStamp = -1;
    double frustumGrid[9][3] = {};
    float scale = 1.0f;
    // Copies of the anchored view's position and eye point at the last
    // drawing (the view manager's own caches change under us).
    double viewPosition[3] = {};
    bool hasViewPosition = false;
    double eyePoint[3] = {};
    bool hasEyePoint = false;
    // The marker's pick column as last drawn, in world points, and the
    // window it was drawn in: a pick pass has the pick region in its
    // matrices, so window offsets cannot be taken there.
    ViewManager* markerHost = nullptr;
    double markerA[3] = {}, markerB[3] = {};
};

#endif
