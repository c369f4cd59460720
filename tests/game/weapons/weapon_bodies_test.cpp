/*
 * Checks the weapon-body layer that WeaponFixture's launchers run: the easing tables and
 * EaseToward, camera view masks, draw fading, and the mounted body's life from request through
 * fly-in, held, fire, thrown and fade back to idle. A stub kind swapped into g_WeaponBodyKinds
 * drives the state machine, and it is put back at the end so other tests see the real kind. Tick
 * advances the launcher under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/weapons/weapon_fixture.h"
#include "weapons/weapon_bodies.h"

namespace {

using BodyTest = WeaponFixture;

// The stored factors are the formula's own, fractions kept: 4096 x (1 -
// (15/16)^4) is 931.9375, not 931.
TEST_F(BodyTest, EasingTablesHoldTheirRatesExactFactorsAndLongFramesUseTheNineteenTickFactor)
{
    // Index r runs from rate 1/32 up to 1/4, each table giving 4096 × (1 − (1 − rate)^n) for n
    // ticks.
    const double rates[4] = {1 / 32.0, 1 / 16.0, 1 / 8.0, 1 / 4.0};
    for (int r = 0; r < 4; ++r)
        for (int n = 0; n <= 20; ++n)
            EXPECT_FLOAT_EQ(g_EaseTables[r][n], static_cast<float>(4096.0 * (1 - std::pow(1 - rates[r], n))))
                << r << " " << n;
    // For rate 1/16 at three ticks, (15/16)^3 × 4096 = 3375, leaving 721.
    EXPECT_EQ(g_EaseTables[kEase16][3], 721.0f);
    EXPECT_EQ(g_EaseTables[kEase16][4], 931.9375f);
    g_FrameTicks = 25;
    // A 25-tick frame is clamped to the table's 19-tick entry; easing from 0 toward 4096 returns
    // that factor itself.
    float v = EaseToward(0.0f, 4096.0f, kEase16);
    EXPECT_FLOAT_EQ(v, g_EaseTables[kEase16][19]);
    g_FrameTicks = 0;
    // With no ticks elapsed the value does not move.
    EXPECT_EQ(EaseToward(5.0f, 4096.0f, kEase4), 5.0f);
}

TEST_F(BodyTest, ViewMaskMarksCamerasInRangeAndNoneForABikeOutOfTheBuckets)
{
    WeaponLauncher& l = launchers_[0];
    g_NumCameras = 3;
    for (int i = 0; i < 3; ++i) {
        ViewCamera& c = g_ViewCameras[i];
        c.visible = 1;
        c.farDistance = 6000;
        c.rangeScale = 1.0f;
        Set3(c.eye, 0, 0, -1000);
        Set3(c.forward, 0, 0, 1);  // looking at the body
    }
    Set3(g_ViewCameras[1].eye, 0, 0, -20000);  // too far
    g_ViewCameras[2].visible = 0;
    l.header.radius = 100;
    UpdateProjectileViewMask(&l);
    EXPECT_EQ(l.header.viewMask, 1u);
    // Cleared before each call, so each mask is read on its own.
    l.header.viewMask = 0;
    l.header.flags = kObjectAllViews;
    UpdateProjectileViewMask(&l);
    // The all-views flag drops the range test, so the far camera is added, but the hidden camera
    // still is not.
    EXPECT_EQ(l.header.viewMask, 3u);
    l.header.viewMask = 0;
    g_Bikes[0].outOfBuckets = 1;
    UpdateProjectileViewMask(&l);
    // A bike outside the buckets gives no views at all.
    EXPECT_EQ(l.header.viewMask, 0u);
}

TEST_F(BodyTest, DrawFadeByStateAndCloak)
{
    WeaponLauncher& l = launchers_[0];
    BikeRecord& b = g_Bikes[0];
    ViewCamera own{};
    ViewCamera other{};
    b.camera = &own;
    struct Case {
        uint32_t state;
        int32_t counter;
        int32_t fade;
        ViewCamera* view;
        int32_t alpha;
        float factor;
    } cases[] = {
        {kBodyIdle, 0, 0, &other, 0, 1.0f},   {kBodyFlyIn, 16384, 0, &other, 127, 1.0f},
        {kBodyHeld, 0, 0, &other, 255, 1.0f}, {kBodyHeld, 0, 255, &other, 0, 0.0f},
        {kBodyHeld, 0, 255, &own, 127, 0.5f}, {kBodyThrown, 32768, 0, &other, 255, 1.0f},
    };
    for (const Case& c : cases) {
        l.state = c.state;
        l.counter = c.counter;
        b.fadeLevel = c.fade;
        int32_t alpha = -1;
        float factor = ProjectileDrawFade(&b, &l, c.view, &alpha);
        EXPECT_EQ(alpha, c.alpha) << c.state << " " << c.fade;
        EXPECT_FLOAT_EQ(factor, c.factor) << c.state << " " << c.fade;
    }
}

// Counts the stub's fire calls, so the test can see exactly one shot per latched press.
int g_fakeFires;
// Counts the stub's active ticks, so it ends its own use after three.
int g_fakeSteps;

void FakeFire(WeaponLauncher*)
{
    ++g_fakeFires;
}

// Stays active for three ticks, then is used up.
void FakeStep(WeaponLauncher* l)
{
    // Ending the body in the step mirrors a used-up weapon: the held weapon is cleared before the
    // throw and the jettison.
    if (l->state == kBodyActive && ++g_fakeSteps == 3) {
        ClearHeldWeapon(l->owner);
        l->state = kBodyThrown;
        JettisonWeapon(l, l->owner);
    }
}

TEST_F(BodyTest, MountedBodyProtocolFromRequestToIdleWithAFakeBody)
{
    WeaponBodyKind saved = g_WeaponBodyKinds[Headlight];
    // The stub gives the hover its targets and stands in for the kind's step and fire.
    g_WeaponBodyKinds[Headlight] = {
        .hoverHeight = 80.0f, .hoverBack = 120.0f, .step = FakeStep, .fire = FakeFire};
    WeaponLauncher& l = launchers_[0];
    BikeRecord& b = g_Bikes[0];
    RequestWeapon(&b, Headlight);
    Tick(l);
    ASSERT_EQ(l.state, kBodyFlyIn);
    int ticks = 0;
    while (l.state == kBodyFlyIn && ticks < 200) {
        Tick(l);
        ++ticks;
    }
    // At 384 per tick, 32768 / 384 = 85.3, so 86 ticks reach the end.
    EXPECT_EQ(ticks, 86);  // 384 per tick to 32768
    EXPECT_EQ(l.state, kBodyHeld);
    EXPECT_EQ(b.heldWeapon, Headlight);
    // Carried: the hover eases toward height 80 up and 120 back.
    Tick(l, 100);
    EXPECT_NEAR(l.hover[1], 80.0f, 0.5f);
    // The hover's back offset is stored as a negative z.
    EXPECT_NEAR(l.hover[2], -120.0f, 0.5f);
    b.fireLatch = 1;
    Tick(l);
    EXPECT_EQ(g_fakeFires, 1);
    // The latch is used up by the fire, so holding it down does not fire again.
    EXPECT_EQ(b.fireLatch, 0);
    Tick(l, 3);
    ASSERT_EQ(l.state, kBodyThrown);
    EXPECT_EQ(b.heldWeapon, kWeaponNone);
    EXPECT_EQ(b.lastWeapon, Headlight);
    int fade = 0;
    while (l.state != kBodyIdle && fade < 100) {
        Tick(l);
        ++fade;
    }
    // The thrown body takes 64 ticks to fade to idle.
    EXPECT_EQ(fade, 64);
    EXPECT_EQ(l.header.update, &UpdateWeaponLauncher);
    EXPECT_EQ(b.weaponReleaseCount, 0);
    g_WeaponBodyKinds[Headlight] = saved;
}

TEST_F(BodyTest, DropClearsTheHeldWeaponAndSpinsTheOtherWay)
{
    WeaponLauncher& l = launchers_[0];
    BikeRecord& b = g_Bikes[0];
    RequestWeapon(&b, 26);
    // Eighty-eight ticks cover the request tick and the fly-in before the body is held.
    Tick(l, 88);
    ASSERT_EQ(l.state, kBodyHeld);
    l.dropHeld = 1;
    b.fireLatch = 1;
    // A drop also clears a fire press made on the same tick.
    Tick(l);
    EXPECT_EQ(l.state, kBodyDropped);
    EXPECT_EQ(b.heldWeapon, kWeaponNone);
    EXPECT_EQ(b.fireLatch, 0);
    float dropped = l.spinMatrix.m[1];
    l.state = kBodyThrown;
    JettisonWeapon(&l, &b);
    // A jettison after a drop turns the spin the other way, so the matrix entry changes.
    EXPECT_NE(dropped, l.spinMatrix.m[1]);
    // Thrown at standstill the body drifts backwards once its speed decays.
    EXPECT_EQ(l.flightSpeed, 0.0f);
    FadeOutWeapon(&l, &b);
    // With no speed at the throw, the fade's decay takes the speed below zero, so the body drifts
    // backwards.
    EXPECT_LT(l.flightSpeed, 0.0f);
}

TEST_F(BodyTest, CloakFadesBackInOverItsLast64Ticks)
{
    WeaponLauncher& l = launchers_[0];
    BikeRecord& b = g_Bikes[0];
    b.fadeLevel = 255;
    l.cloakCountdown = 70;
    // Six ticks leave 64, where the fade back in has not started.
    Tick(l, 6);  // 64 ticks left: still cloaked
    EXPECT_EQ(b.fadeLevel, 255);
    Tick(l);
    // The fade level is four times the ticks left: 63 × 4 = 252.
    EXPECT_EQ(b.fadeLevel, 63 * 4);
    Tick(l, 70);
    EXPECT_EQ(b.fadeLevel, 0);
    EXPECT_EQ(l.cloakCountdown, 0);
}

}  // namespace
