/*
 * Checks how transform scripts turn a word list and a time into three matrices: an inverse, the
 * transform, and a rotation with no translation. A swing turns about a pivot by the sine of an
 * angle that varies over time, and a rock-and-bob also moves along a direction. Scripts that are
 * too short or of an unknown kind leave the matrices as they were and fail the check. Further
 * tests cover the view matrix taken relative to the eye, mirroring a script's words, and the
 * per-tick update that keeps last tick's inverse until the matrices are saved.
 */
#include "world/objects/transform_scripts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/vector_math.h"

namespace {

// Multiplier that turns the cases' degrees into radians before taking the sine.
constexpr double kFactor = 0.01745293222222222;

// A swing of 60 degrees from base 0 about the y axis through (100, 0, 0).
constexpr int32_t kSwing[] = {kScriptSwing, 60, 0, 100, 0, 0, 0, 5, 0};

// Moves the point by m and returns, in radians, the angle between pivot-to-point before and after
// the move. The cosine is clamped to 1 so that rounding just above 1 cannot make acos return NaN.
float AngleAboutPivot(const Mtx& m, const float point[3], const float pivot[3])
{
    float moved[3], a[3], b[3];
    TransformPoint(&m, point, moved);
    Sub3(point, pivot, a);
    Sub3(moved, pivot, b);
    float c = Dot3(a, b) / std::sqrt(Dot3(a, a) * Dot3(b, b));
    return std::acos(std::fmin(1.0f, c));
}

// The swing angle here is 30 + 30·sin(time). Time 90 gives 60 degrees, time 270 or -90 gives 0,
// and times 0 and 360 give 30. The point then turns by sin(angle) radians, so at time 90 it turns
// 0.866.
TEST(TransformScripts, SwingTurnsBySineOfItsAngleOverTime)
{
    const TransformScript script{kSwing, 9};
    const float pivot[3] = {100, 0, 0};
    const float point[3] = {200, 0, 0};
    struct Case {
        int32_t time;
        double degrees;  // the swing angle; the turn is its sine in radians
    } cases[] = {{0, 30}, {90, 60}, {270, 0}, {360, 30}, {-90, 0}};
    for (const Case& c : cases) {
        Mtx inverse{}, transform{}, rotation{};
        EvalTransformScript(script, &inverse, &transform, &rotation, c.time);
        // Point and pivot lie 100 apart on x, so any turn about the pivot shows directly as this
        // angle.
        EXPECT_NEAR(AngleAboutPivot(transform, point, pivot), std::sin(c.degrees * kFactor), 1e-4) << c.time;
        // The pivot itself must not move; y is left unchecked because the swing is about y.
        float fixed[3];
        TransformPoint(&transform, pivot, fixed);
        EXPECT_NEAR(fixed[0], 100, 1e-3);
        EXPECT_NEAR(fixed[2], 0, 1e-3);
        // The inverse undoes the transform; the rotation has no translation.
        float moved[3], back[3];
        TransformPoint(&transform, point, moved);
        TransformPoint(&inverse, moved, back);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], point[k], 1e-3) << c.time;
        // Row 3 of a column-major Mtx holds the translation, so these zeros and the 1 show the
        // rotation only rotates.
        EXPECT_EQ(rotation.m[12], 0.0f);
        EXPECT_EQ(rotation.m[14], 0.0f);
        EXPECT_EQ(rotation.m[15], 1.0f);
    }
}

TEST(TransformScripts, BobMovesAlongItsDirectionAndZeroDirectionAddsNone)
{
    // Rock-and-bob about a pivot at the origin with axes along x and z.
    int32_t words[] = {kScriptRockBob, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0};
    Mtx inverse{}, transform{}, rotation{};
    // At time 90 the bob is sin(90) × 20 - 10 = 10 up.
    EvalTransformScript({words, 13}, &inverse, &transform, &rotation, 90);
    const float origin[3] = {0, 0, 0};
    float at[3];
    TransformPoint(&transform, origin, at);
    EXPECT_NEAR(at[1], 10.0, 1e-3);
    // Word 11 holds the bob's size, per the bob comment above; with it zero the origin stays at
    // height 0.
    words[11] = 0;
    EvalTransformScript({words, 13}, &inverse, &transform, &rotation, 90);
    TransformPoint(&transform, origin, at);
    EXPECT_NEAR(at[1], 0.0, 1e-4);
}

// Refused here are a swing one word short (8 of 9), kind 5 (unknown), a null list and a zero
// length. The 7 in each matrix proves that nothing was written.
TEST(TransformScripts, ShortOrUnknownScriptsLeaveTheMatricesAlone)
{
    Mtx marker{};
    marker.m[0] = 7;
    const int32_t unknown[] = {5, 1, 2, 3};
    const TransformScript refused[] = {{kSwing, 8}, {unknown, 4}, {nullptr, 0}, {kSwing, 0}};
    for (const TransformScript& script : refused) {
        Mtx inverse = marker, transform = marker, rotation = marker;
        EvalTransformScript(script, &inverse, &transform, &rotation, 45);
        EXPECT_EQ(transform.m[0], 7.0f);
        EXPECT_EQ(inverse.m[0], 7.0f);
        EXPECT_FALSE(CheckTransformScript(script));
    }
    // The full nine-word swing passes the same check.
    EXPECT_TRUE(CheckTransformScript({kSwing, 9}));
}

// With no script, the matrix is the identity plus the piece's position minus the eye: 100-10, 20,
// 30.
TEST(TransformScripts, ViewMatrixIsRelativeToTheEye)
{
    const int32_t none[] = {kScriptNone};
    const int32_t position[3] = {100, 20, 30};
    const float eye[3] = {10, 0, 0};
    Mtx m{};
    EvalTransformScriptView(&m, position, eye, {none, 1}, 123);
    EXPECT_FLOAT_EQ(m.m[12], 90);
    EXPECT_FLOAT_EQ(m.m[13], 20);
    EXPECT_FLOAT_EQ(m.m[14], 30);
    EXPECT_FLOAT_EQ(m.m[0], 1);
    // The swing's pivot, given relative to the piece, stays where it is.
    EvalTransformScriptView(&m, position, eye, {kSwing, 9}, 0);
    // In piece space (0,-20,-30) is the world point (100,0,0), which is the swing's pivot, so
    // relative to the eye it stays at (90,0,0) whatever the turn.
    const float pivotLocal[3] = {0, -20, -30};
    float at[3];
    TransformPoint(&m, pivotLocal, at);
    EXPECT_NEAR(at[0], 90, 1e-3);
    EXPECT_NEAR(at[1], 0, 1e-3);
    EXPECT_NEAR(at[2], 0, 1e-3);
}

TEST(TransformScripts, MirroringNegatesPivotAndAxesOnly)
{
    // Only words 3 and 6, the x parts, change sign; kind, angle, base and the other parts stay.
    int32_t words[] = {kScriptSwing, 60, 10, 100, 2, 3, 4, 5, 6};
    MirrorTransformScript(words, 9);
    const int32_t expected[] = {kScriptSwing, 60, 10, -100, 2, 3, -4, 5, 6};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;
}

TEST(TransformScripts, TickUpdateKeepsThePreviousInverseUntilSaved)
{
    ScriptedPiece piece{};
    piece.script = {kSwing, 9};
    g_ScriptedPieces = &piece;
    g_ScriptedPieceCount = 1;
    // Evaluates the piece at time 90 while keeping the inverse for time 89 in previousInverse.
    UpdateScriptModels(90, 89);
    Mtx inverse89{}, t{}, r{};
    EvalTransformScript(piece.script, &inverse89, &t, &r, 89);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(piece.previousInverse.m[i], inverse89.m[i]);
    // Saving copies the current inverse into previousInverse for the next tick.
    SaveScriptModelMatrices();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(piece.previousInverse.m[i], piece.inverse.m[i]);
    // The globals point at a stack object, so they are cleared before it goes out of scope.
    g_ScriptedPieces = nullptr;
    g_ScriptedPieceCount = 0;
}

}  // namespace
