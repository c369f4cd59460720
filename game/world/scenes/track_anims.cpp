/*
 * Builds, advances and draws the track's animated set pieces, one TrackAnimObject per matching
 * table row, all kept in a single linked list. TrackAnimsCreate binds each row's animation and
 * finds its trigger point and first model channel. TrackAnimsDrawView draws playing objects in
 * race-camera terms and, for idle ones, records a trigger when the model comes within range on an
 * enabled lap. TrackAnimsUpdate then turns recent triggers into playback and advances playing
 * animations, so the draw pass and the update pass talk only through lastTriggered, lastUpdate and
 * playing.
 */
#include "world/scenes/track_anims.h"

#include <algorithm>

#include "console/debug_print.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/keyframe_player.h"
#include "world/scenes/scene_renderer.h"

const TrackAnimRow kTrackAnimTable[kTrackAnimRows] = {
    {0x70007, 5, 7, 1, 1, 0, 1.0f, 0.0f},    {0x70008, 5, 7, 1, 2, 0, 1.25f, 0.0f},
    {0x70009, 5, 7, 1, 4, 0, 1.0f, 0.0f},    {0x50007, 3, 2, 1, 1, 0, 1.75f, 1600.0f},
    {0x50008, 3, 6, 1, 6, 1, 1.0f, 1600.0f}, {0x50009, 3, 2, 1, 5, 1, 1.0f, 1600.0f},
    {0x5000a, 3, 6, 1, 7, 1, 1.0f, 1600.0f}, {0x30007, 1, 4, 1, 7, 0, 0.4f, 0.0f},
    {0x30008, 1, 4, 1, 7, 1, 1.0f, 0.0f},    {0x30009, 1, 4, 1, 7, 1, 1.0f, 0.0f},
    {0x3000a, 1, 4, 1, 7, 1, 1.0f, 0.0f},    {0xa0007, 8, 7, 1, 5, 1, 1.0f, 0.0f},
    {0xa0007, 8, 7, 1, 2, 0, 1.4f, 0.0f},
};

TrackAnimObject* g_TrackAnimList = nullptr;

namespace {

// Channel type that marks the trigger point; types above it are treated as drawable models.
constexpr int16_t kChannelTrigger = 12;
// Sentinel frame count, far enough back that the timing tests in TrackAnimsUpdate read as "long
// ago".
constexpr int32_t kNever = -65536;

// Laps 0 and 1 count as lap 0.
int32_t LapOf(const BikeRecord& bike)
{
    // The lap sits in the upper 16 bits of progress, so 0x30000 gives lap 3 - 1 = 2, and 0x10000
    // or less clamps to 0.
    return std::max(0, (bike.tracker.progress >> 16) - 1);
}

bool LapEnabled(const TrackAnimRow& row, int32_t lap)
{
    // Laps cycle through the three mask bits; lap 4 tests bit 1.
    return (row.lapMask >> (lap % 3)) & 1u;
}

// A looping row holds at its first key until a lap its mask enables.
bool Waiting(const TrackAnimObject& object, int32_t lap)
{
    return object.row->loop == 1 && object.anim.key == 0 && !LapEnabled(*object.row, lap);
}

void FindChannels(TrackAnimObject* object)
{
    const AnimInstance& anim = object->anim;
    // Clamped so a channel count above the slot array cannot read past it.
    const uint32_t channels = std::min<uint32_t>(anim.channelCount, kAnimChannelSlots);
    for (uint32_t s = 0; s < channels; ++s) {
        const AnimChannel& slot = anim.slots[s];
        if (slot.type == kChannelTrigger) {
            // The axes are swapped (x, z, y) and scaled by 16, so a channel at (1, 2, 3) gives a
            // trigger point of (16, 48, 32).
            object->triggerPoint[0] = slot.position[0] * 16.0f;
            object->triggerPoint[1] = slot.position[2] * 16.0f;
            object->triggerPoint[2] = slot.position[1] * 16.0f;
            break;
        }
    }
    // If no slot has a type above the trigger type, firstModelSlot stays 0 from the zeroed object.
    for (uint32_t s = 0; s < channels; ++s) {
        if (anim.slots[s].type > kChannelTrigger) {
            object->firstModelSlot = s;
            break;
        }
    }
}

}  // namespace

void TrackAnimsCreate(int32_t track)
{
    g_TrackAnimList = nullptr;
    if (track < 0 || track > 18)
        return;
    SceneSetup(track);
    for (const TrackAnimRow& row : kTrackAnimTable) {
        if (row.track != track || !(row.routeMask & g_RouteMask) || row.maxViews < g_NumViews)
            continue;
        const void* data = GetResource(row.resource);
        const uint32_t size = GetResourceSize(row.resource);
        // mended: an animation that is missing or damaged is left out
        // instead of being played from whatever the resource holds.
        if (!data || !AnimDataValid(data, size)) {
            DebugPrintf("track animation %x left out\n", row.resource);
            continue;
        }
        auto* object = static_cast<TrackAnimObject*>(ArenaAlloc(sizeof(TrackAnimObject)));
        // On allocation failure the objects already linked are kept and the remaining rows are not
        // tried.
        if (!object)
            return;
        *object = TrackAnimObject{};
        object->row = &row;
        object->data = data;
        object->playing = row.loop == 1 ? 1 : 0;
        object->lastTriggered = kNever;
        object->lastUpdate = kNever;
        object->lastLap = -1;
        AnimInit(&object->anim);
        AnimBind(data, size, &object->anim);
        FindChannels(object);
        // Prepending makes the list newest first.
        object->next = g_TrackAnimList;
        g_TrackAnimList = object;
        DebugPrintf("track animation %x set up on track %d\n", row.resource, static_cast<int>(track));
    }
}

void TrackAnimsUpdate()
{
    for (TrackAnimObject* object = g_TrackAnimList; object; object = object->next) {
        if (object->playing) {
            if (!Waiting(*object, LapOf(g_Bikes[0]))) {
                // Advances by a quarter of the frame's ticks; waiting loopers stay at key 0.
                AnimAdvance(&object->anim, static_cast<float>(g_FrameTicks) / 4.0f);
                if (object->anim.key >= object->anim.keyCount - 1) {
                    DebugPrintf("track animation %x played through at tick %d\n", object->row->resource,
                                static_cast<int>(g_FrameCounter));
                    if (object->row->loop == 0)
                        object->playing = 0;
                    // Rewinding to key 0 makes a looping row wait again at its first key if the
                    // lap is not enabled.
                    AnimSeek(&object->anim, 0, 1);
                }
            }
            object->lastUpdate = g_FrameCounter;
        } else if (object->lastTriggered >= g_FrameCounter - 4) {
            // quirk: triggers that keep arriving within 300 ticks of the last
            // update only prolong the wait, as the tracks were timed to.
            if (object->lastUpdate < g_FrameCounter - 300)
                object->playing = 1;
            object->lastUpdate = g_FrameCounter;
        }
    }
}

void TrackAnimsDrawView(ViewCamera* view)
{
    // Only views that follow a bike and have cut 0 draw or trigger these objects.
    if (!view->followedBike || view->cut != 0)
        return;
    g_SceneView = view;
    const int32_t lap = LapOf(*view->followedBike);
    for (TrackAnimObject* object = g_TrackAnimList; object; object = object->next) {
        // mended: the origin is the trigger point relative to the view's eye
        // (trigger - eye); the eye added to the trigger put every animation
        // twice the eye's distance from where it stands, since the scene is
        // drawn relative to the eye. The mirror and the range test below work
        // in the same eye-relative terms.
        float origin[3];
        for (int i = 0; i < 3; ++i)
            origin[i] = object->triggerPoint[i] - view->eye[i];
        if (object->playing) {
            if (Waiting(*object, lap))
                continue;
            const float viewFar = static_cast<float>(view->farDistance) + 500.0f;
            g_SceneTrackMode = 1;
            for (int i = 0; i < 3; ++i)
                g_SceneOrigin[i] = origin[i];
            // Takes the larger of the two, so with a view far distance of 1000 a row farLimit of
            // 1600 wins over 1500, and a farLimit of 0 gives 1500.
            g_SceneFarLimit = object->row->farLimit > viewFar ? object->row->farLimit : viewFar;
            AnimEvaluate(&object->anim);
            // Track mode is cleared again so other scene drawing uses the animation's own camera.
            g_SceneTrackMode = 0;
            // Refreshed on each drawn frame while playing.
            object->lastTriggered = g_FrameCounter;
            continue;
        }
        // Only one trigger per lap: lastLap blocks repeats until the followed bike's lap
        // increases.
        if (!LapEnabled(*object->row, lap) || lap <= object->lastLap)
            continue;
        // A far distance of 1000 with rangeFactor 1.25 gives a trigger range of 1250.
        const float range = static_cast<float>(view->farDistance) * object->row->rangeFactor;
        const AnimChannel& model = object->anim.slots[object->firstModelSlot];
        // The model position gets the same axis swap as the trigger point, but without the factor
        // of 16.
        float p[3] = {model.position[0] + origin[0], model.position[2] + origin[1],
                      model.position[1] + origin[2]};
        if (g_MirrorTrack)
            p[0] = -2.0f * view->eye[0] - p[0];
        // Compares squared lengths, so no square root is needed.
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < range * range) {
            object->lastTriggered = g_FrameCounter;
            object->lastLap = lap;
        }
    }
}
