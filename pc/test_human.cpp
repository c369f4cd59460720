/*
 * Drives the first player's bike as a model keyboard rider and logs that bike's laps. One
 * process-wide model holds the settings, a TestHumanKeys that turns a delayed heading error into a
 * held steering key, and a TestRiderLog. On each main-loop pass, TestHumanPass advances the log on
 * the race tick counter and prints what changed. Then, when the model is enabled and the bike is
 * ridden as a human's, it steps the key model once per elapsed tick and writes throttle and
 * steering presses into the keyboard array. Logging alone also runs when the computer rides the
 * players.
 */
#include "pc/test_human.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "frontend/game_modes.h"
#include "pc/pad_tables.h"
#include "race/bike_record.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/vec3.h"

namespace {

// The race tick length in ms, used to turn the millisecond settings into ticks; kReleaseTicks' 4
// ticks are this times four.
constexpr int32_t kTickMs = 15;
constexpr uint32_t kBarrierSurface = 1u << 4;  // the courses' barriers
// Radians to degrees, applied to the atan2 and acos results below.
constexpr float kDegrees = 57.2957795f;

// The single model state shared by EnableTestHuman and TestHumanPass; lastTick is the race tick of
// the last pass, -1 before any.
struct Model {
    bool on = false;
    TestHumanSettings settings;
    TestHumanKeys keys{0, 0, 0.0f};
    int held = 0;
    TestRiderLog log;
    int32_t lastTick = -1;
};

Model& M()
{
    static Model m;
    return m;
}

// Reads a decimal number that must start with a digit (so no sign or spaces), lie in [least, most]
// and be followed by `end`. On success it stores the number and moves `p` past `end`, or leaves
// `p` on the terminator when `end` is '\0'. A value too large for long is clamped by strtol and
// then fails the range test. Example: "120,90,..." with end ',' gives 120 and leaves p at
// "90,...".
bool ReadNumber(const char*& p, long least, long most, char end, int32_t* out)
{
    char* stop = nullptr;
    if (*p < '0' || *p > '9')
        return false;
    const long v = std::strtol(p, &stop, 10);
    if (*stop != end || v < least || v > most)
        return false;
    *out = static_cast<int32_t>(v);
    p = *stop ? stop + 1 : stop;
    return true;
}

// The point `ahead` units along the lane from the bike's place on it.
void PointAhead(const BikeRecord& bike, float ahead, float out[3])
{
    // Starts from the lane's centre point and walks the node chain from the node after the bike's,
    // moving along straight segments until `ahead` is used up. With no sections or no node it
    // stays at the centre; when the chain ends or 256 nodes have been walked it stops at the last
    // node reached.
    const TrackTracker& t = bike.tracker;
    const int lane = t.lane & 1;
    Copy3(t.centre[lane], out);
    const TrackSection* sections = TrackSections();
    if (!sections || t.node[lane] < 0)
        return;
    int32_t node = TrackNodeNext(sections, t.node[lane]);
    for (int steps = 0; node >= 0 && steps < 256 && ahead > 0.0f; ++steps) {
        const int32_t* p = sections[node].position;
        float step[3] = {p[0] - out[0], p[1] - out[1], p[2] - out[2]};
        const float length = Len3(step);
        // A segment long enough takes the rest by interpolation: with 1000 to go, a 600-long
        // segment moves to its node leaving 400, and a following 800-long one adds half of it. A
        // zero-length segment never divides, since `length >= ahead` needs a positive length while
        // `ahead` is positive.
        if (length >= ahead) {
            AddScaled3(out, step, ahead / length);
            return;
        }
        Set3(out, static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        ahead -= length;
        node = TrackNodeNext(sections, node);
    }
}

// Only ever marks a keyboard code's key with 0x80 and never clears one, so keys read from the real
// keyboard stay as they were; non-keyboard codes are ignored.
void SetKey(uint8_t keys[256], InputCode code, bool down)
{
    if ((code & kCodeKeyboard) && down)
        keys[CodeKey(code) & 0xFF] = 0x80;
}

}  // namespace

// Projects the vector to the look-ahead point onto the bike's forward axis and its right vector
// (axis cross up); atan2 of the two gives a signed angle from -180 to 180 degrees.
float TestHumanHeadingError(const BikeRecord& bike, float ahead)
{
    float point[3], to[3], right[3];
    PointAhead(bike, ahead, point);
    Sub3(point, bike.position, to);
    Cross3(bike.axis, bike.up, right);
    return std::atan2(Dot3(to, right), Dot3(to, bike.axis)) * kDegrees;
}

bool TestRiderLog::Follow(const BikeRecord& bike, int32_t tick)
{
    // A tick earlier than the last one seen means a new race, so the whole log starts afresh.
    if (tick < lastTick_)
        *this = TestRiderLog{};
    if (tick == lastTick_)
        return false;
    // Elapsed ticks count towards barrier contact, so a pass going from tick 100 to 102 adds 2;
    // the first call counts 1.
    const int32_t ticks = lastTick_ < 0 ? 1 : tick - lastTick_;
    lastTick_ = tick;
    // The lap number is the progress value above its low 16 bits. Going from lap 0 to 1 records
    // nothing, and each later increase records the lap just finished; a jump of several laps at
    // once records one entry.
    const int32_t lap = bike.tracker.progress >> 16;
    if (lap > lap_) {
        if (lap_ >= 1)
            laps.push_back({tick - start_, contact_, longest_});
        start_ = tick;
        contact_ = run_ = longest_ = 0;
        lap_ = lap;
    }
    // Contact counts when either wheel's hit mask includes the barrier bit; run_ is the current
    // unbroken stretch and longest_ its maximum within the lap.
    if (((bike.frontHit.typeMask | bike.backHit.typeMask) & kBarrierSurface) != 0) {
        contact_ += ticks;
        run_ += ticks;
        longest_ = std::max(longest_, run_);
    } else {
        run_ = 0;
    }
    const int lane = bike.tracker.lane & 1;
    const float was = facing;
    // The dot product is clamped so rounding just past ±1 cannot make acos fail; the count rises
    // only on the tick the angle first exceeds 90, not on each tick spent beyond it.
    facing = std::acos(std::clamp(Dot3(bike.axis, bike.tracker.forward[lane]), -1.0f, 1.0f)) * kDegrees;
    if (facing > 90.0f && !(was > 90.0f))
        ++backwardsCount;
    // Counts each start of a re-placement (snapshotState becoming 1), not each tick it lasts.
    if (bike.snapshotState == 1 && !held_)
        ++putBackCount;
    held_ = bike.snapshotState == 1;
    return true;
}

bool ParseTestHumanSettings(const char* text, TestHumanSettings* out)
{
    // Parsed into a local so `out` is left untouched when any field fails.
    TestHumanSettings s;
    const char* p = text;
    if (!ReadNumber(p, 0, 1000, ',', &s.reactionMs) || !ReadNumber(p, 0, 1000, ',', &s.pressMs) ||
        !ReadNumber(p, 500, 10000, ',', &s.lookAhead) || !ReadNumber(p, 0, 45, '\0', &s.deadBand))
        return false;
    *out = s;
    return true;
}

void EnableTestHuman(const TestHumanSettings& settings)
{
    Model& m = M();
    m.on = true;
    m.settings = settings;
    // Reaction is truncated to ticks and the shortest press rounded up: 100 ms gives a reaction of
    // 6 ticks and a press of 7. Replacing the keys also clears their history of seen errors.
    m.keys = TestHumanKeys{settings.reactionMs / kTickMs, (settings.pressMs + kTickMs - 1) / kTickMs,
                           static_cast<float>(settings.deadBand)};
    g_TestHumanRides = 1;
}

void TestHumanPass(uint8_t keys[256], bool inRace)
{
    Model& m = M();
    // Nothing runs outside a race, while paused, with no bikes, or when neither this model nor the
    // computer rides the players; such passes also leave lastTick unchanged.
    if (!inRace || (!m.on && g_ComputerRidesPlayers == 0) || g_NumBikes < 1 || g_RacePaused != 0)
        return;
    const BikeRecord& bike = g_Bikes[0];
    if (g_FrameCounter < m.lastTick && m.on)
        EnableTestHuman(m.settings);  // a new race: the model starts afresh
    // The race moves on by a tick or two a pass; the model's clock is the
    // race's, deciding once for each tick on what it sees now.
    const int32_t ticks = m.lastTick < 0 || g_FrameCounter < m.lastTick ? 1 : g_FrameCounter - m.lastTick;
    m.lastTick = g_FrameCounter;
    // The counts from before Follow let the code below print only the laps and events that this
    // tick added.
    const size_t laps = m.log.laps.size();
    const int32_t backwards = m.log.backwardsCount;
    const int32_t putBack = m.log.putBackCount;
    // Bikes in the out state are not followed; Follow returns false on a tick already seen, so
    // nothing prints twice.
    if (bike.raceState != kRaceStateOut && m.log.Follow(bike, g_FrameCounter)) {
        for (size_t i = laps; i < m.log.laps.size(); ++i) {
            const TestRiderLap& lap = m.log.laps[i];
            DebugPrintf("test rider: lap %d: %d ticks, %d at a barrier, longest contact %d\n",
                        static_cast<int>(i + 1), lap.ticks, lap.contact, lap.longest);
        }
        if (m.log.backwardsCount != backwards)
            DebugPrintf("test rider: facing %.0f degrees from the course at tick %d\n", m.log.facing,
                        g_FrameCounter);
        if (m.log.putBackCount != putBack)
            DebugPrintf("test rider: put back at tick %d\n", g_FrameCounter);
    }
    if (!m.on || bike.computerDriven != 0 || bike.raceState != kRaceStateHuman)
        return;
    // The heading error is measured once and fed for every elapsed tick, at most 8, so reaction
    // and press timings stay in race ticks even when a pass covers several.
    const float error = TestHumanHeadingError(bike, static_cast<float>(m.settings.lookAhead));
    for (int32_t i = 0; i < std::min(ticks, 8); ++i)
        m.held = m.keys.Step(error);
    // Throttle: every keyboard key in the first pad's button table whose mask shares a bit with
    // the throttle control word is pressed on each pass.
    const PadButtonTable& buttons = g_PadButtonMaps[0];
    const uint32_t throttle = g_RiderControlMaps[0].word[kControlThrottle];
    for (const PadButtonMap& mapping : buttons.entries)
        SetKey(keys, mapping.code, (mapping.mask & throttle) != 0);
    SetKey(keys, g_PadAnalogueCodes[0][kStickXNegative], m.held < 0);
    SetKey(keys, g_PadAnalogueCodes[0][kStickXPositive], m.held > 0);
}

// Reaction is clamped to 0..79 ticks so the error it reads is still held in the 80-entry ring.
TestHumanKeys::TestHumanKeys(int32_t reactionTicks, int32_t pressTicks, float deadBand)
    : reaction_(std::clamp(reactionTicks, 0, kSeen - 1)), press_(pressTicks), band_(deadBand)
{
}

int TestHumanKeys::Step(float error)
{
    // The ring keeps the last 80 errors, and the one read is `reaction_` ticks old. Before that
    // many ticks have passed the model sees 0, which lies inside any band and presses nothing;
    // with reaction 0 it reads the error just written.
    seen_[ticks_ % kSeen] = error;
    const float seen = ticks_ >= reaction_ ? seen_[(ticks_ - reaction_) % kSeen] : 0.0f;
    ++ticks_;
    ++since_;
    // Example with band 5: a seen error of 8 wants right (1), -8 wants left (-1), 3 wants nothing.
    const int wanted = seen > band_ ? 1 : seen < -band_ ? -1 : 0;
    // A held key is released only once it has been down at least press_ ticks and the wish
    // differs. Even a wish for the other side first releases, and the new press then waits
    // kReleaseTicks, so turning from right to left takes at least press_ plus 4 ticks. since_ is
    // bumped before the test, so the first press can come on the fourth step.
    if (held_ != 0) {
        if (wanted != held_ && since_ >= press_) {
            held_ = 0;
            since_ = 0;
        }
    } else if (wanted != 0 && since_ >= kReleaseTicks) {
        held_ = wanted;
        since_ = 0;
    }
    return held_;
}
