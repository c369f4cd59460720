/*
 * Tests the 3D helpers. It checks the order in which matrices multiply, the inverse (including a
 * case that needs a pivot and a singular case), the view and projection matrices, the range of the
 * random number, and the materials and lights made through the host's DirectDraw. Elements are
 * compared within 1e-5 and vectors within 1e-4.
 */
#include "host/ddraw.h"
#include "render/d3d_helpers.h"
#include "render/random15.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr float kHalfPi = 1.57079632679f;

void ExpectMatrixNear(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << "element " << i << "," << j;
    }
}

void ExpectVectorNear(const D3DVECTOR& a, const D3DVECTOR& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(D3DHelpers, MatrixMultAppliesItsFirstArgumentLast)
{
    D3DMATRIX move = TranslateMatrix(1, 2, 3);
    D3DMATRIX turn = RotateZ(kHalfPi);
    // MatrixMult(a, b) is b · a: with row vectors, b first and then a.
    D3DVECTOR p = TransformVector({1, 0, 0}, MatrixMult(move, turn));
    ExpectVectorNear(p, {1, 1, 3});  // turned to (0, -1, 0), then moved
    // A positive quarter turn takes x to -y about Z and to +z about Y, and takes y to -z about X.
    ExpectVectorNear(TransformVector({1, 0, 0}, turn), {0, -1, 0});
    ExpectVectorNear(TransformVector({1, 0, 0}, RotateY(kHalfPi)), {0, 0, 1});
    ExpectVectorNear(TransformVector({0, 1, 0}, RotateX(kHalfPi)), {0, 0, -1});
}

TEST(D3DHelpers, TheInverseUndoesAMatrixAndASingularOneGivesZero)
{
    // Scaling, turning and moving are combined so the inverse must undo all three; m times its
    // inverse must come within 1e-5 of the identity.
    D3DMATRIX m = MatrixMult(MatrixMult(ScaleMatrix(2, 3, 4), RotateX(0.3f)), TranslateMatrix(5, -6, 7));
    D3DMATRIX identity;
    IdentityMatrix(identity);
    ExpectMatrixNear(MatrixMult(m, MatrixInverse(m)), identity);
    // A pivot is needed: the leading element is 0.
    D3DMATRIX swap{};
    // swap exchanges x and y, so it is its own inverse.
    swap.m[0][1] = swap.m[1][0] = swap.m[2][2] = swap.m[3][3] = 1.0f;
    ExpectMatrixNear(MatrixInverse(swap), swap);
    D3DMATRIX zero;
    ZeroMatrix(zero);
    // Scaling y by 0 makes the matrix singular, and the inverse then comes back as all zeros.
    ExpectMatrixNear(MatrixInverse(ScaleMatrix(1, 0, 1)), zero);
}

TEST(D3DHelpers, TheViewMatrixPutsTheTargetAheadOnZ)
{
    D3DMATRIX view = ViewMatrix({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, 0.0f);
    // The eye sits at z = -10 looking at the origin, so the origin ends up 10 ahead on z and x is
    // unchanged; a quarter-turn roll sends x to y.
    ExpectVectorNear(TransformVector({0, 0, 0}, view), {0, 0, 10});
    ExpectVectorNear(TransformVector({1, 0, 0}, view), {1, 0, 10});
    D3DMATRIX rolled = ViewMatrix({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, kHalfPi);
    ExpectVectorNear(TransformVector({1, 0, 0}, rolled), {0, 1, 10});
    // Axes of lengths 2, 3 and 4 give the same matrix as the unit view above, so their lengths do
    // not matter.
    ExpectMatrixNear(ViewMatrixFromAxes({0, 0, -10}, {0, 0, 2}, {3, 0, 0}, {0, 4, 0}), view);
}

TEST(D3DHelpers, TheProjectionMatrixHasItsFiveElements)
{
    D3DMATRIX p = ProjectionMatrix(1.0f, 100.0f, kHalfPi);
    // With near 1 and far 100 the depth term is s / (1 - 1/100); at a quarter-turn field of view,
    // c = s ≈ 0.7071 and q ≈ 0.7143.
    float c = std::cos(kHalfPi / 2), s = std::sin(kHalfPi / 2), q = s / (1.0f - 0.01f);
    D3DMATRIX expected{};
    expected.m[0][0] = c;
    expected.m[1][1] = c;
    expected.m[2][2] = q;
    expected.m[2][3] = s;
    expected.m[3][2] = -q;
    ExpectMatrixNear(p, expected);
}

TEST(D3DHelpers, TheRandomNumberStaysWithinZeroToOne)
{
    // A fixed seed makes the 100000 draws the same on every run.
    SeedRandom15(1);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        float r = D3DRandom();
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // The whole range is reached, not a sliver of it.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(D3DHelpers, AMaterialIsMadeAndAppliedOnce)
{
    IDirectDraw* directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw), DD_OK);
    IDirect3D2* direct3D = nullptr;
    ASSERT_EQ(directDraw->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&direct3D)), DD_OK);
    {
        // A new material reports changed as 0 and carries the defaults checked below: size 80,
        // diffuse alpha 1 and a ramp of 16.
        D3DMaterialObject material(direct3D, nullptr);
        ASSERT_NE(material.material, nullptr);
        EXPECT_EQ(material.changed, 0u);
        D3DMATERIAL applied{};
        applied.dwSize = sizeof(applied);
        material.material->GetMaterial(&applied);
        EXPECT_EQ(applied.dwSize, 80u);
        EXPECT_EQ(applied.diffuse.a, 1.0f);
        EXPECT_EQ(applied.dwRampSize, 16u);

        // The spot light is owned by the unique_ptr. It starts active with attenuation0 at 1 and,
        // unlike the material, with changed at 1.
        std::unique_ptr<D3DLightObject> light(
            D3DLightObject::MakeSpot(direct3D, {1, 1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 0.5f, 1.0f));
        EXPECT_EQ(light->description.dltType, static_cast<DWORD>(D3DLIGHT_SPOT));
        EXPECT_EQ(light->description.dvAttenuation0, 1.0f);
        EXPECT_EQ(light->description.dwFlags, D3DLIGHT_ACTIVE);
        EXPECT_EQ(light->changed, 1u);
    }
    // The inner scope ends first, so the material and the light are destroyed before the Direct3D
    // and DirectDraw objects are released.
    direct3D->Release();
    directDraw->Release();
}

}  // namespace
