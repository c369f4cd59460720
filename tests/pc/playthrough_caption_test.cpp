// Play-through of the caption before a time trial: the course's name, the
// record to beat and its holder, each readable on the darkened picture.
#include "tests/pc/playthrough.h"

namespace {

TEST_F(playthrough, time_trial_caption)
{
    extraEnv_ = " QUARNEL_TEST_TRIAL=1";
    Play(200, "", {200});
    const long handOver = ExpectInOrder({"game mode 1", "Requesting tcache flush"});
    ASSERT_GT(handOver, 0);
    ASSERT_LT(handOver, 140) << Screens();
    // Sixty frames on, the caption has faded in and holds still.
    ExpectShotMatches(200, "playthrough_time_trial_caption");
}

}  // namespace
