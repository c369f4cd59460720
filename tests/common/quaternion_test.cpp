/*
 * Checks that a quaternion built from an axis and an angle in radians has unit length. Its matrix
 * must be the transpose of the matrix MatRotateF builds from the same axis in degrees.
 */
#include "common/quaternion.h"

#include "common/float_matrix.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(Quaternion, QuirkTheMatrixIsTheTransposeOfTheSameRotation)
{
    struct Case {
        float x, y, z, degrees;
    };
    // The zero-angle case checks the identity. The axis (0.6, 0, 0.8) is already unit length.
    const Case cases[] = {{1, 0, 0, 90}, {0, 1, 0, 90}, {0, 0, 1, 90}, {0.6f, 0, 0.8f, 37}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        float axisAngle[4] = {c.x, c.y, c.z, c.degrees * std::numbers::pi_v<float> / 180.0f};
        float q[4], fromQuat[16], rotate[16];
        QuatFromAxisAngle(axisAngle, q);
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-6f);
        QuatToMatrix(q, fromQuat);
        MatRotateF(rotate, c.degrees, c.x, c.y, c.z);
        // The quaternion matrix is the column-vector form: the transpose of ours.
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                EXPECT_NEAR(fromQuat[row * 4 + col], rotate[col * 4 + row], 1e-6f)
                    << c.degrees << " (" << row << "," << col << ")";
            }
        }
    }
}

}  // namespace
