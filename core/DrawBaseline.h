// DrawBaseline: the drawing state a window declares for everything it draws.
// The draw pass puts it in place before every object and every overlay
// (DrawStep), so each starts from the same state whatever was drawn before
// it, sets only what it needs, and leaves the rest to the step's end.
#ifndef KV_CORE_DRAWBASELINE_H
#define KV_CORE_DRAWBASELINE_H

#include <string>
#include <vector>

#include "core/DrawStateGuard.h"

class DrawBaseline {
public:
    // The 3-D window's baseline: depth test, lighting with light 0, colour
    // material (ambient and diffuse of both faces), normalised normals,
    // dithering and blending (with a function that replaces) on; every
    // other capability of Capabilities() off; smooth shading, filled
    // polygons, one-pixel lines and points, a less-than depth test that
    // writes, one-sided lighting, no 2-D texture bound (modulated when one
    // is), all colour channels written, the model-view matrix current.
    static DrawBaseline Window();

    // Sets the current context's state to the baseline.  Changes the
    // capabilities, the rasterisation and depth settings, the blend and
    // alpha functions, the colour material, the 2-D texture binding and
    // environment, the current colour and the matrix mode; matrices, the
    // lights' parameters, the viewport and the buffers stay as they are.
    void Apply() const;
    // The names of the settings of the current state that differ from the
    // baseline; empty when none.
    std::vector<std::string> Differences() const;

    // Each capability the baseline names, with its name; those not in
    // enabled are off.
    struct Capability {
        unsigned cap;
        const char* name;
    };
    static const std::vector<Capability>& Capabilities();

    std::vector<unsigned> enabled;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    unsigned shadeModel = 0;
    unsigned polygonMode = 0;
    unsigned depthFunc = 0;
    bool depthMask = true;
    unsigned blendSource = 0;
    unsigned blendDestination = 0;
    unsigned alphaFunc = 0;
    float alphaReference = 0.0f;
    unsigned colourMaterialFace = 0;
    unsigned colourMaterialMode = 0;
    bool twoSidedLighting = false;
    unsigned textureMode = 0;
    // What an object draws in until it says otherwise; white, so that a
    // texture modulated by it shows its own colours.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    unsigned matrixMode = 0;
};

// DrawStep: one object or overlay of a pass.  Made, it saves the state and
// applies the baseline (none: the state stays as found); gone, it puts the
// saved state back.
class DrawStep {
public:
    explicit DrawStep(const DrawBaseline* baseline) {
        if (baseline) baseline->Apply();
    }
    DrawStep(const DrawStep&) = delete;
    DrawStep& operator=(const DrawStep&) = delete;

private:
    DrawStateGuard saved;  // made before the baseline is applied
};

#endif
