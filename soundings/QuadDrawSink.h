// QuadDrawSink: what a sounding quadtree's drawing emits (QuadTreeDrawer),
// so that the same drawing goes to the GL (QuadGlSink) or, in a test, to a
// recorder that needs no GL context.
#ifndef KV_SOUNDINGS_QUADDRAWSINK_H
#define KV_SOUNDINGS_QUADDRAWSINK_H

#include <cstdint>
#include <vector>

#include "soundings/QuadRowMesh.h"

class QuadDrawSink {
public:
    virtual ~QuadDrawSink() = default;
    // One row's triangles, three indices into vertices a triangle (neither
    // empty).
    virtual void Triangles(const std::vector<QuadRowMesh::Vertex>& vertices, const std::vector<uint32_t>& indices) = 0;
    // The normal left current after a row, as immediate mode leaves its
    // last vertex's.
    virtual void Normal(const int16_t normal[3]) = 0;
    // Outlines follow, in white.
    virtual void BeginOutlines() = 0;
    // One node's square, centre (cx, cy) and half-size h, a loop at height z.
    virtual void Square(double cx, double cy, double h, double z) = 0;
};

// The sink that hands everything to the current GL context.
class QuadGlSink : public QuadDrawSink {
public:
    void Triangles(const std::vector<QuadRowMesh::Vertex>& vertices, const std::vector<uint32_t>& indices) override;
    void Normal(const int16_t normal[3]) override;
    void BeginOutlines() override;
    void Square(double cx, double cy, double h, double z) override;
};

#endif
