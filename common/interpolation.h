// Interpolation on the 4096 = 1.0 scale and cubic Bezier curves for the
// keyframe player.
#pragma once

#include <cstdint>

// (b * t + a * (4096 - t)) >> 12, the shift arithmetic.
int32_t Lerp4096(int32_t a, int32_t b, int32_t t);
// (t * b + a * (4096 - t)) / 4096, in double.
float LerpF4096(float a, float b, float t);

// ctrl holds four points of three floats, one after another.
void BezierPoint(const float ctrl[12], float t, float out[3]);
// Bezier from start to end whose tangents lean towards the previous and next
// points (either may be null), sampled at count points (at least 2) into out,
// three floats each.
void BezierCurve(const float* previous, const float start[3], const float end[3], const float* next,
                 float startScale, float startBlend, float endScale, float endBlend, float* out, int count);
