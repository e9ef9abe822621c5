// LightDirector: the on-screen handle of a window's light, a sphere with a
// rod pointing towards the light, drawn by the window's widgets when the
// widgetLighting switch is on and dragged with button 1 as a trackball.
#ifndef KV_SHELL_LIGHTDIRECTOR_H
#define KV_SHELL_LIGHTDIRECTOR_H

#include "core/Interactor.h"
#include "core/Pickable.h"

class Window3D;
class ZEB_Light;

class LightDirector : public Interactor, public Pickable {
public:
    // centre: the handle's place in overlay units (the widgets pass
    // 400, 400, 0: up and to the right of the window's centre).
    LightDirector(Window3D* window, float x, float y, float z);

    void SetVisible(bool on);
    bool IsVisible() const { return flags & 1; }
    // Draws the handle in the overlay's frame, inside a step (or a pick's
    // guard) that takes back its matrix, colour, line width and the light
    // it re-places; a normal draw keeps the projection that the drag
    // projects the centre with, in the view of the window it was made for.
    void Draw(bool picking = false);
    const float* Centre() const { return centre; }

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Detached(InputMediator* mediator) override;
    bool Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) override;
    // Only while the widgets and the handle's switch are on, in its window.
    void DrawForPick(const DrawContext& context) override;
    bool UsesViewTransform() override { return false; }

    // The light direction for a drag to (a, b) trackball units from the
    // handle's projected centre, tilted by the view's pitch and turned by
    // its heading.
    static void TrackballDirection(double a, double b, double pitch, double heading, float out[3]);

private:
    Window3D* window;
    ZEB_Light* light;
    float centre[3];
    float bigRadius = 30.0f;
    float smallRadius = 15.0f;
    float rodLength = 80.0f;
    int flags = 1;
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

#endif
