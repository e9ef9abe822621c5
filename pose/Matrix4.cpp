// 4 x 4 matrices over OpenGL's matrix stacks.
#include "pose/Matrix4.h"

#include <cmath>

#include <GL/gl.h>

// Fills, reads and applies 4 x 4 float matrices, and turns a column-major double matrix in
// software. Transform takes each run of four elements as a row while Rotate takes it as a column,
// so Transform on a matrix read from OpenGL applies its transpose.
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
    glGetFloatv(mode == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX, m);
}

void Matrix4::Transform(const float in[4], float out[4]) const
{
    // Results are gathered here first, so out may be the same array as in.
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

void Matrix4::Rotate(double m[16], double degrees, int axis) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    double r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // r[col * 4 + row]
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    // For axis 2, a is 0 and b is 1; a turn of 90 degrees then carries x onto y.
    r[a * 4 + a] = c;
    r[b * 4 + b] = c;
    r[a * 4 + b] = s;   // row b, column a
    r[b * 4 + a] = -s;  // row a, column b
    // Each product element needs a whole row of the old m, so m is overwritten only at the end.
    double product[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * r[col * 4 + k];
            product[col * 4 + row] = sum;
        }
    for (int i = 0; i < 16; ++i) m[i] = product[i];
}
