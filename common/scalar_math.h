// Angle and polynomial helpers on doubles.
#pragma once

#include <cstdint>

// Angle of the point (b, a) turned on by three quarter turns: atan(a / b) plus
// a half-turn offset chosen by the signs, plus 3 * pi/2, so the result equals
// atan2(a, b) - pi/2 up to whole turns and lies within 0 .. 5 * pi/2. Either
// argument below 1 in magnitude is taken as exactly 0, which gives the axis
// angles 0, pi/2, pi and 3 * pi/2.
double ArcTan2(double a, double b);

// c[0] * x^n + c[1] * x^(n-1) + ... + c[n], for n >= 1.
double PolyEval(double x, const double* c, int n);
// x^n + c[0] * x^(n-1) + ... + c[n-1], for n >= 2.
double PolyEval1(double x, const double* c, int n);

// -v with 32-bit wrap-around: mirroring a coordinate read from a file must not
// overflow on the most negative value.
constexpr int32_t NegateWrapped(int32_t v)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}
