#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/collision_mesh.h"
#include "race/game_message.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/track_objects.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "tests/data/data_dir.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "weapons/pickups.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"

namespace {

class PickupsTest : public WeaponFixture {
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        manager_ = PickupManager{};
        manager_.bobStep = 32;
        g_PickupManager = &manager_;
        for (PickupRecord*& head : g_PickupBuckets)
            head = nullptr;
    }

    // A ready pickup on script index, registered and in bucket 0.
    PickupRecord* Ready(int script)
    {
        pickups_.push_back(PickupRecord{});
        PickupRecord* p = &pickups_.back();
        p->iconScript = g_PickupScripts[script];
        p->scriptIndex = 0xFF;
        p->state = kPickupIconStep;
        p->stepTimer = 0;
        EXPECT_TRUE(RegisterPickup(p));
        p->bucketNext = g_PickupBuckets[0];
        g_PickupBuckets[0] = p;
        Step(1 + 32);  // first icon, then the appear flash
        EXPECT_EQ(p->state, kPickupReady);
        return p;
    }

    void Step(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            UpdatePickupManager(&manager_.header, nullptr);
    }

    PickupManager manager_;
    std::vector<PickupRecord> pickups_ = std::vector<PickupRecord>();

public:
    PickupsTest() { pickups_.reserve(64); }
};

// A big-endian placement record as the track data holds it.
std::vector<uint8_t> Placement(int32_t x, uint8_t script, uint8_t routes)
{
    std::vector<uint8_t> r(kPickupRecordLength, 0);
    r[1] = routes;
    r[2] = 0x01;  // first angle 0x0100
    auto put32 = [&](int at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            r[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
    };
    put32(8, x);
    put32(12, 200);
    put32(16, -300);
    r[27] = script;
    return r;
}

TEST_F(PickupsTest, IconScriptsStepWrapJumpAndEnd)
{
    PickupRecord* loop = Ready(57);  // 6, 9, repeating
    PickupRecord* jump = Ready(69);  // 23, then script 70 (17, repeating)
    PickupRecord* once = Ready(72);  // 28, once
    auto shown = [](PickupRecord* p) { return p->iconScript[p->scriptIndex]; };
    EXPECT_EQ(shown(loop), 6);
    EXPECT_EQ(shown(jump), 23);
    EXPECT_EQ(once->colour[2], 255);  // cyan: the last icon of a one-shot script
    for (PickupRecord* p : {loop, jump, once}) {
        p->state = kPickupTaken;
    }
    Step(1 + 11 + 32);
    EXPECT_EQ(shown(loop), 9);
    EXPECT_EQ(shown(jump), 17);
    EXPECT_EQ(once->state, kPickupDisabled);
    EXPECT_EQ(g_PickupBuckets[0], jump);  // the finished pickup left its bucket
    loop->state = kPickupTaken;
    Step(1 + 11 + 32);
    EXPECT_EQ(shown(loop), 6);
}

TEST_F(PickupsTest, RacingRidersWithAnIdleLauncherAndNoCooldownAreCandidates)
{
    PickupRecord* p = Ready(1);
    BikeRecord& b = g_Bikes[0];
    struct Case {
        int32_t raceState;
        uint32_t launcherState;
        int16_t cooldown;
        uint16_t pickupState;
        bool candidate;
        int32_t computerDriven = 0;  // a finished human's bike
    } cases[] = {
        {kRaceStateHuman, kBodyIdle, 0, kPickupReady, true},
        {kRaceStateHuman, kBodyThrown, 0, kPickupReady, true},
        {kRaceStateComputer, kBodyIdle, 0, kPickupReady, true},
        {kRaceStateHuman, kBodyIdle, 0, kPickupReady, false, 1},
        {kRaceStateHuman, kBodyHeld, 0, kPickupReady, false},
        {kRaceStateHuman, kBodyIdle, 5, kPickupReady, false},
        {kRaceStateHuman, kBodyIdle, 0, kPickupFlash, false},
        {kRaceStateKnockedOut, kBodyIdle, 0, kPickupReady, false},
    };
    for (const Case& c : cases) {
        b.raceState = c.raceState;
        b.computerDriven = c.computerDriven;
        launchers_[0].state = c.launcherState;
        p->cooldown[0] = c.cooldown;
        p->state = c.pickupState;
        manager_.candidateFlag[p->slot] = 0;
        MarkPickupTaken(p, &b);
        EXPECT_EQ(manager_.candidateFlag[p->slot] != 0, c.candidate) << c.raceState << " " << c.launcherState;
    }
}

TEST_F(PickupsTest, DrivingThroughAReadyPickupGivesItsWeaponThenItWaitsAMinute)
{
    PickupRecord* p = Ready(57);
    BikeRecord& b = g_Bikes[0];
    b.raceState = kRaceStateHuman;
    Set3(p->header.position, 0, 0, 0);
    Set3(b.position, 0, 0, 100);
    Set3(b.velocity, 0, 0, 300);
    MarkPickupTaken(p, &b);
    Step(1);
    EXPECT_EQ(b.weaponRequest, 6);
    EXPECT_EQ(p->state, kPickupTaken);
    EXPECT_EQ(p->cooldown[0], 60);
    // Cloaked riders get no cloak.
    b.weaponRequest = -1;
    b.fadeLevel = 10;
    PickupRecord* cloak = Ready(47);  // 28
    Set3(cloak->header.position, 0, 0, 0);
    MarkPickupTaken(cloak, &b);
    Step(1);
    EXPECT_EQ(b.weaponRequest, -1);
    EXPECT_EQ(cloak->cooldown[0], 60);
}

TEST_F(PickupsTest, ManagerServesFortyEightPickups)
{
    for (int i = 0; i < kPickupSlots; ++i) {
        pickups_.push_back(PickupRecord{});
        ASSERT_TRUE(RegisterPickup(&pickups_.back()));
    }
    pickups_.push_back(PickupRecord{});
    EXPECT_FALSE(RegisterPickup(&pickups_.back()));
    EXPECT_EQ(manager_.count, kPickupSlots);
    g_PickupManager = nullptr;
    EXPECT_FALSE(RegisterPickup(&pickups_.back()));
}

TEST_F(PickupsTest, PlacementRecordIsDecodedOnceMirroredAndCheckedAndAlwaysTakes40Bytes)
{
    InitArenas();
    g_WorldObjectList = nullptr;
    LoadTrackObjects();
    g_PickupManager = &manager_;
    g_MirrorTrack = 1;
    std::vector<uint8_t> r = Placement(1000, 57, 1);
    auto* record = reinterpret_cast<TrackObjectRecord*>(r.data());
    ASSERT_EQ(CreatePickup(record, 0, -1), 40u);
    auto* p = reinterpret_cast<PickupRecord*>(g_LastWorldObject);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.position[0], -1000.0f);
    EXPECT_EQ(p->header.position[1], 200.0f);
    EXPECT_EQ(p->header.position[2], -300.0f);
    EXPECT_EQ(p->iconScript, g_PickupScripts[57]);
    EXPECT_EQ(p->state, kPickupIconStep);
    // Off the route, or in the time trial: nothing is made, still 40.
    std::vector<uint8_t> off = Placement(0, 1, 2);
    WorldObject* last = g_LastWorldObject;
    EXPECT_EQ(CreatePickup(reinterpret_cast<TrackObjectRecord*>(off.data()), 0, -1), 40u);
    EXPECT_EQ(g_LastWorldObject, last);
    // A script index from the data past the table is refused.
    std::vector<uint8_t> bad = Placement(0, 200, 1);
    ASSERT_EQ(CreatePickup(reinterpret_cast<TrackObjectRecord*>(bad.data()), 0, -1), 40u);
    EXPECT_EQ(reinterpret_cast<PickupRecord*>(g_LastWorldObject)->iconScript, g_PickupScripts[0]);
    // Without a manager no pickup is made.
    g_PickupManager = nullptr;
    last = g_LastWorldObject;
    std::vector<uint8_t> orphan = Placement(0, 1, 1);
    EXPECT_EQ(CreatePickup(reinterpret_cast<TrackObjectRecord*>(orphan.data()), 0, -1), 40u);
    EXPECT_EQ(g_LastWorldObject, last);
}

TEST_F(PickupsTest, ACandidateListsTheFourNearestPickupsAheadForItsDriver)
{
    BikeRecord& b = g_Bikes[0];
    b.raceState = kRaceStateHuman;
    b.targetCount = 0;
    struct Placed {
        float z;
        bool listed;
    } placed[] = {{-300, false}, {3000, false}, {2000, true}, {900, true},
                  {2500, true},  {5000, false}, {1500, true}};
    // Ahead within 4000 only; the fifth ahead (1500) displaces the farthest (3000).
    std::vector<PickupRecord*> made;
    for (const Placed& at : placed) {
        PickupRecord* p = Ready(1);
        Set3(p->header.position, 0, 0, at.z);
        p->steer.lateral = at.z;
        made.push_back(p);
    }
    for (PickupRecord* p : made)
        MarkPickupTaken(p, &b);
    Step(1);
    ASSERT_EQ(b.targetCount, 4);
    for (size_t i = 0; i < made.size(); ++i) {
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (b.targets[k] == &made[i]->steer)
                found = k;
        SCOPED_TRACE(placed[i].z);
        EXPECT_EQ(found >= 0, placed[i].listed);
        if (found >= 0) {
            EXPECT_FLOAT_EQ(b.targetKey[found], placed[i].z);
            EXPECT_EQ(b.targets[found]->lateral, placed[i].z);
        }
    }
    // Nothing was driven through: no weapon, all still ready.
    EXPECT_EQ(b.weaponRequest, -1);
}

TEST_F(PickupsTest, APickupOnAMovingPieceIsCarriedCollectedAndDrawnWhereThePieceIs)
{
    PickupRecord* p = Ready(57);
    CollisionMesh piece{};
    MakeTranslate(&piece.instanceToWorld, 0, 0, 5000);
    p->surface = &piece;
    Set3(p->local, 0, 0, 0);
    Set3(p->header.position, 0, 0, 0);  // where it settled, before the piece moved
    Step(1);
    EXPECT_EQ(p->header.position[2], 5000.0f);
    // A rider driving through the piece's place takes it; at the old place nothing.
    BikeRecord& b = g_Bikes[0];
    b.raceState = kRaceStateHuman;
    Set3(b.position, 0, 0, 100);
    Set3(b.velocity, 0, 0, 300);
    MarkPickupTaken(p, &b);
    Step(1);
    EXPECT_EQ(b.weaponRequest, -1);
    Set3(b.position, 0, 0, 5100);
    MarkPickupTaken(p, &b);
    Step(1);
    EXPECT_EQ(b.weaponRequest, 6);
}

// The ring and the flash lie in the icon's plane and are added to the view:
// drawn with depth writes on, each hid what came after it in straight-edged
// patches. A ready pickup (its icon opaque) and a flashing one (its icon
// see-through): the ring's and the flash's draws write no depth, and the
// list leaves the writes on as it found them.
TEST_F(PickupsTest, TheRingAndTheFlashWriteNoDepth)
{
    g_ResourceSlots[30] = console::ToHost(WeaponArtAddress(kArtRing));
    g_ResourceSlots[32] = console::ToHost(WeaponArtAddress(kArtSpark));
    PickupRecord* ready = Ready(57);
    PickupRecord* flashing = Ready(57);
    flashing->state = kPickupFlash;
    flashing->flash = 200;
    auto* pool = static_cast<GbiCommand*>(ArenaAlloc(256 * sizeof(GbiCommand)));
    g_MatrixPool = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));
    ViewCamera camera{};
    Set3(camera.eye, 0, 0, -1000);
    camera.up[1] = 1;
    const uint32_t ring = console::ToConsole(g_ResourceSlots[30]),
                   flash = console::ToConsole(g_ResourceSlots[32]);
    for (PickupRecord* p : {ready, flashing}) {
        SCOPED_TRACE(p == ready ? "ready" : "flashing");
        g_FramePoolPtr = reinterpret_cast<uint8_t*>(pool);
        g_MatrixCount = 0;
        DrawPickup(&camera, &p->header, 0);
        // The depth writes as the presets leave them: on at the start.
        bool writes = true, textureAdded = false;
        int addedDraws = 0;
        for (const GbiCommand* c = pool; c < reinterpret_cast<GbiCommand*>(g_FramePoolPtr); ++c) {
            const uint32_t op = c->w0 >> 24;
            if (op == G_RENDERPRESET && c->w1 == kPresetZWrite)
                writes = (c->w0 & 0xFF) != 0;
            else if (op == G_RENDERPRESET && c->w1 == kPresetConstantAlpha)
                writes = false;
            else if (op == G_RENDERPRESET && c->w1 == kPresetOpaque)
                writes = true;
            else if (op == G_SETTEXTURE)
                textureAdded = c->w1 == ring || c->w1 == flash;
            else if (op == G_DL && textureAdded) {
                EXPECT_FALSE(writes) << "draw " << c - pool;
                ++addedDraws;
            }
        }
        EXPECT_EQ(addedDraws, p == ready ? 2 : 3);
        EXPECT_TRUE(writes);
    }
}

// The course's pickups after their first tick on the built track.
class SettledPickupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartRaceThreadForTest());
        g_PickupsEnabled = 1;
        ASSERT_TRUE(SetUpComputerRace(0, 0, 2, 1));
        SendRaceMessage(kMsgLogicTick);
        ASSERT_NE(g_PickupManager, nullptr);
    }

    // The lane's up and lateral offset at a point.
    static float LaneAt(const float at[3], float up[3])
    {
        TrackTracker t{};
        TrackTrackerInit(at, &t, 1);
        float gravity[3];
        TrackTrackerUpdate(&t, at, gravity);
        const int lane = t.lane & 1;
        for (int i = 0; i < 3; ++i)
            up[i] = -t.gravity[lane][i];
        Normalise3InPlace(up);
        return t.lateral[lane];
    }

    // Distance from a point down to the surface below it (-1: none within 400).
    static float HeightAboveSurface(const float at[3], const float up[3])
    {
        float below[3];
        for (int i = 0; i < 3; ++i)
            below[i] = at[i] - up[i] * 400.0f;
        CollisionHit hit{};
        CollideSweptSphere(at, below, 1, &hit);
        if (hit.triangle < 0)
            return -1.0f;
        float d[3];
        Sub3(at, below, d);
        return std::sqrt(Dot3(d, d)) + 1.0f;
    }

    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(SettledPickupsTest, PickupsFloatAboveTheRoadBelowTheirLaneAndFarOnesAreLeftOut)
{
    ASSERT_GT(g_PickupManager->count, 0);
    for (PickupRecord* p = g_PickupManager->list; p != nullptr; p = p->listNext) {
        SCOPED_TRACE(p->slot);
        float up[3];
        const float lateral = LaneAt(p->header.position, up);
        EXPECT_NEAR(HeightAboveSurface(p->header.position, up), 120.0f, 1.0f);
        EXPECT_EQ(p->colour[0], 0);  // green: resting on the road
        EXPECT_EQ(p->colour[1], 255);
        EXPECT_NEAR(p->steer.lateral, lateral, 1.0f);
        EXPECT_NE(p->progress, 0u);
    }

    // A pickup placed low over the road rises to float as the others do; one
    // placed 2000 above the road is more than 1024 from where it would rest
    // and is left out.
    PickupRecord* first = g_PickupManager->list;
    const int32_t before = g_PickupManager->count;
    struct Case {
        float lift;
        bool kept;
    };
    for (const Case& c : {Case{50.0f, true}, Case{2000.0f, false}}) {
        SCOPED_TRACE(c.lift);
        auto* p = reinterpret_cast<PickupRecord*>(AllocWorldObject(sizeof(PickupRecord)));
        ASSERT_NE(p, nullptr);
        *p = PickupRecord{};
        p->iconScript = g_PickupScripts[1];
        float up[3];
        LaneAt(first->header.position, up);
        for (int i = 0; i < 3; ++i)
            p->header.position[i] = first->header.position[i] + up[i] * (c.lift - 120.0f);
        const int32_t count = g_PickupManager->count;
        SettlePickup(&p->header, nullptr);
        EXPECT_EQ(g_PickupManager->count, count + (c.kept ? 1 : 0));
        if (c.kept) {
            EXPECT_NEAR(HeightAboveSurface(p->header.position, up), 120.0f, 1.0f);
        } else {
            EXPECT_EQ(p->state, kPickupDisabled);
        }
    }
    EXPECT_EQ(g_PickupManager->count, before + 1);
}

}  // namespace
