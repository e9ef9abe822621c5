// LightDirector: the on-screen handle of a window's light, a sphere with a
// rod pointing towards the light, dragged with button 1 as a trackball.
#ifndef KV_SHELL_LIGHTDIRECTOR_H
#define KV_SHELL_LIGHTDIRECTOR_H

#include "core/Interactor.h"
#include "core/Pickable.h"

class Window3D;
class ZEB_Light;

class LightDirector : public Interactor, public Pickable {
public:
    LightDirector(Window3D* window, float x, float y, float z);

    void SetVisible(bool on);
    bool IsVisible() const { return flags & 1; }
    bool IsDragged() const { return flags & 2; }
    // Draws the handle in overlay units (the projection saved here is the
    // one the drag reads back).
    void Draw(Window3D* window);

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    void Detached(InputMediator* mediator) override;
    bool Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) override;
    void DrawForPick(const DrawContext& context) override;
    bool UsesViewTransform() override { return false; }

    // The light direction for a drag to (a, b) trackball units from the
    // handle's centre, before and after the view's pitch and heading.
    static void TrackballDirection(double a, double b, double pitch, double heading, float out[3]);

private:
    // Sets up the overlay projection: window pixels, the handle near the
    // lower right corner.
    void OverlayProjection(Window3D* window);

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
