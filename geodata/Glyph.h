// Glyphs: small fixed solids drawn at the origin of the current GL frame,
// the symbols of data points.  Each builds its geometry once and draws it
// coarse (detail above 0.1, while the view moves) or fine.  The caller
// positions, scales and colours the glyph first.  Solids are our own
// geometry or GLU quadrics: GLUT's solids need a GLUT window, which a Togl
// widget is not.
#ifndef KV_GEODATA_GLYPH_H
#define KV_GEODATA_GLYPH_H

#include <cstdint>

struct GLUquadric;

class Glyph {
public:
    // Draws with the current colour; sets the shade model and leaves it.
    virtual void Draw(float detail) const = 0;
    // The half-size of the cube round the origin that holds the glyph.
    virtual float Reach() const = 0;

protected:
    ~Glyph() = default;
    // Coarse drawing for detail above 0.1.
    static bool Coarse(float detail) { return detail > 0.1f; }
};

// A cone on a rim of 30 vertices (radius 2, z = -1) up to an apex at z = 1;
// flat shaded, one normal per side; coarse draws every 6th rim vertex.
class Cone : public Glyph {
public:
    Cone();
    void Draw(float detail) const override;
    float Reach() const override { return 2.0f; }
    // Side k's normal (for tests), k in 0 .. 29.
    const int16_t* SideNormal(int k) const { return normals[k % 30]; }
    const float* RimVertex(int k) const { return rim[k % 30]; }

protected:
    // rimZ: the rim's height; the apex is at -rimZ.
    explicit Cone(float rimZ);

private:
    float rim[30][3];
    float apex[3];
    int16_t normals[30][3];
};

// The cone upside down: rim at z = 1, apex at z = -1.
class InvertedCone : public Cone {
public:
    InvertedCone();
};

// A cube of half-size h: four sides and the top, no bottom face.
class Cube : public Glyph {
public:
    Cube() : Cube(1.3f) {}
    explicit Cube(float halfSize);
    void Draw(float detail) const override;
    float Reach() const override { return h; }
    float HalfSize() const { return h; }

private:
    float h;
};

// A cylinder of radius r and height 2r around the origin, smooth shaded,
// with a top cap and no bottom cap; coarse draws every 6th of 30 positions.
class Cylinder : public Glyph {
public:
    Cylinder() : Cylinder(1.4f) {}
    explicit Cylinder(float radius);
    void Draw(float detail) const override;
    float Reach() const override { return r; }

private:
    float r;
    float bottom[30][3];
    float top[30][3];
    int16_t normals[30][3];
};

// Two square pyramids base to base: a diamond.
class DoublePyramid : public Glyph {
public:
    void Draw(float detail) const override;
    float Reach() const override { return 1.69f; }
};

// A sphere of radius r from a GLU quadric: 5 slices and 6 stacks coarse,
// 20 and 18 fine.
class SphereGlyph : public Glyph {
public:
    SphereGlyph() : SphereGlyph(1.5f) {}
    explicit SphereGlyph(float radius) : r(radius) {}
    void Draw(float detail) const override;
    float Reach() const override { return r; }

private:
    float r;
};

// The nine shared glyphs of the data points' glyph words CON, CUB, CYL,
// DIA, INV, SPH, UCU, UCY, USP (indices 0 to 8); null outside.
const Glyph* SharedGlyph(int index);
constexpr int SharedGlyphCount = 9;

#endif
