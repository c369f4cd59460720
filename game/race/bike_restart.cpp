#include "race/bike_restart.h"

#include <cmath>
#include <initializer_list>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "data/arena.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/track_section.h"
#include "race/track_tracker.h"

BikeRestartState* g_BikeRestartStates = nullptr;

namespace {

constexpr uint32_t kHoverCheat = 0x400;
constexpr uint16_t kFlagRespawnPoint = 1 << 1;
constexpr float kRespawnHeight = 140.0f;

void Copy(const float from[3], float to[3])
{
    for (int k = 0; k < 3; ++k)
        to[k] = from[k];
}

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The cheat's conditions under which the world may move the bike's state.
bool StateInUse(const BikeRecord* bike)
{
    if (!(g_RaceCheatFlags & kHoverCheat) || g_PlacedStartMode || !bike->model ||
        !bike->model->displayLists[0])
        return false;
    return g_GameMode != kGameModeChallenge || bike->playerIndex == 0;
}

}  // namespace

BikeRestartState* RestartStateOf(const BikeRecord* bike)
{
    if (!g_BikeRestartStates || bike->playerIndex < 0 || bike->playerIndex >= kMaxBikes)
        return nullptr;
    return &g_BikeRestartStates[bike->playerIndex];
}

void InitBikeRestartStates()
{
    g_BikeRestartStates = static_cast<BikeRestartState*>(ArenaAlloc(sizeof(BikeRestartState) * kMaxBikes));
    if (!g_BikeRestartStates)
        return;
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        const BikeRecord& bike = g_Bikes[i];
        BikeRestartState* s = RestartStateOf(&bike);
        if (!s)
            continue;
        *s = BikeRestartState{};
        Copy(bike.position, s->position);
        Copy(bike.axis, s->forward);
        Copy(bike.up, s->up);
        Copy(bike.up, s->upCopy);
        s->tracker = bike.tracker;
        const float* g = bike.tracker.gravity[bike.tracker.lane & 1];
        Copy(g, s->laneGravity);
        Copy(g, s->gravity);
        s->groundDone = 0;
    }
    DebugPrintf("race set-up: hover rides for %d bikes\n", static_cast<int>(g_NumBikes));
}

void SnapBikeToTrack(BikeRecord* bike)
{
    BikeRestartState* s = RestartStateOf(bike);
    if (!s || !StateInUse(bike))
        return;
    int lane = bike->tracker.lane & 1;
    Copy(bike->position, s->position);
    Copy(bike->tracker.forward[lane], s->forward);
    for (int k = 0; k < 3; ++k)
        s->up[k] = -bike->tracker.gravity[lane][k];
    SafeNormalise3(&s->up[0], &s->up[1], &s->up[2]);
    Copy(s->up, s->upCopy);
    Copy(bike->frontVelocity, s->velocity);
    Copy(bike->frontVelocity, s->velocityCopy);
    s->tracker = bike->tracker;
    Copy(bike->tracker.gravity[lane], s->laneGravity);
    Copy(bike->tracker.gravity[lane], s->gravity);
    s->groundDone = 0;
    RestoreBikeRestartState(s, bike);
}

void RestoreBikeRestartState(const BikeRestartState* s, BikeRecord* bike)
{
    bike->frontHit.topType = -1;
    bike->frontHold = 0;
    for (int k = 0; k < 3; ++k) {
        bike->frontPoint[k] = s->position[k] + s->forward[k] * 64.0f;
        bike->backPoint[k] = s->position[k] - s->forward[k] * 64.0f;
    }
    Copy(bike->frontPoint, bike->frontBody);
    Copy(bike->backPoint, bike->backBody);
    Copy(s->upCopy, bike->up);
    Copy(s->position, bike->position);
    Copy(s->forward, bike->wheelHeading);
    Copy(s->forward, bike->axis);
    // mended: the forward axis's copy follows the axis, as every other step
    // that sets the axis keeps it; left at the placing heading, the wrong-way
    // warning and the launches read where the bike faced before its ride.
    Copy(s->forward, bike->forward);
    Copy(s->forward, bike->heading);
    Copy(s->forward, bike->axle);
    CrossProduct(s->forward, s->upCopy, bike->side);
    SafeNormalise3(&bike->side[0], &bike->side[1], &bike->side[2]);
    for (float* v : {bike->velocity, bike->frontVelocity, bike->backVelocity, bike->frontBodyVelocity,
                     bike->backBodyVelocity})
        Copy(s->velocityCopy, v);
    bike->speed = std::sqrt(Dot(s->velocityCopy, s->velocityCopy));
    bike->forwardSpeed = Dot(s->velocityCopy, s->forward);
    Copy(s->gravity, bike->gravity);
}

void ScaleBikeRestartVelocity(BikeRecord* bike, float factor, int32_t mode)
{
    BikeRestartState* s = RestartStateOf(bike);
    if (!s || !StateInUse(bike))
        return;
    if (mode != 0) {
        for (float& v : s->velocity)
            v *= factor;
        return;
    }
    float unit[3];
    Copy(s->velocity, unit);
    // A stopped bike has no direction to slow down along; it stays stopped.
    SafeNormalise3(&unit[0], &unit[1], &unit[2]);
    for (int k = 0; k < 3; ++k)
        s->velocity[k] -= factor * unit[k];
}

bool RespawnAtMarker(BikeRecord* bike)
{
    const TrackSection* sections = TrackSections();
    BikeRestartState* s = RestartStateOf(bike);
    if (!sections || !s)
        return false;
    TrackTracker& t = bike->tracker;
    int32_t node = t.marker >= 0 ? t.marker : t.node[t.lane & 1];
    // mended: a bike steered far off the course leaves its tracker with no
    // marker and neither lane tracked, which gives the walk no section to
    // start from; it starts from the section nearest the bike instead.
    if (node < 0)
        node = FindNearestSection(s->position[0], s->position[1], s->position[2]);
    // mended: the walk is bounded by the section count and ends at the end of
    // the track, so a track without a respawn point cannot hold the thread;
    // the bike then goes back to the section the walk started from.
    int32_t found = node;
    for (uint32_t steps = TrackSectionCount(); node >= 0 && steps > 0; --steps) {
        node = TrackNodeNext(sections, node);
        if (node >= 0 && (sections[node].flags & kFlagRespawnPoint)) {
            found = node;
            break;
        }
    }
    found = LapWindowOverride(bike, found);
    if (found < 0)
        return false;
    t.lane = 0;
    t.node[0] = static_cast<int16_t>(found);
    t.node[1] = -1;
    int32_t b = TrackNodeNext(sections, found);
    int32_t d = b < 0 ? -1 : TrackNodeNext(sections, b);
    float at[3];
    for (int k = 0; k < 3; ++k)
        at[k] = static_cast<float>(sections[found].position[k]);
    if (d >= 0)
        TrackSegmentLocate(&t, at, &sections[found], &sections[b], &sections[d], 0, 1);
    for (int k = 0; k < 3; ++k) {
        s->position[k] = at[k] + s->up[k] * kRespawnHeight;
        s->velocity[k] = s->velocityCopy[k] = 0.0f;
    }
    s->tracker = t;
    RestoreBikeRestartState(s, bike);
    return true;
}
