/*
 * Converts an axis and an angle in radians (elements 0 to 2 and 3) to a quaternion (x, y, z, w),
 * and a quaternion to a 16-float matrix; the two calls share only that layout.
 */
#include "common/quaternion.h"

#include <cmath>

void QuatFromAxisAngle(const float axisAngle[4], float quat[4])
{
    // The quaternion has unit length only when the axis does.
    float s = std::sin(axisAngle[3] * 0.5f);
    quat[0] = axisAngle[0] * s;
    quat[1] = axisAngle[1] * s;
    quat[2] = axisAngle[2] * s;
    quat[3] = std::cos(axisAngle[3] * 0.5f);
}

void QuatToMatrix(const float quat[4], float mf[16])
{
    float x = quat[0], y = quat[1], z = quat[2], w = quat[3];
    mf[0] = 1.0f - 2.0f * (y * y + z * z);
    mf[1] = 2.0f * x * y - 2.0f * w * z;
    mf[2] = 2.0f * x * z + 2.0f * w * y;
    mf[3] = 0.0f;
    mf[4] = 2.0f * x * y + 2.0f * w * z;
    mf[5] = 1.0f - 2.0f * (x * x + z * z);
    mf[6] = 2.0f * y * z - 2.0f * w * x;
    mf[7] = 0.0f;
    mf[8] = 2.0f * x * z - 2.0f * w * y;
    mf[9] = 2.0f * y * z + 2.0f * w * x;
    mf[10] = 1.0f - 2.0f * (x * x + y * y);
    mf[11] = 0.0f;
    mf[12] = 0.0f;
    mf[13] = 0.0f;
    mf[14] = 0.0f;
    mf[15] = 1.0f;
}
