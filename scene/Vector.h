// Vector: a field of arrows (currents, velocities) read from a VECTOR file.
// Each data line gives a position and a vector; the arrow runs from the
// position to the position plus the scaled vector, with a cone whose base
// ring lies around the tail.
#ifndef KV_SCENE_VECTOR_H
#define KV_SCENE_VECTOR_H

#include <cstdint>
#include <vector>

#include "scene/Object.h"

class Vector : public Object {
public:
    static constexpr int kRingPoints = 18;
    // More data lines than this are not read (with a message).
    static constexpr int kMaxArrows = 1000000;

    struct Arrow {
        float tail[3];
        float head[3];
        float ring[kRingPoints][3];
        int16_t normals[kRingPoints][3];
    };

    Vector();

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // STATIC, DYNAMIC, SCALE s; the rest as Object has them.
    int HandleKeyword(int index, char** fields) override;
    // The header, then one arrow per data line "x y z dx dy dz".  1 when
    // the header or the projection fails.
    int Load(FILE* stream) override;
    // Cones while factor < 0.8 (coarser as it grows), and always the lines.
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;

    const std::vector<Arrow>& Arrows() const { return arrows; }
    double GetScale() const { return scale; }
    bool IsDynamic() const { return dynamic != 0; }
    // The ring points a cone uses at factor (every s-th, s = 1 + 8 factor).
    static int RingStep(float factor);

private:
    struct Sample {
        float position[3];
        float vector[3];
    };
    // The data lines after the header; bad lines are counted, not kept.
    void ReadSamples(std::vector<Sample>& samples);
    // Projects the positions when the header asked for it; 1 on failure.
    int ProjectSamples(std::vector<Sample>& samples);
    // One arrow per sample with a vector of non-zero length.
    void BuildArrows(const std::vector<Sample>& samples);

    double scale = 1.0;
    int dynamic = 0;
    std::vector<Arrow> arrows;
};

#endif
