#include "race/track_tracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/arena.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_node_lighting.h"
#include "race/track_section.h"
#include "tests/data/codec_fixtures.h"
#include "tests/game/race/race_globals.h"
#include "tools/testdata/track_file.h"

namespace {

using testdata::TrackSectionDesc;

constexpr uint16_t kRoute1 = 0x04;
constexpr uint16_t kRoute2 = 0x08;

TrackSectionDesc TrackerSection(int32_t x, int32_t z, uint16_t link, uint16_t lap = 1, uint16_t flags = 0x1C)
{
    TrackSectionDesc s;
    s.position = {x, 0, z};
    s.link = link;
    s.lap = {lap, lap, lap};
    s.flags = flags;
    return s;
}

TrackSectionDesc TrackerLink(uint16_t link)
{
    TrackSectionDesc s;
    s.link = link;
    return s;
}

// A closed course of eight sections (1-8) round a 4000 x 6000 rectangle:
// the start line at the origin, up +z along x = 0 (1-4), back down along
// x = -4000 (5-8) and along z = 0 to the line. Record 0 continues at 8 and
// record 9 at 1, so the walk runs round in both directions.
std::vector<TrackSectionDesc> Course()
{
    return {TrackerLink(0x8008),
            TrackerSection(0, 0, 1, 0),
            TrackerSection(0, 2000, 2, 8192),
            TrackerSection(0, 4000, 3, 16384),
            TrackerSection(0, 6000, 4, 24576),
            TrackerSection(-4000, 6000, 5, 32768),
            TrackerSection(-4000, 4000, 6, 40960),
            TrackerSection(-4000, 2000, 7, 49152),
            TrackerSection(-4000, 0, 8, 57344),
            TrackerLink(0x8001),
            TrackerLink(0x8000)};
}

class TrackTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
    }
    void TearDown() override { g_Track = nullptr; }

    void Load(const std::vector<TrackSectionDesc>& sections)
    {
        testdata::TrackPieceDesc piece = testdata::SampleTrackPiece();
        piece.data.sections = sections;
        image_.reset();
        image_ = std::make_unique<fixtures::ImageWindow>(testdata::BuildTrackFile({piece}));
        g_TrackFiles[3] = image_->Address();
        ASSERT_TRUE(LoadTrackGeometry(3));
        ASSERT_NE(TrackSections(), nullptr);
    }

    TrackTracker At(int16_t node)
    {
        TrackTracker t{};
        t.node[0] = node;
        float origin[3] = {};
        TrackTrackerInit(origin, &t, 0);
        return t;
    }

    int32_t Move(TrackTracker& t, float x, float z)
    {
        float p[3] = {x, 0, z}, g[3];
        return TrackTrackerUpdate(&t, p, g);
    }

    std::unique_ptr<fixtures::ImageWindow> image_;
};

TEST_F(TrackTrackerTest, ProgressFollowsTheCourseAndCountsLaps)
{
    Load(Course());
    TrackTracker t = At(1);
    struct {
        float x, z;
        int16_t node;
        int32_t progress;  // -1: only the lap half is checked
    } steps[] = {
        {-100, 1000, 1, 4096},    // half way along the first straight
        {100, 5000, 3, 23831},    // into the corner, whose end plane is x = 0
        {-2000, 6500, 4, 31129},  // across the top
        {-4000, 3000, 6, 45056},  // two sections on in one walk
        {-2000, -100, 8, -1},     // the segment ending at the start line
        {0, 500, 1, 0x10000 + 2048}, {0, 1500, 1, 0x10000 + 6144},
        {-2000, -100, 8, -1},  // backing over the line takes the lap off again
    };
    for (const auto& s : steps) {
        Move(t, s.x, s.z);
        EXPECT_EQ(t.node[0], s.node) << s.x << ", " << s.z;
        if (s.progress >= 0)
            EXPECT_EQ(t.progress, s.progress) << s.x << ", " << s.z;
        else
            EXPECT_TRUE(t.progress > 57344 && t.progress < 65535) << t.progress;
    }

    // Half way along the first straight, 100 to the left of the centre line.
    t = At(1);
    Move(t, -100, 1000);
    EXPECT_FLOAT_EQ(t.fraction[0], 0.5f);
    EXPECT_FLOAT_EQ(t.lateral[0], 100.0f);
    EXPECT_FLOAT_EQ(t.centre[0][2], 1000.0f);
    EXPECT_FLOAT_EQ(t.forward[0][2], 1.0f);
    EXPECT_FLOAT_EQ(t.side[0][0], -1.0f);
    EXPECT_FLOAT_EQ(t.gravity[0][1], -1.0f);
    EXPECT_FLOAT_EQ(t.extent1, 256.0f);

    // Backing over the line before the first crossing makes progress negative.
    t = At(1);
    Move(t, 0, 500);
    Move(t, -2000, -100);
    EXPECT_EQ(t.progress >> 16, -1);
    EXPECT_GT(t.progress & 0xFFFF, 57344);
}

TEST_F(TrackTrackerTest, SectionPlanesCountAsInsideTheSegment)
{
    Load(Course());
    struct {
        int16_t from;
        float z;
        int16_t node;
        float fraction;
        int32_t progress;
    } cases[] = {
        {1, 2000, 1, 1.0f, 8192},  // on the next section's plane: still inside
        {2, 2000, 2, 0.0f, 8192},  // on the current section's plane: inside too
        {8, 0, 8, 1.0f, 65535},    // the segment ending at the start line runs to 65535
    };
    for (const auto& c : cases) {
        TrackTracker t = At(c.from);
        Move(t, 0, c.z);
        EXPECT_EQ(t.node[0], c.node) << c.from;
        EXPECT_FLOAT_EQ(t.fraction[0], c.fraction) << c.from;
        EXPECT_EQ(t.progress, c.progress) << c.from;
    }
}

TEST_F(TrackTrackerTest, WithoutSectionsTheTrackerFallsBack)
{
    TrackTracker t = At(3);
    t.node[1] = 4;
    t.progress = 0x30000;
    float p[3] = {5, 6, 7}, g[3] = {};
    EXPECT_EQ(TrackTrackerUpdate(&t, p, g), 0);
    EXPECT_FLOAT_EQ(g[1], -0.3f);
    EXPECT_EQ(t.progress, 0);
    EXPECT_EQ(t.node[0], -1);
    EXPECT_EQ(t.node[1], -1);
    EXPECT_FLOAT_EQ(t.forward[0][2], -1.0f);
    EXPECT_EQ(TrackTrackerFlagged(&t), 0);
}

TEST_F(TrackTrackerTest, CameraFogTakesTheSectionsEnvironmentAndShade)
{
    constexpr uint16_t kShaded = 0x1C | 0x80;
    std::vector<TrackSectionDesc> course = Course();
    course[1].flags = kShaded;
    course[1].environment = {0x81, 0xFE};  // grid slot 1 at 0x80, backdrop slot 2 at 0xFC
    course[2].environment = {0x01, 0x02};  // strength 0 on both; section 3 shows both at 0xFC
    Load(course);
    TrackTracker flagged = At(1);
    Move(flagged, -100, 1000);  // half way along section 1
    TrackTracker plain = At(2);
    Move(plain, -100, 3000);
    g_Bikes[0].tracker = plain;

    ViewCamera camera{};
    const struct {
        const char* what;
        const TrackTracker* given;
        BikeRecord* followed;
        uint32_t mode;
        float lightFade;
        int32_t ramp;
        uint8_t gridSlot, gridAlpha, backdropSlot, backdropAlpha;
    } steps[] = {
        {"flagged: the shade comes in", &flagged, nullptr, 0, 1.0f, 128, 1, 64, 2, 126},
        {"and is full on the next frame", &flagged, nullptr, 0, 1.0f, 256, 1, 64, 2, 126},
        {"held at full", &flagged, nullptr, 0, 1.0f, 256, 1, 64, 2, 126},
        {"a chase camera reads its rider's section", &flagged, &g_Bikes[0], 1, 1.0f, 128, 1, 64, 2, 126},
        {"another mode reads the tracker given", &flagged, &g_Bikes[0], 5, 1.0f, 256, 1, 64, 2, 126},
        {"the world light's fade scales the strengths", &flagged, nullptr, 0, 0.5f, 256, 1, 32, 2, 63},
        {"off the flagged sections", &plain, nullptr, 0, 1.0f, 128, 1, 126, 2, 126},
        {"gone", &plain, nullptr, 0, 1.0f, 0, 1, 126, 2, 126},
    };
    for (const auto& step : steps) {
        g_LightFade = step.lightFade;
        camera.followedBike = step.followed;
        camera.mode = step.mode;
        TrackNodeFog(&camera, step.given);
        EXPECT_EQ(camera.fogWhitening, step.ramp) << step.what;
        EXPECT_EQ(camera.gridSlot, step.gridSlot) << step.what;
        EXPECT_EQ(camera.gridAlpha, step.gridAlpha) << step.what;
        EXPECT_EQ(camera.backdropSlot, step.backdropSlot) << step.what;
        EXPECT_EQ(camera.backdropAlpha, step.backdropAlpha) << step.what;
    }
    g_LightFade = 1.0f;

    // Without sections: no backdrop, the grid fully shown, no shade.
    g_Track = nullptr;
    camera.fogWhitening = 256;
    TrackNodeFog(&camera, &flagged);
    EXPECT_EQ(camera.fogWhitening, 0);
    EXPECT_EQ(camera.backdropSlot, 0);
    EXPECT_EQ(camera.backdropAlpha, 0);
    EXPECT_EQ(camera.gridSlot, 0);
    EXPECT_EQ(camera.gridAlpha, 255);
}

// A course with a branch beside its first straights: section 2 forks into
// 11-14, 300 to the right, in a list of its own.
std::vector<TrackSectionDesc> Forked(uint16_t branchRoutes)
{
    std::vector<TrackSectionDesc> s = Course();
    s[2].link = 11;
    for (int i = 0; i < 4; ++i)
        s.push_back(
            TrackerSection(300, 2000 + 2000 * i, static_cast<uint16_t>(11 + i), 1, branchRoutes | 1 << 11));
    s.push_back(TrackerLink(0x8000));
    return s;
}

TEST_F(TrackTrackerTest, AForkIsFollowedInTwoLanesAndTheNearerWins)
{
    Load(Forked(kRoute1));
    TrackTracker t = At(1);
    Move(t, 100, 2500);  // past the fork, nearer the main line
    EXPECT_EQ(t.node[0], 2);
    EXPECT_EQ(t.node[1], 11);
    EXPECT_EQ(t.lane, 0);
    EXPECT_EQ(t.group[1], 1);
    EXPECT_FLOAT_EQ(t.centre[1][0], 300.0f);

    Move(t, 150, 2600);  // half way between: the current lane stays
    EXPECT_EQ(t.lane, 0);
    EXPECT_EQ(t.node[1], 11);

    Move(t, 250, 3500);  // nearer the branch, which has no fork of its own
    EXPECT_EQ(t.lane, 1);
    EXPECT_EQ(t.node[0], -1);
    EXPECT_EQ(t.node[1], 11);
    EXPECT_FLOAT_EQ(t.centre[1][2], 3500.0f);

    // A branch off the current route is never started.
    g_RouteMask = 2;
    Load(Forked(kRoute1));
    t = At(1);
    Move(t, 250, 2500);
    EXPECT_EQ(t.node[1], -1);
    EXPECT_EQ(t.node[0], 2);
}

// The course and a twin of it 50 to the right (12-19), each a closed loop
// with its own start line.
std::vector<TrackSectionDesc> TwinCourses()
{
    std::vector<TrackSectionDesc> s = Course();
    s.push_back(TrackerLink(0x8000 | 19));
    for (int i = 1; i <= 8; ++i) {
        TrackSectionDesc twin = s[i];
        twin.position[0] += 50;
        twin.link = static_cast<uint16_t>(11 + i);
        s.push_back(twin);
    }
    s.push_back(TrackerLink(0x8000 | 12));
    s.push_back(TrackerLink(0x8000));
    return s;
}

TEST_F(TrackTrackerTest, BothLanesCrossingTheStartLineInOneTickCountOneLap)
{
    Load(TwinCourses());
    // A lane on a section that links to itself is dropped after each update,
    // so the twin lane is set again before each crossing.
    TrackTracker t = At(8);
    Move(t, -2000, -100);
    t.node[1] = 19;
    Move(t, 0, 500);
    EXPECT_EQ(t.progress >> 16, 1);

    t.node[1] = 12;
    Move(t, -2000, -100);
    EXPECT_EQ(t.progress >> 16, 0);
}

// The lane not followed still moves the lap count: a start line on a branch
// counts while the bike stays on the main line. Here section 1 forks into
// 11-14, 300 to the right, and 12 (at z = 2000) carries lap position 0.
TEST_F(TrackTrackerTest, QuirkTheOtherLanesStartLineCountsALap)
{
    std::vector<TrackSectionDesc> sections = Course();
    sections[1].link = 11;
    for (int i = 0; i < 4; ++i)
        sections.push_back(
            TrackerSection(300, 2000 * i, static_cast<uint16_t>(11 + i), i == 1 ? 0 : 1, kRoute1 | 1 << 11));
    sections.push_back(TrackerLink(0x8000));
    Load(sections);
    TrackTracker t = At(1);
    Move(t, 100, 500);
    ASSERT_EQ(t.node[1], 11);
    EXPECT_EQ(Move(t, 100, 2500), 1);
    EXPECT_EQ(t.lane, 0);
    EXPECT_EQ(t.node[0], 2);
    EXPECT_EQ(t.progress >> 16, 1);
}

TEST_F(TrackTrackerTest, NextAndPreviousFollowTheRoute)
{
    // 1-6 on both routes except 3 and 4 (route 1 only), whose parallels on
    // route 2 are 8 and 9; 11 links outside the array; 14, off route 1,
    // carries a continuation link to 5, which its neighbours follow there
    // as they would a parallel; the last record is a section with nothing
    // after it.
    Load({TrackerLink(0x8000), TrackerSection(0, 0, 1), TrackerSection(0, 1, 2),
          TrackerSection(0, 2, 8, 1, kRoute1), TrackerSection(0, 3, 9, 1, kRoute1), TrackerSection(0, 4, 5),
          TrackerSection(0, 5, 6), TrackerLink(0x8000), TrackerSection(1, 2, 3, 1, kRoute2),
          TrackerSection(1, 3, 4, 1, kRoute2), TrackerLink(0x8000), TrackerSection(0, 9, 11),
          TrackerLink(0x8000 | 900), TrackerSection(0, 9, 13), TrackerSection(1, 9, 0x8000 | 5, 1, kRoute2),
          TrackerSection(0, 9, 15)});
    struct {
        uint32_t route;
        int32_t index, next, prev;
    } cases[] = {
        {1, 1, 2, -1},  {1, 2, 3, 1},    {1, 4, 5, 3},     {1, 6, -1, 5},   {2, 2, 8, 1},
        {2, 8, 9, 2},   {2, 9, 5, 8},    {2, 5, 6, 9},     {1, 11, -1, -1}, {1, 13, 5, -1},
        {1, 15, -1, 5}, {1, -1, -1, -1}, {1, 500, -1, -1},
    };
    for (const auto& c : cases) {
        g_RouteMask = c.route;
        EXPECT_EQ(TrackNodeNext(TrackSections(), c.index), c.next) << c.index << " route " << c.route;
        EXPECT_EQ(TrackNodePrev(TrackSections(), c.index), c.prev) << c.index << " route " << c.route;
    }
}

TEST_F(TrackTrackerTest, ATrackerFromOutsideDataStopsSafely)
{
    Load(Course());
    TrackTracker t = At(1);
    t.node[0] = 4000;  // a saved tracker naming a section the track lacks
    t.node[1] = -7;
    Move(t, 0, 1000);
    EXPECT_EQ(t.node[0], -1);
    EXPECT_EQ(t.node[1], -1);
}

TEST_F(TrackTrackerTest, RadialGravityPointsAwayFromOrTowardsTheCentreLine)
{
    std::vector<TrackSectionDesc> s = Course();
    s[1].flags |= 1 << 5;  // outward
    s[2].flags |= 2 << 5;  // inward
    Load(s);
    float p[3] = {-30, 40, 1000}, g[3];
    TrackTracker t = At(1);
    TrackTrackerUpdate(&t, p, g);
    EXPECT_NEAR(g[0], -0.6f, 1e-5f);
    EXPECT_NEAR(g[1], 0.8f, 1e-5f);

    p[2] = 3000;
    TrackTrackerUpdate(&t, p, g);
    EXPECT_NEAR(g[0], 0.6f, 1e-5f);
    EXPECT_NEAR(g[1], -0.8f, 1e-5f);

    g_SuppressRadialGravity = 1;
    TrackTrackerUpdate(&t, p, g);
    EXPECT_FLOAT_EQ(g[1], -1.0f);
}

}  // namespace
