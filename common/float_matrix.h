// Float matrix library: the console graphics library's matrix calls, computed
// in single precision.
//
// A float matrix is 16 floats in the layout of Mtx (row-major, row vectors,
// translation in elements 12 to 14). Every "F" builder writes such a matrix
// through a float pointer; the same name without "F" builds into a local float
// matrix and copies it to the caller's Mtx. Because Mtx already holds floats on
// this platform, those copies are plain element copies.
//
// Rotations turn counter-clockwise about their axis when looking down it
// towards the origin: with row vectors, a +90 degree turn about z takes x to y,
// about x takes y to z and about y takes z to x. Angles are degrees, converted
// with the single-precision degree factor kDegToRad, unless said otherwise.
// Every function is stateless and reentrant.
#pragma once

#include "common/gbi_types.h"

#include <cstdint>

inline constexpr float kDegToRad = 0.017453292f;

// Sine and cosine of radians, computed in double and returned as float.
float SinF(float angle);
float CosF(float angle);

void MatIdentF(float mf[16]);
void MatIdent(Mtx* m);
// Identity with elements 12, 13, 14 = x, y, z.
void MatTranslateF(float mf[16], float x, float y, float z);
void MatTranslate(Mtx* m, float x, float y, float z);
// Diagonal (x, y, z, 1).
void MatScaleF(float mf[16], float x, float y, float z);
void MatScale(Mtx* m, float x, float y, float z);

// r = a * b (a is applied first); r may be a or b.
void MatCatF(const float a[16], const float b[16], float r[16]);
void MatCatL(const Mtx* a, const Mtx* b, Mtx* r);
// Note the argument orders: the source comes first in MatF2L, second in MatL2F.
void MatF2L(const float mf[16], Mtx* m);
void MatL2F(float mf[16], const Mtx* m);

// Roll r turns about x, pitch p about y, heading h about z; the rotation is
// scaled by s and followed by the translation (x, y, z).
void MatPositionF(float mf[16], float r, float p, float h, float s, float x, float y, float z);
void MatPosition(Mtx* m, float r, float p, float h, float s, float x, float y, float z);
void MatRotateRPYF(float mf[16], float r, float p, float h);
void MatRotateRPY(Mtx* m, float r, float p, float h);
// Rotation by a degrees about the axis (x, y, z), which need not be unit length.
void MatRotateF(float mf[16], float a, float x, float y, float z);
void MatRotate(Mtx* m, float a, float x, float y, float z);
// Rotation that aligns the z axis with the direction (x, y, z), turned by a
// degrees about it; a direction with no x or z component gives the identity.
void MatAlignF(float mf[16], float a, float x, float y, float z);
void MatAlign(Mtx* m, float a, float x, float y, float z);

// View matrix looking from the eye at the target. The eye must differ from the
// target and the up vector must not be parallel to the look axis, or the
// matrix is not finite.
void MatLookAtF(float mf[16], float xEye, float yEye, float zEye, float xAt, float yAt, float zAt, float xUp,
                float yUp, float zUp);
void MatLookAt(Mtx* m, float xEye, float yEye, float zEye, float xAt, float yAt, float zAt, float xUp,
               float yUp, float zUp);
// The view matrix of MatLookAtF, plus the look-at record for reflection
// mapping: entry 0 gets the right axis, entry 1 the up axis.
void MatLookAtReflectF(float mf[16], LookAt* l, float xEye, float yEye, float zEye, float xAt, float yAt,
                       float zAt, float xUp, float yUp, float zUp);
void MatLookAtReflect(Mtx* m, LookAt* l, float xEye, float yEye, float zEye, float xAt, float yAt, float zAt,
                      float xUp, float yUp, float zUp);

// Perspective projection; fovy in degrees. When perspNorm is not null it
// receives the perspective normalisation for the vertex loader.
void MatPerspectiveF(float mf[16], uint16_t* perspNorm, float fovy, float aspect, float zNear, float zFar,
                     float scale);
void MatPerspective(Mtx* m, uint16_t* perspNorm, float fovy, float aspect, float zNear, float zFar,
                    float scale);
void MatOrthoF(float mf[16], float left, float right, float bottom, float top, float zNear, float zFar,
               float scale);
void MatOrtho(Mtx* m, float left, float right, float bottom, float top, float zNear, float zFar, float scale);

// (x, y, z, 1) * M, first three components.
void MatXFMF(const float mf[16], float x, float y, float z, float* ox, float* oy, float* oz);
void MatXFML(const Mtx* m, float x, float y, float z, float* ox, float* oy, float* oz);

// Scales (x, y, z) to unit length in place; a zero vector becomes non-finite.
void VecNormalize(float* x, float* y, float* z);
