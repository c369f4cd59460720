#include "common/scalar_math.h"

#include <cmath>

namespace {

// mended: the half and quarter turns are the true pi and pi/2; the constants
// first stored for them had their 16-bit words in the wrong order and read
// back as about 1.9e-91, which dropped every offset from the result.
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kQuarterTurn = 1.5707963267948966;

}  // namespace

double ArcTan2(double a, double b)
{
    int quadrant = (b < 0.0 ? 2 : 0) + (a < 0.0 ? 1 : 0);
    if (std::trunc(b) == 0.0) {
        return a < 0.0 ? kHalfTurn : 0.0;
    }
    if (std::trunc(a) == 0.0) {
        return b < 0.0 ? kQuarterTurn : 3.0 * kQuarterTurn;
    }
    double offset = 0.0;
    if (quadrant == 2) {
        offset = kHalfTurn;
    } else if (quadrant == 3) {
        offset = -kHalfTurn;
    }
    return offset + std::atan(a / b) + 3.0 * kQuarterTurn;
}

double PolyEval(double x, const double* c, int n)
{
    double r = c[0];
    for (int i = 1; i <= n; ++i) {
        r = r * x + c[i];
    }
    return r;
}

double PolyEval1(double x, const double* c, int n)
{
    double r = x + c[0];
    for (int i = 1; i < n; ++i) {
        r = r * x + c[i];
    }
    return r;
}
