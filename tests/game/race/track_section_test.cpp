#include "race/track_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/arena.h"
#include "frontend/game_data.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"
#include "tests/game/race/race_globals.h"
#include "world/scenes/track_anims.h"

namespace {

constexpr uint16_t kAllRoutes = 0x1C;

TrackSection Section(int32_t x, int32_t z, uint16_t link, int group = 0, uint16_t routes = kAllRoutes)
{
    TrackSection s{};
    s.position[0] = x;
    s.position[2] = z;
    s.gravity[1] = -4096;
    s.gravity[0] = 100;
    s.flags = static_cast<uint16_t>(routes | group << 11);
    s.link = link;
    s.variantLapPosition[0] = 1000;
    s.variantLapPosition[1] = 2000;
    s.variantLapPosition[2] = 3000;
    s.clearance = 77;
    return s;
}

TrackSection End(uint16_t link = kSectionEndOfList)
{
    TrackSection s{};
    s.link = link;
    return s;
}

class TrackSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_TrackAnimList = nullptr;
    }
    void TearDown() override { g_Track = nullptr; }

    // Makes `sections` the loaded track's; returns the array.
    TrackSection* Install(const std::vector<TrackSection>& sections)
    {
        mesh_ = static_cast<CollisionMesh*>(ArenaAlloc(sizeof(CollisionMesh)));
        *mesh_ = CollisionMesh{};
        auto* array = static_cast<TrackSection*>(ArenaAlloc(static_cast<uint32_t>(sections.size() * 56)));
        std::memcpy(array, sections.data(), sections.size() * 56);
        mesh_->sections = console::ToConsole(array);
        mesh_->sectionCount = static_cast<uint32_t>(sections.size());
        auto* record = static_cast<TrackPieceRecord*>(ArenaAlloc(sizeof(TrackPieceRecord)));
        *record = TrackPieceRecord{};
        record->mesh.set(mesh_);
        g_Track = record;
        return array;
    }

    // A loop of four (1-4) with 3 on route 4 only, and a branch from 2
    // into group 1 (7-8, a list of its own).
    std::vector<TrackSection> Branched()
    {
        return {End(),
                Section(0, 0, 1),
                Section(0, 1000, 7),
                Section(0, 2000, 3, 0, 0x10),
                Section(0, 3000, 4),
                End(0x8001),
                End(),
                Section(5000, 1000, 7, 1),
                Section(5000, 2000, 8, 1),
                End()};
    }

    CollisionMesh* mesh_ = nullptr;
};

TEST_F(TrackSectionTest, TheNearestSectionOnTheRouteIsFoundAcrossBranches)
{
    Install(Branched());
    struct {
        uint32_t route;
        float x, z;
        int32_t nearest;
    } cases[] = {
        {1, 10, 990, 2},     // in the main loop
        {1, 0, 2100, 4},     // 3 is off route 1; 4 is nearer than 2
        {4, 0, 2100, 3},     // ... but on route 4
        {1, 4900, 2100, 8},  // in the branch's group
        {1, 0, -50000, 1},
    };
    for (auto c : cases) {
        g_RouteMask = c.route;
        EXPECT_EQ(FindNearestSection(c.x, 0, c.z), c.nearest) << c.x << ", " << c.z << " route " << c.route;
    }
    EXPECT_EQ(FindTrackSection(10, 0, 990), 2);
}

TEST_F(TrackSectionTest, ASearchStartsAtZeroWhenSectionOneEndsAList)
{
    // Section 0 is a real section here; nothing else is on the route.
    Install({Section(0, 0, 0, 0, 0x04), End(), Section(0, 1000, 2, 1)});
    EXPECT_EQ(FindNearestSection(0, 0, 5000), 0);  // the start stands when nothing on route is nearer

    g_Track = nullptr;
    EXPECT_EQ(FindNearestSection(0, 0, 0), -1);
    EXPECT_EQ(TrackSections(), nullptr);
}

// Links from a file may point anywhere: outside the array, or round a loop
// that never comes back to where the walk started.
TEST_F(TrackSectionTest, MalformedLinksEndTheWalks)
{
    Install({End(), Section(0, 0, 1), Section(0, 100, 900), Section(0, 200, 3), End(0x8003), End()});
    EXPECT_EQ(FindNearestSection(0, 0, 190), 3);
    PrepareTrackSections(mesh_);
    EXPECT_EQ(TrackSections()[3].lapPosition, 1000);

    Install({End(), Section(0, 0, 1), End(0x8000 | 700)});
    EXPECT_EQ(FindNearestSection(0, 0, 0), 1);
}

TEST_F(TrackSectionTest, PreparationSetsLapPositionsMirrorsAndClearances)
{
    g_TrackVariant = 4;  // route variant 1
    g_RouteMask = 1;
    g_MirrorTrack = 1;
    TrackSection* s = Install(Branched());
    PrepareTrackSections(mesh_);
    for (int i : {1, 2, 3, 4, 7, 8}) {
        EXPECT_EQ(s[i].lapPosition, 2000) << i;
        EXPECT_EQ(s[i].gravity[0], -100) << i;  // mirrored once, the branch group too
    }
    EXPECT_EQ(s[7].position[0], -5000);
    EXPECT_EQ(s[3].clearance, kNoClearance);  // off route
    EXPECT_EQ(s[3].carrier.addr, 0u);
    // Nothing above the open sections: the full reach and the margin.
    EXPECT_EQ(s[1].clearance, kNoClearance);
    EXPECT_EQ(s[0].lapPosition, 0);  // the end records are not sections
    EXPECT_EQ(s[0].clearance, 0);
}

TEST_F(TrackSectionTest, QuirkAnimatedTrackObjectsKeepTheFilesClearances)
{
    int anyObject = 0;
    g_TrackAnimList = reinterpret_cast<TrackAnimObject*>(&anyObject);
    TrackSection* s = Install(Branched());
    PrepareTrackSections(mesh_);
    EXPECT_EQ(s[1].lapPosition, 1000);
    EXPECT_EQ(s[1].clearance, 77);
    EXPECT_EQ(s[3].clearance, 77);
    g_TrackAnimList = nullptr;

    // A block without a section array is left alone.
    CollisionMesh empty{};
    PrepareTrackSections(&empty);
    PrepareTrackSections(nullptr);
}

}  // namespace
