#include <gtest/gtest.h>

#include <vector>

#include "common/vector_math.h"
#include "present/lighting/track_relight.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_section.h"

namespace {

// A straight of sections 100 apart along +z (group 0), an end record, then
// a branch list in group 1 off to the side; each real section has one colour
// entry for its own vertex.
class RelightWalkTest : public ::testing::Test {
protected:
    static constexpr int kMain = 10, kBranch = 4;

    void SetUp() override
    {
        g_LightFade = 1.0f;
        g_ActiveViewLights = nullptr;
        g_RelightStamp = 5;
        std::fill(std::begin(g_SectionGroupVisited), std::end(g_SectionGroupVisited), 0);
        sections.assign(kMain + 1 + kBranch + 1, TrackSection{});
        for (int i = 0; i < static_cast<int>(sections.size()); ++i) {
            TrackSection& s = sections[i];
            const bool branch = i > kMain;
            s.position[0] = branch ? 300 : 0;
            s.position[2] = 100 * (branch ? i - kMain - 1 : i);
            s.link = static_cast<uint16_t>(i);
            s.flags = static_cast<uint16_t>((branch ? 1 : 0) << 11);
            s.vertexGroupCount = 1;
            s.firstVertexGroup = static_cast<uint16_t>(i);
        }
        sections[kMain].link = kSectionEndOfList;
        sections.back().link = kSectionEndOfList;
        vertices.assign(sections.size(), Vtx{});
        for (uint16_t i = 0; i < sections.size(); ++i)
            entries.push_back({{10, 20, 30, 255}, 0, i});
        walk.sections = sections.data();
        walk.sectionCount = static_cast<uint32_t>(sections.size());
        walk.entries = entries.data();
        walk.entryCount = static_cast<uint32_t>(entries.size());
        walk.tables = {&group, 1, vertices.data(), static_cast<uint32_t>(vertices.size())};
        Set3(walk.forward, 0, 0, 1);
        walk.stepsLeft = 4 * walk.sectionCount;
    }

    // Which sections carry this frame's stamp, as a string of 0 and 1.
    std::string Stamped() const
    {
        std::string out;
        for (const TrackSection& s : sections)
            out += s.frameStamp == g_RelightStamp ? '1' : '0';
        return out;
    }

    void From(int32_t start, float eyeZ, float range)
    {
        Set3(walk.eye, 0, 0, eyeZ);
        walk.rangeSquared = range * range;
        RelightSectionsForward(walk, start);
        RelightSectionsBackward(walk, start);
    }

    std::vector<TrackSection> sections;
    std::vector<TrackColourEntry> entries;
    std::vector<Vtx> vertices;
    TrackVertexGroup group{0, {0, 0, 0}};
    RelightWalk walk{};
};

TEST_F(RelightWalkTest, BothWaysWithinRangeAndNotFarBehind)
{
    From(5, 500, 350);
    EXPECT_EQ(Stamped(), "0011111110000000");
    EXPECT_EQ(vertices[5].rgba[0], 10);  // the base colour, no light near
    EXPECT_EQ(vertices[1].rgba[0], 0);   // out of range: untouched

    // Looking back along -z from z = -800: sections more than 1000 behind
    // the camera plane are left for another view, unstamped; one already
    // stamped is not relit.
    ++g_RelightStamp;
    sections[6].frameStamp = g_RelightStamp;
    vertices[6].rgba[0] = 99;
    Set3(walk.forward, 0, 0, -1);
    walk.stepsLeft = 4 * walk.sectionCount;
    From(0, -800, 5000);
    EXPECT_EQ(Stamped().substr(0, kMain), "1100001000");
    EXPECT_EQ(vertices[6].rgba[0], 99);
}

TEST_F(RelightWalkTest, ABranchIsEnteredOnceAndALoopEnds)
{
    sections[3].link = kMain + 1;  // section 3 starts a branch into group 1
    From(3, 300, 5000);
    EXPECT_EQ(Stamped(), "1111111111011110");  // not the end records
    EXPECT_EQ(g_SectionGroupVisited[1], 1);

    // The straight closed into a loop (back to section 1) that lies wholly
    // in range: the walk ends within its step budget.
    ++g_RelightStamp;
    sections[kMain].link = kSectionJump | 1;
    walk.stepsLeft = 4 * walk.sectionCount;
    From(0, 0, 50000);
    EXPECT_EQ(walk.stepsLeft, 0u);
}

TEST_F(RelightWalkTest, EntriesPastTheTableAndNoTrackAreLeftAlone)
{
    walk.entryCount = 3;
    From(5, 500, 5000);
    EXPECT_EQ(vertices[2].rgba[0], 10);
    EXPECT_EQ(vertices[3].rgba[0], 0);

    g_Track = nullptr;
    const uint16_t stamp = g_RelightStamp;
    RelightTrackForViews();
    EXPECT_EQ(g_RelightStamp, stamp);
}

}  // namespace
