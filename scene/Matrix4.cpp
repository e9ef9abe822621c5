// 4 x 4 matrices over OpenGL's matrix stacks.
#include "scene/Matrix4.h"

#include <GL/gl.h>

// Sets a matrix of 16 floats, copies one from OpenGL or applies it to a vector of four.
void Matrix4::Zero()
{
    for (float& v : m)
        v = 0.0f;
}

void Matrix4::Identity()
{
    Zero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::FromCurrentGL()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Every mode but modelview, the texture mode included, reads the projection matrix.
    glGetFloatv(mode == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX, m);
}

void Matrix4::Transform(const float in[4], float out[4]) const
{
    // Collected here first, so in and out may be the same array.
    double result[4];
    for (int i = 0; i < 4; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 4; ++j)
            sum += static_cast<double>(m[4 * i + j]) * in[j];
        result[i] = sum;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(result[i]);
}
