// Matrix4: 16 floats in OpenGL's order, with access to the current OpenGL
// matrix.  Used by the couplings to move offsets between frames.
#ifndef KV_POSE_MATRIX4_H
#define KV_POSE_MATRIX4_H

class Matrix4 {
public:
    Matrix4() { Zero(); }

    void Zero();
    void Identity();
    // The model-view matrix when the current matrix mode is model-view, the
    // projection matrix otherwise.  Needs a current OpenGL context.
    void FromCurrentGL();
    // out[i] := sum over j of m[4i + j] × in[j], accumulated in double.
    void Transform(const float in[4], float out[4]) const;

    // m := m x R, where R is the turn about axis (0 x, 1 y, 2 z) by degrees
    // that glRotate would multiply onto the current matrix; m is
    // column-major, as OpenGL keeps it.  In software, so no context is needed.
    static void Rotate(double m[16], double degrees, int axis);

    float* Data() { return m; }
    const float* Data() const { return m; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

private:
    float m[16];
};

#endif
