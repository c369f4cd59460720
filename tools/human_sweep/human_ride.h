// One race of the first player's bike alone, ridden by the model of a person
// of the QUARNEL_TEST_HUMAN hook, by the computer or with the throttle alone,
// through the race thread without drawing: what quarnel-human-sweep prints
// and the tests that hold the courses to a person's riding measure.
#pragma once

#include <algorithm>
#include <cstdint>

#include "frontend/game_modes.h"
#include "pc/test_human.h"
#include "race/bike_record.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "tools/testdata/race_thread_driver.h"

enum class SweepRider { kPerson, kComputer, kThrottle };

// A time trial of `laps` laps on `track` (counted from 0) after
// StartRaceThreadForTest; `human` is the person's setting. False when the
// race could not be set up.
inline bool RideSweepLaps(int32_t track, SweepRider rider, const TestHumanSettings& human, int32_t laps,
                          TestRiderLog* log)
{
    constexpr int32_t kTickLimit = 40000;
    constexpr int32_t kKeyStep = 10;     // the keyboard's stick step a tick
    constexpr int32_t kCentreStep = 27;  // and its fall back a tick
    if (!SetUpComputerRace(kGameModeTimeTrial, track, 1, laps, rider == SweepRider::kComputer ? 0 : 1))
        return false;
    TestHumanKeys keys(human.reactionMs / 15, (human.pressMs + 14) / 15, static_cast<float>(human.deadBand));
    OSContPad pad{};
    const BikeRecord& bike = g_Bikes[0];
    for (int32_t tick = 0; tick < kTickLimit && static_cast<int32_t>(log->laps.size()) < laps; ++tick) {
        int key = 0;
        if (rider == SweepRider::kPerson && g_StartSequenceState == 0)
            key = keys.Step(TestHumanHeadingError(bike, static_cast<float>(human.lookAhead)));
        int s = pad.stickX;
        if (key != 0)
            s += key * kKeyStep;
        else
            s = s > 0 ? std::max(0, s - kCentreStep) : std::min(0, s + kCentreStep);
        pad.stickX = static_cast<int8_t>(std::clamp(s, -70, 70));
        pad.button = static_cast<uint16_t>(g_RiderControlMaps[0].word[kControlThrottle]);
        g_PlayerPads[0] = pad;
        if (tick % 2 == 0) {
            SendRaceMessage(kMsgTickBeforeFrame);
            SendRaceMessage(kMsgRender);
        } else {
            SendRaceMessage(kMsgLogicTick);
        }
        log->Follow(bike, g_FrameCounter);
    }
    return true;
}
