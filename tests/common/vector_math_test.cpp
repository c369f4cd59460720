/*
 * Tests the float matrix and vector helpers against hand-worked points and against the matrix
 * library's MatRotate and MatMul. Apply pushes points through TransformPoint, and ExpectSame
 * compares matrices over all 16 elements of Mtx.m, exactly by default or within a tolerance. The
 * cases pin down conventions a caller must keep. The MakeRot builders take degrees, while
 * MakeRotAxisAngle takes radians. MatMul applies its left operand first, translation lives in
 * elements 12 to 14, and outputs may alias inputs.
 */
#include "common/vector_math.h"

#include "common/float_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Default absolute tolerance for per-component vector checks and for the orthonormality dot
// products.
constexpr float kVecTol = 1e-5f;

struct PointVec3 {
    float x, y, z;
};

// Adapts TransformPoint's float[3] in and out arrays so cases can be written as brace-initialised
// points.
PointVec3 Apply(const Mtx& m, PointVec3 p)
{
    float in[3] = {p.x, p.y, p.z}, out[3];
    TransformPoint(&m, in, out);
    return {out[0], out[1], out[2]};
}

void ExpectVecNear(PointVec3 got, PointVec3 want, const std::string& what, float tol = kVecTol)
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// A zero tolerance makes each pair compare exactly. It is used where aliased and unaliased calls
// should produce identical floats.
void ExpectSame(const Mtx& a, const Mtx& b, const std::string& what, float tol = 0.0f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
    }
}

// Expects a unit scale to be the identity. ProjectPoint cases then vary only m[15] on top of it.
Mtx Identity()
{
    Mtx m;
    MakeScale(&m, 1, 1, 1);
    return m;
}

TEST(VectorMath, RotationsTurnCounterClockwise)
{
    Mtx m;
    // A length of 2 rather than 1 checks that MakeRotAxisAngle normalises the axis and writes the
    // result back, as the check after the loop shows.
    float axisZ[3] = {0, 0, 2};
    struct Case {
        const char* name;
        Mtx* matrix;
        PointVec3 in, out;
    };
    Mtx rx, ry, rz, raa;
    MakeRotX(&rx, 90);
    MakeRotY(&ry, 90);
    MakeRotZ(&rz, 90);
    // Pi over 2 is a quarter turn here, while the MakeRot builders above take 90 for the same
    // turn.
    MakeRotAxisAngle(&raa, axisZ, std::numbers::pi_v<float> / 2);
    const Case cases[] = {
        {"x: y to z", &rx, {0, 1, 0}, {0, 0, 1}},       {"x: z to -y", &rx, {0, 0, 1}, {0, -1, 0}},
        {"y: z to x", &ry, {0, 0, 1}, {1, 0, 0}},       {"y: x to -z", &ry, {1, 0, 0}, {0, 0, -1}},
        {"z: x to y", &rz, {1, 0, 0}, {0, 1, 0}},       {"z: y to -x", &rz, {0, 1, 0}, {-1, 0, 0}},
        {"axis z: x to y", &raa, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        ExpectVecNear(Apply(*c.matrix, c.in), c.out, c.name);
    }
    EXPECT_EQ(axisZ[2], 1.0f);  // the axis is normalised in place
    // The builders return their output pointer, so calls can be chained.
    EXPECT_EQ(MakeRotX(&m, 10), &m);
}

TEST(VectorMath, RotationBuildersAgreeWithTheMatrixLibrary)
{
    const float angle = 37.0f;
    Mtx ours, library;
    float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // All three builders share one signature, so a single loop pairs each with the matching unit
    // axis for MatRotate.
    Mtx* (*builders[3])(Mtx*, float) = {MakeRotX, MakeRotY, MakeRotZ};
    for (int a = 0; a < 3; ++a) {
        builders[a](&ours, angle);
        MatRotate(&library, angle, axes[a][0], axes[a][1], axes[a][2]);
        ExpectSame(ours, library, "axis " + std::to_string(a), 1e-6f);
    }
}

TEST(VectorMath, RotXYZTurnsAboutXThenYThenZ)
{
    Mtx m;
    MakeRotXYZ(&m, 90, 90, 0);
    // x first takes y to z, then y takes z to x; the other order would leave z.
    ExpectVecNear(Apply(m, {0, 1, 0}), {1, 0, 0}, "x then y");
    MakeRotXYZ(&m, 0, 90, 90);
    ExpectVecNear(Apply(m, {0, 0, 1}), {0, 1, 0}, "y then z");

    Mtx rx, ry, rz, xy, want;
    MakeRotX(&rx, 20);
    MakeRotY(&ry, 30);
    MakeRotZ(&rz, 40);
    // With the left operand applied first, Rx * Ry * Rz means x turns first. MakeRotXYZ must match
    // this product within 1e-6 per element.
    MatMul(&rx, &ry, &xy);
    MatMul(&xy, &rz, &want);
    MakeRotXYZ(&m, 20, 30, 40);
    ExpectSame(m, want, "product", 1e-6f);
}

TEST(VectorMath, MatMulAppliesTheLeftMatrixFirstAndAllowsAliasing)
{
    Mtx t, r, tr, rt;
    MakeTranslate(&t, 1, 0, 0);
    MakeRotZ(&r, 90);
    // Here tr applies t first, moving the origin to (1,0,0), and the 90-degree turn then takes it
    // to (0,1,0). In rt, turning the origin changes nothing, and t then moves it to (1,0,0).
    MatMul(&t, &r, &tr);
    MatMul(&r, &t, &rt);
    ExpectVecNear(Apply(tr, {0, 0, 0}), {0, 1, 0}, "translate then rotate");
    ExpectVecNear(Apply(rt, {0, 0, 0}), {1, 0, 0}, "rotate then translate");

    // Each aliased form is compared exactly with the unaliased product, so MatMul must finish
    // reading its inputs before any write to the output shows.
    Mtx a = t, b = r;
    MatMul(&a, &r, &a);
    MatMul(&t, &b, &b);
    ExpectSame(a, tr, "out is a");
    ExpectSame(b, tr, "out is b");
    Mtx sq = r, want;
    MatMul(&r, &r, &want);
    MatMul(&sq, &sq, &sq);
    ExpectSame(sq, want, "out is a and b");
}

TEST(VectorMath, TranslateScaleOffsetAndCopy)
{
    Mtx t, fast, s, r, moved;
    MakeTranslate(&t, 1, 2, 3);
    MakeTranslateFast(&fast, 1, 2, 3);
    ExpectSame(t, fast, "fast translate");
    ExpectVecNear(Apply(t, {1, 1, 1}), {2, 3, 4}, "translate");
    MakeScale(&s, 2, 3, 4);
    ExpectVecNear(Apply(s, {1, 1, 1}), {2, 3, 4}, "scale");

    MakeRotZ(&r, 90);
    // The extra x translation shows that OffsetMatrix adds to an existing translation. The point
    // (1,0,0) turns to (0,1,0), plus 5 gives (5,1,0), and adding (1,2,3) gives (6,3,3).
    r.m[12] = 5;
    OffsetMatrix(&r, &moved, 1, 2, 3);
    ExpectVecNear(Apply(moved, {1, 0, 0}), {6, 3, 3}, "offset");
    Mtx copy = r;
    OffsetMatrix(&copy, &copy, 1, 2, 3);
    ExpectSame(copy, moved, "offset in place");
    copy = r;
    OffsetMatrixCopy(&copy, &copy, 1, 2, 3);
    ExpectSame(copy, moved, "offset copy in place");

    MatCopy(&r, &copy);
    ExpectSame(copy, r, "copy");
}

TEST(VectorMath, TransposeRotation)
{
    Mtx r, t, back;
    MakeRotXYZ(&r, 10, 20, 30);
    r.m[12] = 7;
    // TransposeRotation returns its output and leaves m[12] and m[15] at zero. m[15] is set back
    // to 1 so the product below can equal the identity.
    EXPECT_EQ(TransposeRotation(&r, &t), &t);
    EXPECT_EQ(t.m[12], 0.0f);
    EXPECT_EQ(t.m[15], 0.0f);
    t.m[15] = 1;
    // The translation is stripped from this copy so R times its transpose checks only the 3x3
    // rotation.
    Mtx rotation = r;
    rotation.m[12] = 0;
    MatMul(&rotation, &t, &back);
    ExpectSame(back, Identity(), "r * transpose", 1e-6f);

    Mtx same = r;
    // With the same matrix as input and output, the call leaves everything unchanged, including
    // the translation 7.
    TransposeRotation(&same, &same);
    ExpectSame(same, r, "in place does nothing");
}

TEST(VectorMath, ProjectPointDividesByWholeW)
{
    struct Case {
        float w;
        PointVec3 out;
    };
    const Case cases[] = {
        {2.0f, {1, 2, 3}},      {1.0f, {2, 4, 6}},
        {-1.0f, {-2, -4, -6}},  {0.5f, {0, 0, -100}},                    // w truncates to 0: behind the eye
        {-0.99f, {0, 0, -100}}, {1.5f, {2 / 1.5f, 4 / 1.5f, 6 / 1.5f}},  // the division is by w itself
    };
    for (const Case& c : cases) {
        Mtx m = Identity();
        // Identity elsewhere makes the transformed w equal c.w, so (2,4,6) is divided by it, or
        // replaced where w truncates to zero.
        m.m[15] = c.w;
        float in[3] = {2, 4, 6}, out[3];
        ProjectPoint(&m, in, out);
        ExpectVecNear({out[0], out[1], out[2]}, c.out, "w " + std::to_string(c.w));
    }
}

TEST(VectorMath, NormaliseThresholds)
{
    using Fn = void (*)(float*, float*, float*);
    struct Case {
        const char* name;
        Fn fn;
        PointVec3 in, out;
    };
    // SafeNormalise3 zeroes length 0.0005 but normalises 0.002, so its cut-off lies between the
    // two. Normalise3DefaultZ returns (0,0,1) at 0.001 but normalises 0.0011, so a length of 0.001
    // still counts as too short.
    const Case cases[] = {
        {"plain", Normalise3, {3, 0, 4}, {0.6f, 0, 0.8f}},
        {"safe short", SafeNormalise3, {0.0005f, 0, 0}, {0, 0, 0}},
        {"safe zero", SafeNormalise3, {0, 0, 0}, {0, 0, 0}},
        {"safe long enough", SafeNormalise3, {0, 0.002f, 0}, {0, 1, 0}},
        {"safe", SafeNormalise3, {0, -3, 4}, {0, -0.6f, 0.8f}},
        {"default z at 0.001", Normalise3DefaultZ, {0.001f, 0, 0}, {0, 0, 1}},
        {"default z zero", Normalise3DefaultZ, {0, 0, 0}, {0, 0, 1}},
        {"default z long enough", Normalise3DefaultZ, {0.0011f, 0, 0}, {1, 0, 0}},
        {"default z", Normalise3DefaultZ, {-3, 4, 0}, {-0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        PointVec3 v = c.in;
        c.fn(&v.x, &v.y, &v.z);
        ExpectVecNear(v, c.out, c.name);
    }
    // Length3(2,3,6) = sqrt(4 + 9 + 36) = 7, and Dot6F gives 1*4 + 2*5 + 3*6 = 32.
    EXPECT_DOUBLE_EQ(Length3(2, 3, 6), 7.0);
    EXPECT_DOUBLE_EQ(Dot6F(1, 2, 3, 4, 5, 6), 32.0);
}

TEST(VectorMath, CrossProducts)
{
    struct Case {
        PointVec3 a, b, out;
    };
    // Both zero-result cases, parallel inputs and a zero input, come back from CrossProduct as
    // (1,0,0). CrossProduct6F below returns the zero unchanged.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {2, 4, 6}, {1, 0, 0}},  // parallel: replaced
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        float a[3] = {c.a.x, c.a.y, c.a.z}, b[3] = {c.b.x, c.b.y, c.b.z}, out[3];
        CrossProduct(a, b, out);
        ExpectVecNear({out[0], out[1], out[2]}, c.out, "cross");
    }
    PointVec3 plain;
    CrossProduct6F(1, 2, 3, 2, 4, 6, &plain.x, &plain.y, &plain.z);
    ExpectVecNear(plain, {0, 0, 0}, "6F keeps a zero result");

    float p0[3] = {1, 1, 1}, p1[3] = {3, 1, 1}, p2[3] = {1, 4, 1}, n[3];
    // The edges are p1 - p0 = (2,0,0) and p2 - p0 = (0,3,0), whose cross product is (0,0,6).
    // TriangleNormalF returns it unnormalised through n.
    EXPECT_EQ(TriangleNormalF(p0, p1, p2, n), n);
    ExpectVecNear({n[0], n[1], n[2]}, {0, 0, 6}, "triangle normal unnormalised");
}

TEST(VectorMath, TriangleNormal)
{
    struct Case {
        const char* name;
        int16_t p[3][3];
        int result;
        PointVec3 out;
    };
    // The output is prefilled with 9s, so a degenerate case that returns 0 must also leave the
    // output unwritten.
    const PointVec3 untouched = {9, 9, 9};
    const Case cases[] = {
        {"counter-clockwise", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 1, {0, 0, 1}},
        {"clockwise", {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}, 1, {0, 0, -1}},
        {"all equal", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, 0, untouched},
        {"first edge zero", {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}, 0, untouched},
        {"edges equal", {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}}, 0, untouched},
        {"edges parallel", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 0, untouched},
    };
    for (const Case& c : cases) {
        float out[3] = {9, 9, 9};
        EXPECT_EQ(TriangleNormal(c.p[0], c.p[1], c.p[2], out), c.result) << c.name;
        ExpectVecNear({out[0], out[1], out[2]}, c.out, c.name);
    }
}

TEST(VectorMath, AlignBasisBuildsOrthonormalRows)
{
    Mtx m, want;
    // Zero forward and up vectors give the same matrix as forward (0,0,-1) with up (0,-1,0), so
    // zero inputs are replaced by defaults.
    AlignBasis(&m, 0, 0, 0, 0, 0, 0);
    AlignBasis(&want, 0, 0, -1, 0, -1, 0);
    ExpectSame(m, want, "zero inputs take forward z = 1 and up y = 1 after negation");
    ExpectVecNear({m.m[8], m.m[9], m.m[10]}, {0, 0, 1}, "look row");

    AlignBasis(&m, 1, 2, 3, 0, 1, 0);
    // Forward (1,2,3) has length sqrt(14), so the third row must be -(1,2,3) / sqrt(14).
    const float f = 1.0f / std::sqrt(14.0f);
    ExpectVecNear({m.m[8], m.m[9], m.m[10]}, {-f, -2 * f, -3 * f}, "look row is -forward");
    // Rows sit at m[0..2], m[4..6] and m[8..10]. Each row must dot to 1 with itself and to 0 with
    // the other two.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float dot =
                m.m[i * 4] * m.m[j * 4] + m.m[i * 4 + 1] * m.m[j * 4 + 1] + m.m[i * 4 + 2] * m.m[j * 4 + 2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, kVecTol) << i << "," << j;
        }
    }
    EXPECT_EQ(m.m[15], 1.0f);

    Mtx kem, camera;
    // KemAlign matches AlignBasis, and KemAlignCamera2F is that basis transposed, the inverse of
    // an orthonormal rotation, with m[15] restored to 1.
    KemAlign(&kem, 1, 2, 3, 0, 1, 0);
    ExpectSame(kem, m, "KemAlign", 1e-6f);
    KemAlignCamera2F(&camera, 1, 2, 3, 0, 1, 0);
    Mtx transposed;
    TransposeRotation(&kem, &transposed);
    transposed.m[15] = 1;
    ExpectSame(camera, transposed, "KemAlignCamera2F", 1e-6f);
}

TEST(VectorMath, KemAlignCameraIsAFloatBasisThenTheEye)
{
    Mtx m;
    // The first point (1,2,3) appears unchanged in elements 12 to 14. The third row (0,0,1) is the
    // unit vector of first minus second, (0,0,10).
    KemAlignCamera(&m, 1, 2, 3, 1, 2, -7, 0, 1, 0);
    const float want[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i], want[i], kVecTol) << i;
    }
}

}  // namespace
