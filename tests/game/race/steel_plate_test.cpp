// The spark course's steel plate holds a wheel with no lateral friction: a
// bike steered on it turns without its path following, and where the wheels
// find the road again they grip at once. A person still correcting across it
// with the steering keys must leave it on the road: neither thrown off and
// put back nor turned round.
#include <gtest/gtest.h>

#include "pc/test_human.h"
#include "tests/data/data_dir.h"
#include "tools/human_sweep/human_ride.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/track_file.h"

namespace {

class SteelPlate : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartRaceThreadForTest()); }

    TempDataDir dir_{testdata::BuildDataSet()};
};

// Models of a person who sway across the straights (a dead band of 2
// degrees, or a short look ahead), each on the keys for three laps of the
// course. With the plate a section long each was thrown off it at least
// once, or turned past 90 degrees there.
TEST_F(SteelPlate, APersonCorrectingAcrossItKeepsTheRoad)
{
    for (const char* setting : {"250,80,2000,2", "350,40,1000,12", "150,160,1000,2"}) {
        SCOPED_TRACE(setting);
        TestHumanSettings human;
        ASSERT_TRUE(ParseTestHumanSettings(setting, &human));
        TestRiderLog log;
        ASSERT_TRUE(RideSweepLaps(testdata::kSparkTrack, SweepRider::kPerson, human, 3, &log));
        EXPECT_EQ(log.laps.size(), 3u);
        EXPECT_EQ(log.putBackCount, 0);
        EXPECT_EQ(log.backwardsCount, 0);
    }
}

}  // namespace
