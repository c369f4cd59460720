// Vector and matrix helpers shared by the game code.
//
// A vector is three consecutive floats (x, y, z); some helpers take the
// components as separate values or pointers instead. Matrices are Mtx: 16
// floats, row-major, used with row vectors (p' = p * M), so rows 0 to 2 are
// the images of the axes and elements 12 to 14 the translation; every matrix
// built here has m[3] = m[7] = m[11] = 0 and m[15] = 1. A product A * B
// applies A first.
//
// The rotation builders take degrees and, with row vectors, turn
// counter-clockwise looking down the axis: MakeRotZ(90) takes x to y,
// MakeRotX(90) y to z and MakeRotY(90) z to x.
//
// Everything here is reentrant except MakeTranslateFast, which goes through
// one static matrix; the game threads are cooperative tasks of one host
// thread, so that is safe for them.
#pragma once

#include "common/gbi_types.h"

#include <cstdint>

// Three-float vectors in place.
inline void Set3(float v[3], float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}
inline void Copy3(const float from[3], float to[3])
{
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}
inline void Sub3(const float a[3], const float b[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}
inline float Dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void Lerp3(const float a[3], const float b[3], float t, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}
// Scales v to unit length; a zero vector stays zero rather than becoming
// non-finite.
void Normalise3InPlace(float v[3]);

// Lengths and normals.
void Normalise3(float* x, float* y, float* z);          // a zero vector gives non-finite components
void SafeNormalise3(float* x, float* y, float* z);      // length below 0.001: (0, 0, 0)
void Normalise3DefaultZ(float* x, float* y, float* z);  // length 0.001 or less: (0, 0, 1)
double Length3(float x, float y, float z);
// out = a x b; a zero result becomes (1, 0, 0).
void CrossProduct(const float a[3], const float b[3], float out[3]);
void CrossProduct6F(float ax, float ay, float az, float bx, float by, float bz, float* x, float* y, float* z);
double Dot6F(float ax, float ay, float az, float bx, float by, float bz);
// Unit normal of the triangle p0, p1, p2 (counter-clockwise seen from the
// side it points to); returns 0 and leaves out alone for a degenerate one.
int TriangleNormal(const int16_t p0[3], const int16_t p1[3], const int16_t p2[3], float out[3]);
// Unnormalised normal (p1 - p0) x (p2 - p0); returns out.
float* TriangleNormalF(const float p0[3], const float p1[3], const float p2[3], float out[3]);

// Matrix builders; each returns out where it says so.
Mtx* MakeRotX(Mtx* out, float degrees);
Mtx* MakeRotY(Mtx* out, float degrees);
Mtx* MakeRotZ(Mtx* out, float degrees);
// Rotates a point about x first, then y, then z.
void MakeRotXYZ(Mtx* out, float x, float y, float z);
// Rotation by radians about the axis, which is normalised in place.
Mtx* MakeRotAxisAngle(Mtx* out, float axis[3], float radians);
void MakeTranslate(Mtx* out, float x, float y, float z);
void MakeTranslateFast(Mtx* out, float x, float y, float z);
void MakeScale(Mtx* out, float sx, float sy, float sz);
// out = in with (dx, dy, dz) added to the translation. OffsetMatrix takes in
// and out the same or disjoint; OffsetMatrixCopy allows any overlap.
void OffsetMatrix(const Mtx* in, Mtx* out, float dx, float dy, float dz);
void OffsetMatrixCopy(const Mtx* in, Mtx* out, float dx, float dy, float dz);
// out = a * b; out may be a or b.
void MatMul(const Mtx* a, const Mtx* b, Mtx* out);
void MatCopy(const Mtx* source, Mtx* destination);
// Upper 3 x 3 transposed, everything else 0; nothing when in is out.
Mtx* TransposeRotation(const Mtx* in, Mtx* out);

// Transforms.
// out = (in, 1) * m, first three components.
void TransformPoint(const Mtx* m, const float in[3], float out[3]);
// (in, 1) * m divided by w; (0, 0, -100) when w is below 1 in magnitude.
void ProjectPoint(const Mtx* m, const float in[3], float out[3]);

// Orthonormal bases from a forward and an up direction.
// Rows: right, up, and the look axis -forward.
void AlignBasis(Mtx* out, float fx, float fy, float fz, float ux, float uy, float uz);
void KemAlign(Mtx* out, float fx, float fy, float fz, float ux, float uy, float uz);
// The same axes written as columns (a view rotation), translation zero.
void KemAlignCamera2F(Mtx* out, float fx, float fy, float fz, float ux, float uy, float uz);
// Camera basis of eye and target (z of the view direction flipped), times the
// translation to the eye.
void KemAlignCamera(Mtx* out, float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy,
                    float uz);
