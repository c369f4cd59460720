// quarnel-human-sweep: races the first player's bike alone on a course,
// ridden by the model of a person of the QUARNEL_TEST_HUMAN hook, by the
// computer or with no steering, without drawing, and prints its laps. A
// sweep runs many of these side by side (see docs/architecture.md):
//
//   quarnel-mkdata DIR
//   quarnel-human-sweep DIR TRACK SETTING [LAPS]
//
// TRACK counts from 1; SETTING is R,H,D,B as the hook takes it, "computer"
// or "none" (the throttle alone). The line printed: the track, the setting,
// then for each lap its ticks, the ticks at a barrier and the longest
// contact, the times the bike turned past 90 degrees from the course and the
// times it was put back on it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/test_human.h"
#include "tools/human_sweep/human_ride.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quarnel-human-sweep DATA-DIR TRACK R,H,D,B|computer|none [LAPS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
        return Usage();
    setenv("QUARNEL_DATA", argv[1], 1);
    const int track = std::atoi(argv[2]);
    const std::string setting = argv[3];
    const int laps = argc == 5 ? std::atoi(argv[4]) : 3;
    TestHumanSettings human;
    const bool computer = setting == "computer", none = setting == "none";
    if (track < 1 || track > 13 || laps < 1 || laps > 7 ||
        (!computer && !none && !ParseTestHumanSettings(setting.c_str(), &human)))
        return Usage();
    if (!StartRaceThreadForTest()) {
        std::fprintf(stderr, "quarnel-human-sweep: no data image in %s\n", argv[1]);
        return 1;
    }
    TestRiderLog log;
    const SweepRider rider = computer ? SweepRider::kComputer
                             : none   ? SweepRider::kThrottle
                                      : SweepRider::kPerson;
    if (!RideSweepLaps(track - 1, rider, human, laps, &log))
        return 1;
    std::printf("track %d %s:", track, setting.c_str());
    for (const TestRiderLap& lap : log.laps)
        std::printf(" %d/%d/%d", lap.ticks, lap.contact, lap.longest);
    std::printf(" backwards %d put back %d\n", log.backwardsCount, log.putBackCount);
    return 0;
}
