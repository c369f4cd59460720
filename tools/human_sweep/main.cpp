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
// contact, and the times the bike turned past 90 degrees from the course.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/game_modes.h"
#include "pc/test_human.h"
#include "race/bike_record.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "tools/testdata/race_thread_driver.h"

namespace {

constexpr int32_t kTickLimit = 40000;
constexpr int32_t kKeyStep = 10;     // the keyboard's stick step a tick
constexpr int32_t kCentreStep = 27;  // and its fall back a tick

int Usage()
{
    std::fprintf(stderr, "usage: quarnel-human-sweep DATA-DIR TRACK R,H,D,B|computer|none [LAPS]\n");
    return 2;
}

int8_t StepStick(int8_t stick, int key)
{
    int s = stick;
    if (key != 0)
        s += key * kKeyStep;
    else
        s = s > 0 ? std::max(0, s - kCentreStep) : std::min(0, s + kCentreStep);
    return static_cast<int8_t>(std::clamp(s, -70, 70));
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
    if (!SetUpComputerRace(kGameModeTimeTrial, track - 1, 1, laps, computer ? 0 : 1))
        return 1;
    TestHumanKeys keys(human.reactionMs / 15, (human.pressMs + 14) / 15, static_cast<float>(human.deadBand));
    TestRiderLog log;
    OSContPad pad{};
    const BikeRecord& bike = g_Bikes[0];
    for (int32_t tick = 0; tick < kTickLimit && static_cast<int>(log.laps.size()) < laps; ++tick) {
        int key = 0;
        if (!computer && !none && g_StartSequenceState == 0)
            key = keys.Step(TestHumanHeadingError(bike, static_cast<float>(human.lookAhead)));
        pad.stickX = StepStick(pad.stickX, key);
        pad.button = static_cast<uint16_t>(g_RiderControlMaps[0].word[kControlThrottle]);
        g_PlayerPads[0] = pad;
        if (tick % 2 == 0) {
            SendRaceMessage(kMsgTickBeforeFrame);
            SendRaceMessage(kMsgRender);
        } else {
            SendRaceMessage(kMsgLogicTick);
        }
        log.Follow(bike, g_FrameCounter);
    }
    std::printf("track %d %s:", track, setting.c_str());
    for (const TestRiderLap& lap : log.laps)
        std::printf(" %d/%d/%d", lap.ticks, lap.contact, lap.longest);
    std::printf(" backwards %d\n", log.backwardsCount);
    return 0;
}
