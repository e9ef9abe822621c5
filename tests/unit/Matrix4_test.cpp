// The 4 x 4 matrix: transforming rows of four, in place too.
#include <gtest/gtest.h>

#include "pose/Matrix4.h"

namespace {

TEST(Matrix4, TransformTakesRowsOfFour)
{
    Matrix4 m;
    m.Identity();
    float in[4] = {1, 2, 3, 1}, out[4];
    m.Transform(in, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out[i], in[i]);
    m[1] = 2;   // row 0 now reads x + 2y
    m[12] = 5;  // row 3 now reads 5x + w
    m.Transform(in, out);
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[3], 6);
    m.Transform(in, in);  // in place
    EXPECT_FLOAT_EQ(in[0], 5);
    m.Zero();
    m.Transform(out, out);
    EXPECT_FLOAT_EQ(out[0], 0);
}

}  // namespace
