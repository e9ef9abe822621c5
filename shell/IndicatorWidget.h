// IndicatorWidget: the direction indicator of the on-screen widgets, a ring
// with a cone and a lamp-shaped handle.  It keeps its own heading and pitch
// (the view's, mirrored) and the rate at which a handle drag turns the
// heading.
#ifndef KV_SHELL_INDICATORWIDGET_H
#define KV_SHELL_INDICATORWIDGET_H

#include <cstdint>

#include "shell/LampGlyph.h"

class IndicatorWidget {
public:
    IndicatorWidget(float x, float y, float z, float rx, float ry, float rz, float radius);

    void SetPickNames(uint16_t a, uint16_t b);
    void Highlight() { highlighted = true; }
    void Unhighlight() { highlighted = false; }
    // Draws the indicator with GL names {a, b, part}: 2 the handle, 3 the
    // ring and cone, lit, inside a step that takes back its matrix and
    // colour.  For a pick the ring takes presses in a band wider than
    // it is drawn (RingHitMargin beyond it every way).
    void Draw(bool picking = false) const;
    // How far beyond the drawn band a press still takes the ring, as a
    // fraction of its radius (about 10 pixels in a window of 800 x 600).
    static constexpr float RingHitMargin = 0.22f;

    float GetPitch() const { return pitch; }
    void SetPitch(float p) { pitch = p; }
    // Tilts by half a degree per pixel of dy, within -30 ... 90; returns the pitch.
    float PitchBy(float dy);
    float GetHeading() const { return heading; }
    void SetHeading(float h) { heading = h; }
    // Turns the heading by the rate over one idle interval; returns it.
    float AdvanceHeading();
    // The same turn over t milliseconds; a turn that is not a finite number
    // leaves the heading as it was.
    float AdvanceHeadingBy(int milliseconds);
    // h with 360 taken off while above 360 and added while below -360.
    static float WrapHeading(float h);
    // The rate accumulates the drag distance since the grab.
    void Spin(float dx) { rate -= dx; }
    void StopSpin() { rate = 0.0f; }
    float Rate() const { return rate; }

private:
    void DrawRingHitBand() const;

    float pitch = 0.0f;
    uint16_t names[2] = {0, 0};
    float position[3];
    float rotation[3];
    float radius;
    float ring[73][3];
    float ringNormal[73][3];
    uint8_t normalColour[3] = {230, 180, 180};
    uint8_t highlightColour[3] = {255, 100, 100};
    bool highlighted = false;
    float heading = 0.0f;
    float rate = 0.0f;
    float rateFactor = 0.5f;
    LampGlyph lamp;
};

#endif
