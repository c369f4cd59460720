#include "world/effects/delayed_blast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/vector_math.h"

#include "race/bike_record.h"
#include "race/collision_mesh.h"
#include "race/game_message.h"
#include "race/object_pool.h"
#include "race/race_thread.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tests/game/world/effect_race_fixture.h"
#include "weapons/weapon_types.h"
#include "world/effects/blasts.h"

namespace {

class DelayedBlastTest : public EffectRaceTest {
protected:
    // Dropped `height` above rider 0 along the lane's way up.
    SpecialObject* Drop(float height)
    {
        BikeRecord& b = g_Bikes[0];
        const float* g = b.tracker.gravity[b.tracker.lane & 1];
        const float length = std::sqrt(Dot3(g, g));
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] = b.position[i] - g[i] / length * height;
        return SpawnDelayedBlastObject(&b, at);
    }

    // Two ticks of the race, the second with its frame: the world's objects
    // move on the frame ticks.
    static void Frame()
    {
        SendRaceMessage(kMsgLogicTick);
        SendRaceMessage(kMsgTickBeforeFrame);
    }

    static int32_t Count(uint16_t kind)
    {
        int32_t n = 0;
        for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
            n += o->kind == kind;
        return n;
    }
};

// Set a little above the road with no roof over it, it drops onto the road
// and clings there, standing on the lane's plane normal.
TEST_F(DelayedBlastTest, OnTheRoadItFiresEveryFiveTicksSweepingTheLaneThenBursts)
{
    SpecialObject* bomb = Drop(40.0f);
    ASSERT_NE(bomb, nullptr);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(bomb);
    EXPECT_EQ(d->attached, 0) << "nothing over it to hang from";
    int32_t tick = 1;
    for (; tick < 40 && d->attached == 0; ++tick)
        UpdateSpecialObjects();
    ASSERT_EQ(d->attached, 1);
    EXPECT_EQ(d->surface, nullptr);
    ASSERT_GT(d->sweepLength, 0.0f);
    const BikeRecord& b = g_Bikes[0];
    const int lane = b.tracker.lane & 1;
    float up[3];
    CrossProduct(b.tracker.side[lane], b.tracker.forward[lane], up);
    Normalise3InPlace(up);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d->normal[i], up[i], 1e-3f) << "the normal is the side vector across the lane direction";
    const float start[3] = {bomb->position[0], bomb->position[1], bomb->position[2]};
    int32_t shots = 0, turns = 0, side = d->side;
    const int32_t blastsBefore = Count(kMediumBlastKind);
    for (; tick < kDelayedBlastLife; ++tick) {
        UpdateSpecialObjects();
        shots += d->flash == 3;
        turns += d->side != side;
        side = d->side;
        ASSERT_LE(d->sweepProgress, d->sweepLength + kDelayedBlastSweepSpeed);
    }
    EXPECT_GE(shots, (kDelayedBlastLife - 40) / kDelayedBlastFireTicks);
    EXPECT_GT(turns, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(bomb->position[i], start[i]) << "it clings where it landed";
    EXPECT_EQ(Count(kMediumBlastKind), blastsBefore);
    UpdateSpecialObjects();
    EXPECT_EQ(Count(kMediumBlastKind), blastsBefore + 1);
}

// Where the lane vector leans (sections that pull towards their centre line,
// the bomb far off it), a landing bomb still stands on the lane's plane: its
// normal is the side vector across the lane direction, not the lane vector.
TEST_F(DelayedBlastTest, ALandingBombStandsOnTheLanesPlaneWhereTheLaneVectorLeans)
{
    constexpr uint16_t kGravityModeBits = 3 << 5, kTowardsTheCentreLine = 2 << 5;
    TrackSection* sections = TrackSections();
    ASSERT_NE(sections, nullptr);
    for (uint32_t i = 0; i < TrackSectionCount(); ++i)
        sections[i].flags =
            static_cast<uint16_t>((sections[i].flags & ~kGravityModeBits) | kTowardsTheCentreLine);
    BikeRecord& b = g_Bikes[0];
    const int lane = b.tracker.lane & 1;
    float at[3];
    for (int i = 0; i < 3; ++i)
        at[i] = b.tracker.centre[lane][i] + b.tracker.side[lane][i] * 600.0f;
    at[1] += 3.0f;
    SpecialObject* bomb = SpawnDelayedBlastObject(&b, at);
    ASSERT_NE(bomb, nullptr);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(bomb);
    for (int tick = 0; tick < 20 && d->attached == 0; ++tick)
        UpdateSpecialObjects();
    ASSERT_EQ(d->attached, 1);
    EXPECT_GT(d->normal[1], 0.99f) << d->normal[0] << " " << d->normal[1] << " " << d->normal[2];
}

TEST_F(DelayedBlastTest, WithNoSurfaceBelowItFallsUntilItLands)
{
    SpecialObject* bomb = Drop(600.0f);
    ASSERT_NE(bomb, nullptr);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(bomb);
    EXPECT_EQ(d->attached, 0);
    const float height = bomb->position[1];
    const float* lane = g_Bikes[0].tracker.gravity[g_Bikes[0].tracker.lane & 1];
    float before[3];
    Copy3(bomb->position, before);
    UpdateSpecialObjects();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(bomb->position[i] - before[i], lane[i] * static_cast<float>(g_FrameTicks), 0.01f)
            << "its first step is the lane vector";
    for (int tick = 0; tick < 200 && d->attached == 0 && bomb->kind == TimedBomb; ++tick)
        UpdateSpecialObjects();
    EXPECT_EQ(d->attached, 1);
    EXPECT_LT(bomb->position[1], height);
}

// Set under the swinging sign over the start straight (its board leaning),
// the bomb's sweep up meets the board and it clings there: the sign carries
// it as it swings, its normal points down, away from what it hangs from, and
// its blast bursts where the sign has carried it.
TEST_F(DelayedBlastTest, UnderTheSwingingSignItHangsFromItSwingsWithItAndBurstsThere)
{
    const CollisionMesh* sign = nullptr;
    for (TrackPieceNode* node = g_TrackPieces; node != nullptr && sign == nullptr; node = node->next.get())
        if (node->record && node->record->mesh)
            sign = MovingPiece(node->record->mesh.get());
    ASSERT_NE(sign, nullptr);
    // A point on the board 60 above its lower edge, at rest; the sign hangs
    // over the straight with its lower edge at 500 (x and z from its box).
    const float rest[3] = {(sign->upper[0] + sign->lower[0]) / 2.0f, 560.0f,
                           (sign->upper[2] + sign->lower[2]) / 2.0f};
    auto board = [&](float out[3]) { TransformPoint(&sign->instanceToWorld, rest, out); };
    float at[3];
    // Wait for the board to lean well out of the upright.
    for (int tick = 0; tick < 400; ++tick) {
        board(at);
        if (std::fabs(at[2] - rest[2]) > 40.0f)
            break;
        Frame();
    }
    ASSERT_GT(std::fabs(at[2] - rest[2]), 40.0f) << "the sign never leaned";
    const float below[3] = {at[0], at[1] - 60.0f, at[2]};
    SpecialObject* bomb = SpawnDelayedBlastObject(&g_Bikes[0], below);
    ASSERT_NE(bomb, nullptr);
    auto* d = SpecialObjectPayload<DelayedBlastObject>(bomb);
    ASSERT_EQ(d->attached, 1);
    EXPECT_EQ(d->surface, sign);
    auto apart = [&](const float p[3]) {
        float b[3], v[3];
        board(b);
        Sub3(p, b, v);
        return std::sqrt(Dot3(v, v));
    };
    const float hangs = apart(bomb->position);
    EXPECT_LT(hangs, 150.0f) << "it clings to the board";
    const float landed[3] = {bomb->position[0], bomb->position[1], bomb->position[2]};
    float moved = 0.0f;
    for (int tick = 0; tick < 200 && moved < 60.0f; ++tick) {
        Frame();
        float v[3];
        Sub3(bomb->position, landed, v);
        moved = std::sqrt(Dot3(v, v));
        ASSERT_NEAR(apart(bomb->position), hangs, 0.1f) << "tick " << tick;
    }
    EXPECT_GE(moved, 60.0f) << "the sign carried it";
    // Its normal (and so its body and muzzle) points down, away from the
    // board it hangs from, as the sign has turned it.
    const float origin[3] = {0, 0, 0};
    float pivot[3], n[3];
    TransformPoint(&sign->instanceToWorld, origin, pivot);
    TransformPoint(&sign->instanceToWorld, d->normal, n);
    EXPECT_LT(n[1] - pivot[1], -0.5f);
    d->life = 1;
    const int32_t blastsBefore = Count(kMediumBlastKind);
    Frame();
    ASSERT_EQ(Count(kMediumBlastKind), blastsBefore + 1);
    const SpecialObject* blast = nullptr;
    for (SpecialObject* o = g_ActiveSpecialObjects; o != nullptr; o = o->next)
        if (o->kind == kMediumBlastKind)
            blast = o;
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(apart(blast->position), hangs, 0.1f) << "the blast bursts where the sign carried the bomb";
}

TEST_F(DelayedBlastTest, AFullPoolGivesNoBomb)
{
    while (AllocSpecialObjectAfterHead(1)) {
    }
    EXPECT_EQ(Drop(40.0f), nullptr);
}

}  // namespace
