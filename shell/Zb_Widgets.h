// Zb_Widgets: the overlay of one 3-D window, drawn over the scene: a compass
// (a north arrow on the ground plane), a horizontal and a vertical scale bar
// with metric labels, two guide lines, the direction indicator and, when
// switched on, the light's handle.  It is also an interactor of the window:
// dragging the indicator's handle turns the heading (button 3 during the
// drag keeps it turning), dragging its ring tilts the pitch, and a press on
// a scale bar hands the drag to a ScaleDrag.  The switches are shared by all
// windows and linked to the script.
#ifndef KV_SHELL_ZB_WIDGETS_H
#define KV_SHELL_ZB_WIDGETS_H

#include <cstdint>
#include <functional>

#include "core/Interactor.h"

class DrawBaseline;
class IndicatorWidget;
class InputMediator;
class LightDirector;
class PosableStateBase;
class Scene3D;
class ToglWindow;
class ViewManager;

class Zb_Widgets : public Interactor {
public:
    // What the widgets may read and call of their window.
    struct Window {
        Scene3D* const& scene;          // null until the window has one
        const DrawBaseline& baseline;   // what each widget's step starts from
        InputMediator& mediator;        // where a scale bar hands its drag
        std::function<void()> redraw;   // a full redraw at the next idle tick
    };
    // spinButton: the button bit that turns a heading drag into a free
    // spin; small: the smaller widget size; light: the window's light
    // handle (null: none), which the widgets own and draw.
    Zb_Widgets(Window window, ViewManager* viewManager, LightDirector* light, uint32_t spinButton, bool small);
    // Ends a drag under way.
    ~Zb_Widgets() override;

    // Idle ticks step a drag or spin; presses on a widget part and the
    // motion of its drag answer 1; everything else passes on (0).
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Detached(InputMediator* mediator) override { (void)mediator; }

    // Measures the viewport, only when called with -1 for a size.
    void Reshape(int width, int height);
    // Draws the overlay, when the scene's widgets are visible, in the
    // projection current after the view's matrices were popped: the
    // indicator, the scale bars with the guide lines, the compass and the
    // light handle, each in a step from the window's baseline, so none of
    // them changes what is drawn after it.
    void Draw();
    // The view returns to its Home pose; the indicator follows.
    void HomeView();
    // Takes the view's pose state again from the view manager.
    void RefreshViewState();

    // The "Widget Options" menu and the linked switches.
    static void AddMenuOptions(ToglWindow* window, Scene3D* scene);

    LightDirector* Light() const { return lightDirector; }
    int State() const { return state; }

    // The switches, shared by every window.
    static int Compass;   // widgetCompass, 1
    static int HScale;    // widgetHScale, 1
    static int VScale;    // widgetVScale, 1
    static int Lighting;  // widgetLighting, 0: the light's handle
    static int Shallow;   // widgetShallow, 0

    // The overlay's fixed sizes, in overlay units.
    static constexpr float BarLength = 413.6f;

private:
    void IdleStep();
    void ButtonEvent(uint32_t buttons, uint32_t edge, int x, int y);
    // The press and release state machine.
    void ButtonEdge(uint32_t edge, int x, int y);
    // Draws the overlay in selection mode around (x, y); true on a hit.
    bool Pick(int x, int y);
    // Takes the first indicator part among the records; a scale bar hands
    // its drag to a ScaleDrag instead.  True on a hit.
    bool ProcessHits(const uint32_t* records, int count, int size);
    void DragStep(int x, int y, uint32_t edge);
    void Drag(int dx, int dy, uint32_t edge);
    void EndDrag();
    // Sets the view's pitch and heading, past the view's rotation couplings.
    void SetViewAngles(float pitch, float heading);
    void DrawCompass(float heading);
    void DrawScaleBar(bool vertical);
    // The switch of the light's handle took effect (shown, pickable).
    void FollowLightingSwitch();

    Window window;
    ViewManager* viewManager;
    PosableStateBase* viewPose;
    IndicatorWidget* indicator = nullptr;
    LightDirector* lightDirector = nullptr;
    uint32_t spinButton;
    int lastX = 0, lastY = 0;
    int curX = 0, curY = 0;
    int viewportHeight = 0;
    float aspect = -1.0f;
    int16_t pickedId = -1;
    int16_t pickedPart = -1;
    int16_t spinning = 0;
    int16_t lastButtonEdge = 0x2000;
    int16_t state = 4;
    bool picking = false;
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

#endif
