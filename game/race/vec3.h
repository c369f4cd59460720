// More small inline helpers on float triples (beside those of
// common/vector_math.h) for the per-tick motion code, which works on many
// short vector expressions.
#pragma once

#include <cmath>

#include "common/vector_math.h"

inline float Len3(const float v[3])
{
    return std::sqrt(Dot3(v, v));
}

inline void Scale3(float v[3], float k)
{
    for (int i = 0; i < 3; ++i)
        v[i] *= k;
}

// v += d × k
inline void AddScaled3(float v[3], const float d[3], float k)
{
    for (int i = 0; i < 3; ++i)
        v[i] += d[i] * k;
}

inline bool IsZero3(const float v[3])
{
    return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
}

inline void Cross3(const float a[3], const float b[3], float out[3])
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    Set3(out, x, y, z);
}

// Normalises v in place; a zero (or non-finite) length leaves `fallback`.
inline void NormaliseOr3(float v[3], float fx, float fy, float fz)
{
    float length = Len3(v);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        Set3(v, fx, fy, fz);
        return;
    }
    Scale3(v, 1.0f / length);
}

// Normalises v in place; a zero vector stays zero.
inline void NormaliseKeep3(float v[3])
{
    float length = Len3(v);
    if (length > 0.0f && std::isfinite(length))
        Scale3(v, 1.0f / length);
}
