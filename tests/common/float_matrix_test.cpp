/*
 * Tests the float and Mtx matrix builders by pushing points through MatXFMF and comparing the
 * results with hand-worked ones. Matrices take row vectors, so the translation sits in elements 12
 * to 14 and MatCatF(a, b, out) applies a first. The Mtx forms are compared exactly with the float
 * forms. The look-at reflection record is checked field by field, and perspective by its
 * normalisation value and clip range.
 */
#include "common/float_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr float kTol = 1e-5f;

struct Vec3 {
    float x, y, z;
};

// Pushes one point through MatXFMF.
Vec3 Apply(const float mf[16], Vec3 p)
{
    Vec3 out;
    MatXFMF(mf, p.x, p.y, p.z, &out.x, &out.y, &out.z);
    return out;
}

void ExpectNear(Vec3 got, Vec3 want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// Positive angles turn counter-clockwise as seen from the axis tip, and the axis need not be unit
// length. MatPositionF turns 90 about z, scales by 2 and moves by (1, 2, 3): (1, 0, 0) becomes (0,
// 2, 0) and then (1, 4, 3).
TEST(FloatMatrix, PlusNinetyDegreesTurnsCounterClockwise)
{
    using Build = std::function<void(float*)>;
    struct Case {
        const char* name;
        Build build;
        Vec3 in, out;
    };
    const Case cases[] = {
        {"rotate x", [](float* m) { MatRotateF(m, 90, 1, 0, 0); }, {0, 1, 0}, {0, 0, 1}},
        {"rotate y", [](float* m) { MatRotateF(m, 90, 0, 1, 0); }, {0, 0, 1}, {1, 0, 0}},
        {"rotate z", [](float* m) { MatRotateF(m, 90, 0, 0, 1); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate long axis", [](float* m) { MatRotateF(m, 90, 0, 0, 5); }, {1, 0, 0}, {0, 1, 0}},
        {"roll", [](float* m) { MatRotateRPYF(m, 90, 0, 0); }, {0, 1, 0}, {0, 0, 1}},
        {"pitch", [](float* m) { MatRotateRPYF(m, 0, 90, 0); }, {0, 0, 1}, {1, 0, 0}},
        {"heading", [](float* m) { MatRotateRPYF(m, 0, 0, 90); }, {1, 0, 0}, {0, 1, 0}},
        {"position", [](float* m) { MatPositionF(m, 0, 0, 90, 2, 1, 2, 3); }, {1, 0, 0}, {1, 4, 3}},
    };
    for (const Case& c : cases) {
        float m[16];
        c.build(m);
        ExpectNear(Apply(m, c.in), c.out, c.name);
        // Elements 3 and 15 show that no builder adds a projective part.
        EXPECT_EQ(m[3], 0.0f) << c.name;
        EXPECT_EQ(m[15], 1.0f) << c.name;
    }
}

TEST(FloatMatrix, CatAppliesTheLeftMatrixFirstAndAllowsAliasing)
{
    float t[16], r[16], tr[16], rt[16];
    MatTranslateF(t, 1, 0, 0);
    MatRotateF(r, 90, 0, 0, 1);
    // t moves by +x and r turns 90 about z. tr sends the origin to (1, 0, 0) and then (0, 1, 0).
    // rt keeps it at the origin and then moves it to (1, 0, 0).
    MatCatF(t, r, tr);
    MatCatF(r, t, rt);
    ExpectNear(Apply(tr, {0, 0, 0}), {0, 1, 0}, "translate then rotate");
    ExpectNear(Apply(rt, {0, 0, 0}), {1, 0, 0}, "rotate then translate");

    float a[16], b[16];
    std::copy(t, t + 16, a);
    std::copy(r, r + 16, b);
    // An output aliased with either input must give exactly the unaliased result.
    MatCatF(a, r, a);
    MatCatF(t, b, b);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a[i], tr[i]) << i;
        EXPECT_EQ(b[i], tr[i]) << i;
    }
}

TEST(FloatMatrix, MtxFormsCopyTheFloatForms)
{
    float f[16];
    Mtx m;
    MatPositionF(f, 10, 20, 30, 1.5f, 4, 5, 6);
    MatPosition(&m, 10, 20, 30, 1.5f, 4, 5, 6);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], f[i]) << "position " << i;
    }
    MatLookAtF(f, 1, 2, 3, 4, 5, 7, 0, 1, 0);
    MatLookAt(&m, 1, 2, 3, 4, 5, 7, 0, 1, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], f[i]) << "look-at " << i;
    }
    MatOrthoF(f, 0, 320, 240, 0, -1000, 1000, 2);
    MatOrtho(&m, 0, 320, 240, 0, -1000, 1000, 2);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], f[i]) << "ortho " << i;
    }

    Mtx a, b, r;
    float fa[16], fb[16], fr[16];
    MatRotate(&a, 30, 1, 2, 3);
    MatTranslate(&b, 7, 8, 9);
    // MatCatL on Mtx inputs must equal MatCatF on their float copies. MatXFML then moves (1, 1, 1)
    // by (7, 8, 9).
    MatCatL(&a, &b, &r);
    MatL2F(fa, &a);
    MatL2F(fb, &b);
    MatCatF(fa, fb, fr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.m[i], fr[i]) << "cat " << i;
    }
    float x, y, z;
    MatXFML(&b, 1, 1, 1, &x, &y, &z);
    ExpectNear({x, y, z}, {8, 9, 10}, "MatXFML");
}

TEST(FloatMatrix, LookAtPutsTheTargetDownTheNegativeZAxis)
{
    float m[16];
    // With the eye at z 10 looking at the origin, the target lands 10 down negative z and the eye
    // lands at the origin.
    MatLookAtF(m, 0, 0, 10, 0, 0, 0, 0, 1, 0);
    ExpectNear(Apply(m, {0, 0, 0}), {0, 0, -10}, "target");
    ExpectNear(Apply(m, {0, 0, 10}), {0, 0, 0}, "eye");
    ExpectNear(Apply(m, {1, 0, 0}), {1, 0, -10}, "right");
    ExpectNear(Apply(m, {0, 1, 0}), {0, 1, -10}, "up");

    // From the side: the eye on +x looking at the origin has -z on its right.
    MatLookAtF(m, 5, 0, 0, 0, 0, 0, 0, 1, 0);
    ExpectNear(Apply(m, {0, 0, -1}), {1, 0, -5}, "side");
}

TEST(FloatMatrix, LookAtReflectFillsTheLookAtRecord)
{
    LookAt l;
    // Filling with 0xAA shows which bytes the reflection variant writes and which it leaves alone.
    std::memset(&l, 0xAA, sizeof l);
    float m[16], plain[16];
    MatLookAtReflectF(m, &l, 0, 0, 10, 0, 0, 0, 0, 1, 0);
    MatLookAtF(plain, 0, 0, 10, 0, 0, 0, 0, 1, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], plain[i]) << i;
    }

    struct Want {
        uint8_t colour[3];
        int8_t direction[3];
    };
    // Entry 0 carries the right axis and entry 1 the up axis, with 127 for a unit direction. Only
    // entry 1 gets a colour.
    const Want want[2] = {{{0, 0, 0}, {127, 0, 0}}, {{0, 128, 0}, {0, 127, 0}}};
    for (int e = 0; e < 2; ++e) {
        const LookAtEntry& entry = l.entry[e];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(entry.colour[i], want[e].colour[i]) << e;
            EXPECT_EQ(entry.colourCopy[i], want[e].colour[i]) << e;
            EXPECT_EQ(entry.direction[i], want[e].direction[i]) << e;
        }
        EXPECT_EQ(entry.pad0, 0);
        EXPECT_EQ(entry.pad1, 0);
        EXPECT_EQ(entry.pad2, 0xAA);  // left as it was
        EXPECT_EQ(entry.unused[3], 0xAA);
    }

    // A right axis of -x gives -128, stored in two's complement.
    MatLookAtReflectF(m, &l, 0, 0, -10, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(l.entry[0].direction[0], -128);
    // An up vector whose cross product underflows gives an axis of minus
    // infinity, which stores -128 as well.
    MatLookAtReflectF(m, &l, 0, 0, 10, 0, 0, 0, 0, -1e-30f, 0);
    EXPECT_EQ(l.entry[0].direction[0], -128);
}

TEST(FloatMatrix, PerspectiveNormalisation)
{
    struct Case {
        float zNear, zFar;
        uint16_t norm;
    };
    const Case cases[] = {
        {1, 1, 65535},                       // near + far at most 2
        {0.5f, 1.5f, 65535}, {1, 9, 13107},  // 131072 / 10
        {1, 4000, 32},                       // the design-screen perspective
        {1, 199999, 1},                      // quotient 0 becomes 1
    };
    for (const Case& c : cases) {
        float m[16];
        uint16_t norm = 0;
        // The norm is 131072 over near plus far, capped at 65535 and kept at least 1. Near 1 with
        // far 4000 gives 131072 / 4001, about 32.8, so 32.
        MatPerspectiveF(m, &norm, 60, 1.3333f, c.zNear, c.zFar, 1.0f);
        EXPECT_EQ(norm, c.norm) << c.zNear << " " << c.zFar;
    }
}

TEST(FloatMatrix, PerspectiveMapsNearAndFarToTheClipRange)
{
    float m[16];
    // A null norm pointer is accepted.
    MatPerspectiveF(m, nullptr, 90, 2.0f, 1, 100, 1.0f);
    // Row vectors: clip = (x, y, z, 1) * M, w = -z.
    auto clip = [&](float x, float y, float z, int j) {
        return x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    };
    EXPECT_NEAR(clip(0, 0, -1, 2) / clip(0, 0, -1, 3), -1.0f, kTol);
    EXPECT_NEAR(clip(0, 0, -100, 2) / clip(0, 0, -100, 3), 1.0f, kTol);
    EXPECT_NEAR(clip(2, 1, -1, 0) / clip(2, 1, -1, 3), 1.0f, kTol);  // cot 45 = 1, over the aspect
    EXPECT_NEAR(clip(2, 1, -1, 1) / clip(2, 1, -1, 3), 1.0f, kTol);

    float scaled[16];
    // The last argument scales every element of the matrix.
    MatPerspectiveF(scaled, nullptr, 90, 2.0f, 1, 100, 0.5f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(scaled[i], m[i] * 0.5f) << i;
    }
}

TEST(FloatMatrix, OrthoMapsTheDesignScreenCorners)
{
    float m[16];
    // Bottom and top are passed as 240 and 0, so y 240 maps to -1 and y 0 to +1. z 1000 maps to
    // -1.
    MatOrthoF(m, 0, 320, 240, 0, -1000, 1000, 1.0f);
    ExpectNear(Apply(m, {0, 240, 0}), {-1, -1, 0}, "left bottom");
    ExpectNear(Apply(m, {320, 0, 0}), {1, 1, 0}, "right top");
    ExpectNear(Apply(m, {160, 120, 1000}), {0, 0, -1}, "far");
}

TEST(FloatMatrix, AlignAlongYIsTheIdentity)
{
    float m[16], ident[16];
    // A direction along y gives no turn, even with a nonzero first argument.
    MatAlignF(m, 30, 0, 2, 0);
    MatIdentF(ident);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], ident[i]) << i;
    }
    // Otherwise the z axis is taken to minus the direction.
    MatAlignF(m, 0, 3, 0, 4);
    // The direction (3, 0, 4) normalises to (0.6, 0, 0.8), and z goes to its negative.
    ExpectNear(Apply(m, {0, 0, 1}), {-0.6f, 0, -0.8f}, "z axis");
}

TEST(FloatMatrix, VecNormalize)
{
    float x = 3, y = 0, z = 4;
    VecNormalize(&x, &y, &z);
    ExpectNear({x, y, z}, {0.6f, 0, 0.8f}, "3-0-4");
    x = y = z = 0;
    // A zero vector has no guard, and the result is not finite.
    VecNormalize(&x, &y, &z);
    EXPECT_FALSE(std::isfinite(x));
}

}  // namespace
