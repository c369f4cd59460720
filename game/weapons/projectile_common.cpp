/*
 * Shell and missile helpers keep a track tracker's place between updates in a small TrackPlace,
 * rebuild it in one scratch tracker, and build the deferred display list that draws a projectile's
 * model and ribbon trail. SavePlace and PlaceTracker round-trip the lane, nodes and progress;
 * DrawTrailedObject writes its list into the frame pool and calls AppendProjectileModel first when
 * given a body.
 */
#include "weapons/projectile_common.h"

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/track_tracker.h"
#include "render/gbi_builders.h"
#include "weapons/body_rig.h"
#include "weapons/ribbon_trail.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_resources.h"

namespace {

// One tracker shared by every PlaceTracker call, so each call overwrites what the previous call
// returned.
TrackTracker g_ScratchTracker;

}  // namespace

void SavePlace(const TrackTracker& tracker, TrackPlace* place)
{
    place->lane = tracker.lane;
    place->node[0] = tracker.node[0];
    place->node[1] = tracker.node[1];
    place->progress = tracker.progress;
}

TrackTracker* PlaceTracker(const TrackPlace& place)
{
    // Only the lowest lane bit is kept, giving lane 0 or 1.
    g_ScratchTracker.lane = static_cast<uint16_t>(place.lane & 1);
    g_ScratchTracker.node[0] = static_cast<int16_t>(place.node[0]);
    g_ScratchTracker.node[1] = static_cast<int16_t>(place.node[1]);
    g_ScratchTracker.progress = place.progress;
    return &g_ScratchTracker;
}

bool OffTrack(const TrackTracker& tracker)
{
    return tracker.node[0] == -1 && tracker.node[1] == -1;
}

void TrackNormal(const TrackTracker& tracker, float out[3])
{
    const int lane = tracker.lane & 1;
    CrossNormalise(tracker.forward[lane], tracker.side[lane], out);
}

void DrawTrailedObject(ViewCamera* camera, SpecialObject* object, RibbonTrail* trail, uint32_t parity,
                       uint32_t colour, bool worldPoints, const Mtx* body, int32_t modelSlot)
{
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    // The object keeps the list's console address; the list is written at the pool's current
    // point.
    object->deferredList = console::ToConsole(dl);
    // Room for the list (at most 56 commands and the model's) before the trail's vertices.
    g_FramePoolPtr += 72 * sizeof(GbiCommand);
    if (body != nullptr)
        AppendProjectileModel(&dl, *camera, object->position, *body, modelSlot, parity);
    // Without a free matrix slot the trail is left out, and the list holds only the model, if any,
    // and its end.
    if (g_MatrixPool != nullptr && g_MatrixCount < kMatrixPoolSlots) {
        Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        // The translation is taken relative to the camera eye.
        MakeTranslate(slot, object->position[0] - camera->eye[0], object->position[1] - camera->eye[1],
                      object->position[2] - camera->eye[2]);
        AppendGbi(&dl, dl::Matrix(console::ToConsole(slot), kMtxLoad));
        static constexpr float kAtObject[3] = {0, 0, 0};
        // Trail points that are already relative are drawn from the object's origin.
        DrawRibbonTrail(trail, &dl, worldPoints ? object->position : kAtObject, colour);
    }
    AppendGbi(&dl, dl::End());
}

void AppendProjectileModel(GbiCommand** dl, const ViewCamera& camera, const float position[3],
                           const Mtx& body, int32_t modelSlot, uint32_t parity)
{
    float offset[3];
    Sub3(position, camera.eye, offset);
    bool placed = false;
    for (int32_t part = 0;; ++part) {
        const uint32_t list = WeaponModelPart(modelSlot, part);
        if (list == 0)
            break;
        // The matrix is set only before the first part, so a model with no parts adds nothing;
        // when NextWeaponMatrix returns 0 the function stops with nothing appended.
        if (!placed) {
            const uint32_t slot = NextWeaponMatrix(body, offset, parity);
            if (slot == 0)
                return;
            if (g_ObjectSetupDL != nullptr)
                *(*dl)++ = dl::Call(console::ToConsole(g_ObjectSetupDL));
            *(*dl)++ = dl::Matrix(slot, kMtxLoad);
            placed = true;
        }
        *(*dl)++ = dl::Call(list);
    }
}
