// Golden frames of the effects on the synthetic course, made in front of the
// followed rider while the race is held: a medium blast swelling on the road
// ahead beside the rider, and the sparks its back wheel throws on a sparking
// surface; and the riders' own wheels throwing sparks on the spark track's
// steel plate, seen behind the followed rider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/vector_math.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/game_message.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/world_objects.h"
#include "tests/data/data_dir.h"
#include "tests/game/present/race_frame_rig.h"
#include "tests/golden/golden_frame.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "tools/testdata/track_file.h"
#include "world/effects/bike_sparks.h"
#include "world/effects/blasts.h"

namespace {

enum class Effect { kBlast, kSparks };

struct EffectShot {
    const char* name;
    Effect effect;
    int32_t frames;  // updates before the frame is drawn
};

class EffectsGolden : public ::testing::TestWithParam<EffectShot> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(frame_.Open("golden effect frame")); }
    void TearDown() override { frame_.Close(); }

    static BikeSparks* SparksOf(const BikeRecord* bike)
    {
        for (WorldObject* o = g_WorldObjectList; o != nullptr; o = o->next)
            if (o->update == UpdateBikeSparks && reinterpret_cast<BikeSparks*>(o)->bike == bike)
                return reinterpret_cast<BikeSparks*>(o);
        return nullptr;
    }

    static int32_t LiveSparks(const BikeSparks* sparks)
    {
        int32_t live = 0;
        for (uint16_t timer : sparks->timer)
            live += timer > 0;
        return live;
    }

    // The frame without `object`'s draw (its light stays), then the
    // matrices given back for the frame drawn next.
    golden::Picture DrawWithout(SpecialObject* object)
    {
        object->flags |= kObjectNotDrawn;
        g_MatrixCount = 0;
        golden::Picture picture = frame_.Draw();
        object->flags &= ~kObjectNotDrawn;
        g_MatrixCount = 0;
        return picture;
    }

    RaceFrameRig frame_;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_P(EffectsGolden, TheEffectLooksAsItDid)
{
    const EffectShot& shot = GetParam();
    BikeRecord* rider = frame_.RunComputerRace(4);
    ASSERT_NE(rider, nullptr);
    g_FrameTicks = 1;
    if (shot.effect == Effect::kBlast) {
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] =
                rider->position[i] + 250.0f * rider->axis[i] - 110.0f * rider->side[i] + 70.0f * rider->up[i];
        ASSERT_NE(CreateMediumBlast(rider, at, rider->axis, rider->up), 0u);
        for (int32_t f = 0; f < shot.frames; ++f) {
            g_DynamicLights = nullptr;  // each frame registers its lights afresh
            UpdateSpecialObjects();
        }
    } else {
        // The back wheel scrapes a sparking surface pushing it up off the road.
        BikeSparks* sparks = SparksOf(rider);
        ASSERT_NE(sparks, nullptr);
        rider->backHit.typeMask |= kSparkContact;
        Copy3(rider->up, rider->backHit.push);
        // The race is held: the sparks are shown as they move from the
        // riding bike, whose speed is taken out of theirs.
        KeepSparkDirection(rider);
        for (int c = 0; c < 3; ++c)
            rider->sparkDirection[c] += rider->backVelocity[c];
        for (int32_t f = 0; f < shot.frames; ++f)
            UpdateBikeSparks(&sparks->head, nullptr);
        float point[3];
        EXPECT_EQ(GetBikeSparkPoint(sparks, rider, point), 1u);
    }
    golden::ExpectMatchesReference(frame_.Draw(), shot.name);
}

INSTANTIATE_TEST_SUITE_P(Shots, EffectsGolden,
                         ::testing::Values(EffectShot{"effects_blast", Effect::kBlast, 4},
                                           EffectShot{"effects_sparks", Effect::kSparks, 8}),
                         [](const ::testing::TestParamInfo<EffectShot>& shot) {
                             return std::string(shot.param.name);
                         });

// Where a point the blast's draw places (offset from the eye, through its
// glow matrix) falls on the 640 x 480 picture; false when it is not in front.
bool GlowPointOnPicture(const Mtx& glow, float x, float y, int32_t* px, int32_t* py)
{
    const float in[3] = {x, y, 0.0f};
    float eyeRelative[3];
    TransformPoint(&glow, in, eyeRelative);
    const Mtx& p = g_ViewCameras[0].viewProjection[g_FrameParity & 1];
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] =
            eyeRelative[0] * p.m[c] + eyeRelative[1] * p.m[4 + c] + eyeRelative[2] * p.m[8 + c] + p.m[12 + c];
    if (clip[3] <= 1.0f)
        return false;
    *px = static_cast<int32_t>(320.0f * (1.0f + clip[0] / clip[3]));
    *py = static_cast<int32_t>(240.0f * (1.0f - clip[1] / clip[3]));
    return *px >= 0 && *px < 640 && *py >= 0 && *py < 480;
}

int MostChannelDifference(const golden::Picture& a, const golden::Picture& b, int32_t x, int32_t y)
{
    const size_t at = (static_cast<size_t>(y) * a.width + static_cast<size_t>(x)) * 3;
    int most = 0;
    for (size_t c = 0; c < 3; ++c)
        most = std::max(most, std::abs(a.rgb[at + c] - b.rgb[at + c]));
    return most;
}

// The medium blast's glow sheet over every frame it lasts: it fades to
// nothing at its corners, which show the picture as it is without the blast,
// and the HUD drawn after it keeps its colours (the lap figures their red).
TEST_F(EffectsGolden, TheMediumGlowFadesOutAtItsCornersAndLeavesTheHudItsColours)
{
    BikeRecord* rider = frame_.RunComputerRace(4);
    ASSERT_NE(rider, nullptr);
    g_FrameTicks = 1;
    float at[3];
    for (int i = 0; i < 3; ++i)
        at[i] = rider->position[i] + 250.0f * rider->axis[i] - 110.0f * rider->side[i] + 70.0f * rider->up[i];
    ASSERT_NE(CreateMediumBlast(rider, at, rider->axis, rider->up), 0u);
    SpecialObject* blast = g_ActiveSpecialObjects;
    while (blast != nullptr && blast->kind != kMediumBlastKind)
        blast = blast->next;
    ASSERT_NE(blast, nullptr);
    const auto* payload = SpecialObjectPayload<BlastPayload>(blast);
    int frames = 0, corners = 0;
    for (; payload->glowAlpha > 0; ++frames) {
        g_DynamicLights = nullptr;
        UpdateSpecialObjects();
        if (payload->glowAlpha == 0)
            break;
        const golden::Picture without = DrawWithout(blast), with = frame_.Draw();
        const ViewCamera& camera = g_ViewCameras[0];
        Mtx basis, scale, glow;
        AlignBasis(&basis, camera.eye[0] - camera.target[0], camera.eye[1] - camera.target[1],
                   camera.eye[2] - camera.target[2], camera.up[0], camera.up[1], camera.up[2]);
        MakeScale(&scale, payload->glowScale, payload->glowScale, payload->glowScale);
        MatMul(&scale, &basis, &glow);
        for (int c = 0; c < 3; ++c)
            glow.m[12 + c] = blast->position[c] - camera.eye[c];
        // Just inside each corner, on its diagonal; and the middle, to show
        // that the sheet is drawn at all.
        int32_t x = 0, y = 0;
        ASSERT_TRUE(GlowPointOnPicture(glow, 0.0f, 0.0f, &x, &y)) << "frame " << frames;
        EXPECT_GT(MostChannelDifference(with, without, x, y), 40)
            << "frame " << frames << " middle " << x << "," << y;
        for (const float sx : {-48.0f, 48.0f})
            for (const float sy : {-48.0f, 48.0f})
                if (GlowPointOnPicture(glow, sx, sy, &x, &y)) {
                    ++corners;
                    EXPECT_LE(MostChannelDifference(with, without, x, y), 8)
                        << "frame " << frames << " corner " << x << "," << y;
                }
        // The lap figures (large digits at the HUD's top left) as without.
        for (int32_t hy = 62; hy < 110; ++hy)
            for (int32_t hx = 46; hx < 80; ++hx)
                ASSERT_LE(MostChannelDifference(with, without, hx, hy), 2)
                    << "frame " << frames << " HUD pixel " << hx << "," << hy;
    }
    EXPECT_GE(frames, 6);
    EXPECT_GE(corners, 4 * 5);
}

// The large blast (a wreck's) once its glow and flat sheets are spent, frame
// after frame as it swells and fades: its sphere, unculled, adds no more
// light to the picture than its alpha gives each of its two halves, down to
// nothing as the alpha runs out.
TEST_F(EffectsGolden, TheLargeBlastFadesWithItsAlpha)
{
    BikeRecord* rider = frame_.RunComputerRace(4);
    ASSERT_NE(rider, nullptr);
    g_FrameTicks = 1;
    float at[6];
    for (int i = 0; i < 3; ++i) {
        at[i] = rider->position[i] + 400.0f * rider->axis[i] + 70.0f * rider->up[i];
        at[3 + i] = -rider->up[i];
    }
    CreateLargeBlast(rider, at, rider->axis, rider->up);  // the rider spared: his HUD stays still
    SpecialObject* blast = g_ActiveSpecialObjects;
    while (blast != nullptr && blast->kind != kLargeBlastKind)
        blast = blast->next;
    ASSERT_NE(blast, nullptr);
    const auto* payload = SpecialObjectPayload<BlastPayload>(blast);
    int frames = 0, fading = 0;
    for (; blast->update != KillSpecialObject && frames < 120; ++frames) {
        g_DynamicLights = nullptr;
        UpdateSpecialObjects();
        if (payload->glowAlpha > 0 || payload->flatAlpha > 0 || blast->update == KillSpecialObject)
            continue;
        const golden::Picture without = DrawWithout(blast), with = frame_.Draw();
        // The view about the blast, clear of the HUD (whose gauges change
        // from one frame to the next).
        int most = 0;
        for (int32_t y = 40; y < 350; ++y)
            for (int32_t x = 100; x < 530; ++x)
                most = std::max(most, MostChannelDifference(with, without, x, y));
        // Each half adds up to about its alpha of the texture and the fog.
        EXPECT_LE(most, 9 * payload->alpha / 4 + 16) << "frame " << frames << ", alpha " << payload->alpha;
        if (payload->alpha >= 16) {
            EXPECT_GT(most, payload->alpha / 4) << "frame " << frames << ": the sphere is not drawn";
        }
        fading += payload->alpha < 128;
    }
    EXPECT_GE(fading, 10);
}

// Nothing puts the contacts in: the riders' own wheels find the plate. The
// followed rider is shown half way across it.
TEST_F(EffectsGolden, EveryRiderThrowsSparksCrossingThePlate)
{
    constexpr int32_t kShotTick = 1014;
    BikeRecord* followed = frame_.RunComputerRace(4, testdata::kSparkTrack, 0);
    ASSERT_NE(followed, nullptr);
    std::vector<int32_t> firstSpark(static_cast<size_t>(g_NumBikes), -1);
    int32_t sparking = 0;
    for (int32_t tick = 0; tick < 1500 && sparking < g_NumBikes; ++tick) {
        SendRaceMessage(tick % 2 == 0 ? kMsgLogicTick : kMsgTickBeforeFrame);
        for (int32_t i = 0; i < g_NumBikes; ++i) {
            const BikeSparks* sparks = SparksOf(&g_Bikes[i]);
            ASSERT_NE(sparks, nullptr) << "rider " << i;
            if (firstSpark[static_cast<size_t>(i)] < 0 && LiveSparks(sparks) > 0) {
                firstSpark[static_cast<size_t>(i)] = tick;
                ++sparking;
                // Thrown where the wheels meet the plate (the wheel points
                // are a wheel's radius above it), not left at the start.
                EXPECT_LT(std::fabs(sparks->head.position[1]), 10.0f) << "rider " << i;
                EXPECT_FLOAT_EQ(sparks->contactRadius,
                                (FrontWheelRadius(&g_Bikes[i]) + BackWheelRadius(&g_Bikes[i])) / 2.0f);
            }
        }
        if (tick == kShotTick) {
            ASSERT_GT(LiveSparks(SparksOf(followed)), 0);
            golden::ExpectMatchesReference(frame_.Draw(), "effects_sparks_race");
        }
    }
    for (int32_t i = 0; i < g_NumBikes; ++i)
        EXPECT_GT(firstSpark[static_cast<size_t>(i)], 0) << "rider " << i << " threw no sparks";
}

}  // namespace
