// The grid: the riders' attached objects and their places behind the line.
#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/collision.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/start_sequence.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "weapons/bike_markers.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"

float g_StartLinePos[3];
float g_StartLineDir[3];
float g_StartLineUp[3];
float g_StartLineSide[3];
float g_GridPoints[8][3];

namespace {

constexpr float kLineSearchBack = 5200.0f * 3.0f / 4.0f;
constexpr float kGridSideOffset = 240.0f;
constexpr float kBikeRaise = 48.0f;

uint32_t g_GantryLists[2];
uint32_t g_GridMarkerTexture;

// The first list of a model's table, 0 when the model is missing.
uint32_t FirstList(const void* model)
{
    if (model == nullptr)
        return 0;
    uint32_t list;
    std::memcpy(&list, model, sizeof list);
    return list;
}

void Normalise(float v[3])
{
    SafeNormalise3(&v[0], &v[1], &v[2]);
}

// The first section from 1 on the route that lies on the start line; -1 when
// the track has none.
int32_t StartSection(const TrackSection* sections, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i) {
        const TrackSection& s = sections[i];
        if ((s.link & kSectionJump) == 0 && SectionOnRoute(s) && s.lapPosition == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void SectionPoint(const TrackSection& s, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(s.position[k]);
}

void FindStartFrame()
{
    const TrackSection* sections = TrackSections();
    int32_t start = sections ? StartSection(sections, TrackSectionCount()) : -1;
    int32_t next = start < 0 ? -1 : TrackNodeNext(sections, start);
    // mended: a track without a start section (or without one after it)
    // gets a start line at the origin facing +z rather than reading
    // sections that are not there.
    if (next < 0) {
        const float dir[3] = {0, 0, 1}, up[3] = {0, 1, 0}, side[3] = {-1, 0, 0};
        for (int k = 0; k < 3; ++k) {
            g_StartLinePos[k] = 0;
            g_StartLineDir[k] = dir[k];
            g_StartLineUp[k] = up[k];
            g_StartLineSide[k] = side[k];
        }
        return;
    }
    float nextPoint[3];
    SectionPoint(sections[start], g_StartLinePos);
    SectionPoint(sections[next], nextPoint);
    float dir[3];
    for (int k = 0; k < 3; ++k)
        dir[k] = nextPoint[k] - g_StartLinePos[k];
    Normalise(dir);

    float behind[3];
    for (int k = 0; k < 3; ++k)
        behind[k] = g_StartLinePos[k] - dir[k] * kLineSearchBack;
    TrackTracker tracker{};
    tracker.node[0] = static_cast<int16_t>(FindTrackSection(behind[0], behind[1], behind[2]));
    tracker.node[1] = -1;
    float gravity[3];
    TrackTrackerUpdate(&tracker, behind, gravity);
    const float* lanePoint = tracker.centre[tracker.lane & 1];
    for (int k = 0; k < 3; ++k)
        g_StartLineDir[k] = g_StartLinePos[k] - lanePoint[k];
    Normalise(g_StartLineDir);
    // A lane point on the line itself gives no direction; the section
    // direction stands in.
    if (g_StartLineDir[0] == 0 && g_StartLineDir[1] == 0 && g_StartLineDir[2] == 0) {
        for (int k = 0; k < 3; ++k)
            g_StartLineDir[k] = dir[k];
    }

    for (int k = 0; k < 3; ++k)
        g_StartLineUp[k] = -static_cast<float>(sections[start].gravity[k]);
    Normalise(g_StartLineUp);
    CrossProduct(g_StartLineDir, g_StartLineUp, g_StartLineSide);
    Normalise(g_StartLineSide);
    CrossProduct(g_StartLineSide, g_StartLineDir, g_StartLineUp);
    Normalise(g_StartLineUp);
}

bool IsBike(const BikeRecord& bike)
{
    return bike.model && bike.model->displayLists[0] != 0;
}

void PlaceOnGrid(int32_t slot)
{
    int32_t b = GridBike(slot);
    BikeRecord& bike = g_Bikes[b];
    float back = static_cast<float>(GridSlotDistance(slot));
    float sideSign = (slot & 1) ? 1.0f : -1.0f;
    if (g_MirrorTrack)
        sideSign = -sideSign;
    float p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = g_StartLinePos[k] - g_StartLineDir[k] * back + g_StartLineSide[k] * kGridSideOffset * sideSign;
    float* grid = g_GridPoints[slot];
    if (IsBike(bike)) {
        for (int k = 0; k < 3; ++k) {
            p[k] += g_StartLineUp[k] * kBikeRaise;
            grid[k] = p[k] + g_StartLineDir[k] * 48.0f + g_StartLineUp[k] * 48.0f;
        }
    } else {
        float from[3];
        for (int k = 0; k < 3; ++k)
            from[k] = p[k] + g_StartLineUp[k] * 64.0f;
        CollisionHit hit;
        CollideSweptSphere(from, p, 16, &hit);
        for (int k = 0; k < 3; ++k)
            grid[k] = p[k] + g_StartLineDir[k] * 120.0f + g_StartLineUp[k] * 88.0f;
    }
    PlaceRider(&bike, g_StartLineDir, p, 1);
    bike.playerIndex = b;
}

}  // namespace

int32_t GridSlotDistance(int32_t slot)
{
    return (slot / 2) * 978 + 1300 + ((slot & 1) ? 485 : 0);
}

int32_t GridBike(int32_t slot)
{
    int32_t b = g_RaceOrder[slot & 7];
    // mended: the grid order comes from the save file; an entry that names no
    // bike of this race starts the bike of its own slot.
    return b >= 0 && b < g_NumBikes ? b : slot;
}

void InitRaceRiders()
{
    g_GantryLists[0] = FirstList(GetDisplayListResource(MakeResourceId(kCommonBankSlot, kGantryTowerEntry)));
    g_GantryLists[1] = FirstList(GetDisplayListResource(MakeResourceId(kCommonBankSlot, kGantryLampEntry)));
    g_GridMarkerTexture = FindBankTexture({kGridMarkerEntry, 32, 32, 16}, "start grid markers", true);
    for (int32_t i = 0; i < g_NumBikes; ++i) {
        int32_t b = GridBike(i);
        BikeRecord& bike = g_Bikes[b];
        bike.playerIndex = b;
        CreateBikeSparks(&bike);
        CreateBikeLights(&bike);
        bike.marker = CreateBikeMarker(&bike);
        CreateBikeStatusEffect(&bike);
    }
}

void PlaceRidersOnStartLine()
{
    FindStartFrame();
    int32_t count = g_GameMode == kGameModeChallenge ? 1 : g_NumBikes;
    for (int32_t i = 0; i < count && i < 8; ++i)
        PlaceOnGrid(i);
}

uint32_t GantryList(int32_t which)
{
    return g_GantryLists[which & 1];
}

uint32_t GridMarkerTexture()
{
    return g_GridMarkerTexture;
}
