// A test hook for headless runs (QUARNEL_TEST_HUMAN=R,H,D,B): a model of a
// person riding the first player's bike with the keyboard.
//
// Each race tick the model looks at the point of its lane's centre line D
// units ahead and works out how far the bike's heading is off it; it acts
// on what it saw R ms earlier. Outside a dead band of B degrees it presses
// the steering key towards the point, keeps a press down for at least H ms
// and a release up for at least 60 ms, and holds the throttle throughout.
// Its keys go into the keyboard state that the pads are read from, so the
// game's own input path turns them into the stick.
//
// In every test race (this hook's or the computer riding the player's bike)
// the first player's laps are logged: "test rider: lap N: T ticks, C at a
// barrier, longest contact L", "test rider: facing D degrees from the
// course at tick T" each time the bike turns more than 90 degrees from it,
// and "test rider: put back at tick T" each time it is lost and put back.
#pragma once

#include <cstdint>
#include <vector>

struct BikeRecord;

struct TestHumanSettings {
    int32_t reactionMs = 0;  // 0 to 1000
    int32_t pressMs = 0;     // shortest press, 0 to 1000
    int32_t lookAhead = 0;   // world units along the lane, 500 to 10000
    int32_t deadBand = 0;    // degrees, 0 to 45
};

// Reads "R,H,D,B"; false when the text is not four whole numbers in range.
bool ParseTestHumanSettings(const char* text, TestHumanSettings* out);

// Turns the model on for the rest of the run.
void EnableTestHuman(const TestHumanSettings& settings);

// Once per main-loop pass, after the keyboard was read and before the pads
// are made from it: follows the race and, while the model rides, sets the
// keys it holds down. `inRace`: the pads are read with the game's mappings.
void TestHumanPass(uint8_t keys[256], bool inRace);

// Degrees from the bike's heading to the point `ahead` units along its
// lane's centre line, positive when the point lies to the right.
float TestHumanHeadingError(const BikeRecord& bike, float ahead);

struct TestRiderLap {
    int32_t ticks;
    int32_t contact;  // ticks touching a barrier
    int32_t longest;  // the longest unbroken contact
};

// A bike followed tick by tick (the race tick counter `tick`): its laps as
// they end, each time it turns more than 90 degrees from the course and each
// time it is put back on it.
class TestRiderLog {
public:
    // False when `tick` was seen already.
    bool Follow(const BikeRecord& bike, int32_t tick);
    std::vector<TestRiderLap> laps;
    int32_t backwardsCount = 0;  // times the bike turned past 90 degrees
    int32_t putBackCount = 0;    // times the bike was lost and put back on the course
    float facing = 0.0f;         // degrees from the course, the last tick

private:
    int32_t lap_ = 0, start_ = 0, contact_ = 0, run_ = 0, longest_ = 0, lastTick_ = -1;
    bool held_ = false;  // a re-placement holds the bike
};

// The model's choice of key, apart from the game: what it saw (the heading
// error in degrees, positive when the point lies to the right) `reaction`
// ticks ago decides, within the shortest press and release.
class TestHumanKeys {
public:
    TestHumanKeys(int32_t reactionTicks, int32_t pressTicks, float deadBand);
    // One tick: returns -1 (left key down), 1 (right) or 0.
    int Step(float error);

private:
    static constexpr int kSeen = 80;
    static constexpr int32_t kReleaseTicks = 4;  // 60 ms
    float seen_[kSeen] = {};
    int32_t ticks_ = 0;
    int32_t reaction_, press_;
    float band_;
    int held_ = 0;
    int32_t since_ = 0;  // ticks in the current state
};
