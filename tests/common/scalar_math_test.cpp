/*
 * Tests fixed-point and float interpolation, Bezier evaluation, the quadrant rules of ArcTan2 and
 * the polynomial helpers against hand-worked values.
 */
#include "common/interpolation.h"
#include "common/scalar_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Lerp4096 moves from a toward b by t/4096 with a widened product. 2048 is halfway, and the shift
// rounds toward minus infinity. INT_MIN to INT_MAX at 4096 reaches INT_MAX without overflow.
TEST(Interpolation, Lerp4096)
{
    struct Case {
        int32_t a, b, t, want;
    };
    const Case cases[] = {
        {100, 200, 2048, 150},
        {-7, 9, 0, -7},
        {-7, 9, 4096, 9},
        {-100, 100, 1024, -50},
        {0, -1, 1, -1},              // the shift rounds down
        {0, 1000000, 2048, 500000},  // products past 2^31
        {-2000000000, 2000000000, 2048, 0},
        {INT_MAX, INT_MAX, 1234, INT_MAX},
        {INT_MIN, INT_MAX, 4096, INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lerp4096(c.a, c.b, c.t), c.want) << c.a << " " << c.b << " " << c.t;
    }
    // The float form uses the same 4096 scale: 1 to 3 at 2048 gives 2.
    EXPECT_FLOAT_EQ(LerpF4096(1.0f, 3.0f, 2048.0f), 2.0f);
    EXPECT_FLOAT_EQ(LerpF4096(-2.0f, 6.0f, 1024.0f), 0.0f);
}

TEST(Interpolation, BezierPoint)
{
    const float ctrl[12] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 8};
    struct Case {
        float t;
        float x, y, z;
    };
    // A cubic with four control points of three floats each. At 0.5 every coordinate is (P0 + 3P1
    // + 3P2 + P3) / 8, so x = (0 + 3 + 9 + 4) / 8 = 2.
    const Case cases[] = {{0, 0, 0, 0}, {1, 4, 0, 8}, {0.5f, 2, 1.5f, 1}};
    for (const Case& c : cases) {
        float out[3];
        BezierPoint(ctrl, c.t, out);
        EXPECT_NEAR(out[0], c.x, 1e-6f) << c.t;
        EXPECT_NEAR(out[1], c.y, 1e-6f) << c.t;
        EXPECT_NEAR(out[2], c.z, 1e-6f) << c.t;
    }
}

TEST(Interpolation, BezierCurveLeansTowardsTheNeighbours)
{
    const float start[3] = {0, 0, 0}, end[3] = {1, 0, 0}, previous[3] = {-1, 0, 0};
    float out[9];
    // With no neighbours, the straight segment samples evenly, giving x of 0, 0.5 and 1 at three
    // points.
    BezierCurve(nullptr, start, end, nullptr, 0.25f, 0.5f, 0.25f, 0.5f, out, 3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(out[6], 1.0f);

    // With a previous point in line, the first inner control moves 0.25 along.
    BezierCurve(previous, start, end, nullptr, 0.25f, 0.5f, 0.25f, 0.5f, out, 3);
    // Without a next point, the second inner control stays at the end point, 1.
    EXPECT_FLOAT_EQ(out[3], (3 * 0.25f + 3 * 1.0f + 1.0f) / 8);
    EXPECT_FLOAT_EQ(out[4], 0.0f);
}

TEST(ScalarMath, ArcTan2Quadrants)
{
    const double pi = std::numbers::pi;
    struct Case {
        double a, b, want;
    };
    // When one magnitude is below 1, ArcTan2 returns a fixed angle. For example, (5, 0.5) gives 0,
    // although the exact value is near -0.1.
    const Case cases[] = {
        {5, 0.5, 0},           // |b| below 1, a >= 0
        {-5, -0.9, pi},        // |b| below 1, a < 0
        {0.5, 5, 1.5 * pi},    // |a| below 1, b > 0
        {-0.5, -5, 0.5 * pi},  // |a| below 1, b < 0
        {1, 1, 1.75 * pi},     // a > 0, b > 0
        {-1, 1, 1.25 * pi},    // a < 0, b > 0
        {1, -1, 2.25 * pi},    // a > 0, b < 0
        {-1, -1, 0.75 * pi},   // a < 0, b < 0
    };
    for (const Case& c : cases) {
        double got = ArcTan2(c.a, c.b);
        EXPECT_NEAR(got, c.want, 1e-12) << c.a << " " << c.b;
        // Up to whole turns it is the angle of (b, a) less a quarter turn.
        double diff = std::remainder(got - (std::atan2(c.a, c.b) - pi / 2), 2 * pi);
        // Only away from the axes does the result match atan2 up to whole turns. Results reach
        // 2.25π and are not wrapped into one turn.
        if (std::fabs(c.a) >= 1 && std::fabs(c.b) >= 1) {
            EXPECT_NEAR(diff, 0.0, 1e-12) << c.a << " " << c.b;
        }
    }
}

TEST(ScalarMath, PolyEval)
{
    const double c[] = {2, -3, 1};
    // Coefficients run from the highest power down, with the degree last: 2x² - 3x + 1 at x = 3.
    EXPECT_DOUBLE_EQ(PolyEval(3, c, 2), 10.0);  // 2*9 - 9 + 1
    const double c1[] = {-3, 1};
    // PolyEval1 takes the leading coefficient as 1 and leaves it out of the array.
    EXPECT_DOUBLE_EQ(PolyEval1(3, c1, 2), 1.0);  // 9 - 9 + 1
    const double c3[] = {0, 0, -8};
    EXPECT_DOUBLE_EQ(PolyEval1(2, c3, 3), 0.0);  // 8 - 8
}

}  // namespace
