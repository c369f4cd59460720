#include "weapons/trail_projectile.h"

#include <algorithm>
#include <cmath>

#include "common/interpolation.h"
#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_resources.h"

namespace {

constexpr uint16_t kLife = 600;
constexpr int32_t kSoundLaunch = 66;
constexpr int32_t kSoundHum = 78;
constexpr float kStunTicks = 240.0f;
constexpr ResourceId kPulseTexture = 0x10074;
constexpr int kPulseTextureSlot = 66;
// The pulse mount's model and the part that is the pulse's sheet.
constexpr int32_t kPulseModelSlot = 5;
constexpr int32_t kPulseModelPart = 5;

TrailProjectile* PulseOf(SpecialObject* object)
{
    return SpecialObjectPayload<TrailProjectile>(object);
}

const float* LaneDirection(const TrackTracker& t)
{
    return t.forward[t.lane & 1];
}

// The track's "down" at the lane: the way the trail's ups point.
const float* LaneVector(const TrackTracker& t)
{
    return t.gravity[t.lane & 1];
}

void StunAround(SpecialObject* object, const TrailProjectile& p, BikeRecord* first)
{
    for (BikeRecord* b = first; b != nullptr; b = b->bucketNext) {
        if (b->playerIndex == static_cast<int32_t>(p.owner))
            continue;
        float d[3];
        Sub3(b->position, object->position, d);
        if (std::sqrt(Dot3(d, d)) < p.reach) {
            if (b->stunTime == 0) {
                DebugPrintf("weapon: rider %d hit by a pulse of rider %d at tick %d\n",
                            static_cast<int>(b - g_Bikes), static_cast<int>(p.owner),
                            static_cast<int>(g_FrameCounter));
                DebugPrintf("weapon: rider %d stunned at tick %d\n", static_cast<int>(b - g_Bikes),
                            static_cast<int>(g_FrameCounter));
            }
            b->stunTime = static_cast<int32_t>(kStunTicks);
            b->hitTimer = 10;
            b->stunStartTime = g_FrameCounter;
        }
    }
}

void Step(SpecialObject* object, TrailProjectile& p)
{
    // mended: the life counted down past 0 and wrapped to 65535, so a pulse
    // ending within a frame of several ticks hummed at full volume for it.
    if (p.life > 0)
        --p.life;
    if (p.life == 0)
        object->update = KillSpecialObject;
    if (p.life == 16)
        EndObjectCameraEvent(object);
    float ahead[3];
    for (int i = 0; i < 3; ++i)
        ahead[i] = p.lanePoint[i] + p.travel[i];
    float gravity[3];
    TrackTrackerUpdateHeading(&p.tracker, ahead, gravity, p.travel);
    Copy3(p.tracker.centre[p.tracker.lane & 1], p.lanePoint);
    const float sign = p.reversed != 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
        p.travel[i] = LaneDirection(p.tracker)[i] * sign * 100.0f;
    p.trailStep = static_cast<uint16_t>((p.trailStep + 1) % 12);
    const int newest = p.trailStep / 2;
    for (int i = 0; i < 3; ++i)
        object->position[i] = LerpF4096(object->position[i], p.lanePoint[i], 512);
    Copy3(object->position, p.trailPoints[newest]);
    for (int i = 0; i < 3; ++i)
        p.trailDirections[newest][i] = LaneDirection(p.tracker)[i] * sign;
    Copy3(LaneVector(p.tracker), p.trailUps[newest]);
    p.reach = std::fmin(p.tracker.extent1, p.tracker.extent2);
    p.size = LerpF4096(p.size, p.life >= 33 ? p.reach / 70.0f : 0.0f, 256);
    p.scroll = static_cast<uint16_t>(p.scroll - 2);
}

// What the inset's camera follows the pulse by: its way along the track and
// its place on the track.
// reading: the camera's "motion vector" of the pulse is its travel taken to
// unit length: the camera's distances (1024 ahead, 1536 up) are measured
// along it, and the travel itself (the lane direction times 100) would put
// the eye 100 times as far, beyond the far plane.
bool PulseCameraInfo(const SpecialObject* object, SpecialObjectCameraInfo* info)
{
    const TrailProjectile* p = PulseOf(const_cast<SpecialObject*>(object));
    Copy3(p->travel, info->direction);
    Normalise3InPlace(info->direction);
    info->sections[0] = static_cast<int16_t>(p->tracker.marker);
    info->sections[1] = static_cast<int16_t>(p->tracker.node[0]);
    info->sections[2] = static_cast<int16_t>(p->tracker.node[1]);
    return true;
}

}  // namespace

void CreateTrailProjectile(BikeRecord* bike)
{
    SpecialObject* object = AllocSpecialObject(kTrailProjectileKind);
    if (object == nullptr)
        return;
    object->flags |= kObjectDeferredList;
    object->update = UpdateTrailProjectile;
    object->draw = DrawTrailProjectile;
    Copy3(bike->frontPoint, object->position);
    TrailProjectile& p = *PulseOf(object);
    p = TrailProjectile{};
    p.owner = static_cast<uint32_t>(bike->playerIndex);
    p.life = kLife;
    p.size = 0.5f;
    p.tracker = bike->tracker;
    const int lane = bike->tracker.lane & 1;
    float ahead[3];
    for (int i = 0; i < 3; ++i)
        ahead[i] = bike->tracker.centre[lane][i] + bike->tracker.forward[lane][i] * 100.0f;
    float gravity[3];
    TrackTrackerUpdate(&p.tracker, ahead, gravity);
    Copy3(p.tracker.centre[lane], p.lanePoint);
    for (int k = 0; k < kPulseTrailPoints; ++k) {
        Copy3(bike->frontPoint, p.trailPoints[k]);
        Copy3(bike->forward, p.trailDirections[k]);
        Copy3(bike->up, p.trailUps[k]);
    }
    for (int i = 0; i < 3; ++i)
        object->position[i] = LerpF4096(object->position[i], p.lanePoint[i], 512);
    Copy3(object->position, p.trailPoints[0]);
    Copy3(LaneDirection(p.tracker), p.trailDirections[0]);
    Copy3(LaneVector(p.tracker), p.trailUps[0]);
    Copy3(LaneDirection(p.tracker), p.travel);
    // A bike facing against the track sends its pulse backwards for good.
    if (Dot3(bike->forward, bike->tracker.forward[lane]) < 0.0f) {
        p.reversed = 1;
        for (int i = 0; i < 3; ++i) {
            p.travel[i] = -p.travel[i];
            p.trailDirections[0][i] = -p.trailDirections[0][i];
        }
    }
    p.reach = std::fmin(p.tracker.extent1, p.tracker.extent2);
    PlayBikeSound(bike, kSoundLaunch);
    // Without the pulse's way the inset's camera looks straight down its
    // own up vector and draws one flat colour while the pulse runs.
    SetSpecialObjectCameraQuery(kTrailProjectileKind, PulseCameraInfo);
    PostObjectCameraEvent(bike, object, &p.tracker);
}

void UpdateTrailProjectile(SpecialObject* object, SpecialObject*)
{
    TrailProjectile& p = *PulseOf(object);
    float before[3];
    Copy3(object->position, before);
    for (int32_t t = 0; t < g_FrameTicks && p.life > 0; ++t)
        Step(object, p);
    if (p.life > 0) {
        float motion[3];
        Sub3(object->position, before, motion);
        const float ticks = static_cast<float>(std::max(g_FrameTicks, 1));
        for (float& c : motion)
            c /= ticks;
        const int32_t volume = p.life < 32 ? p.life * 2048 : 65536;
        UpdateLoopSound3D(object->position, motion, kSoundHum, 1.0f, volume, &object->sound);
    }
    const auto progress = static_cast<int32_t>(p.tracker.progress);
    StunAround(object, p, ProximityBucket(progress));
    StunAround(object, p, ProximityNeighbourBucket(progress));
    ComputeSpecialObjectViewMask(object);
}

void DrawTrailProjectile(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    TrailProjectile& p = *PulseOf(object);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    // The data set's pulse image when it holds one, else the program's glow.
    uint32_t texture = WeaponArtAddress(kArtGlow);
    if (g_ResourceSlots[kPulseTextureSlot] != nullptr && GetResourceSize(kPulseTexture) >= kArtImageBytes)
        texture = console::ToConsole(g_ResourceSlots[kPulseTextureSlot]);
    // The pulse's sheet: the sixth part of the pulse mount's model.
    const uint32_t sheet = WeaponModelPart(kPulseModelSlot, kPulseModelPart);
    *dl++ = dl::SetOtherModeH(kModeTlut, kTlutNone);
    *dl++ = dl::Call(WeaponGlowSetupList());
    *dl++ = dl::RenderPreset(kPresetPrimColour, 1);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 1);
    const int newest = p.trailStep / 2;
    float scale = p.size;
    for (int k = 0; k < kPulseTrailPoints && sheet != 0; ++k, scale *= 0.75f) {
        const int i = (newest - k + kPulseTrailPoints) % kPulseTrailPoints;
        Mtx basis, size, m;
        AlignBasis(&basis, p.trailDirections[i][0], p.trailDirections[i][1], p.trailDirections[i][2],
                   -p.trailUps[i][0], -p.trailUps[i][1], -p.trailUps[i][2]);
        MakeScale(&size, scale, scale, scale);
        MatMul(&size, &basis, &m);
        float offset[3];
        Sub3(p.trailPoints[i], camera->eye, offset);
        const uint32_t slot = NextWeaponMatrix(m, offset, parity);
        if (slot == 0)
            break;
        *dl++ = dl::Matrix(slot, kMtxLoad);
        *dl++ = dl::SetPrimColor(0xFFFFFF00u | static_cast<uint32_t>(255 - 32 * k));
        *dl++ = dl::Texture(0x8000, 0x8000);
        *dl++ = WeaponTexture(texture);
        // mended: the texture's jump was drawn from the race's random
        // numbers, so each view's draw changed the race; it comes from the
        // frame drawn, the pulse's owner and the trail point now.
        const int32_t jump = DrawNoise(static_cast<uint32_t>(g_RenderFrameCount), p.owner * 8u + k, 1024);
        *dl++ = dl::TexOffset(static_cast<uint32_t>(jump) & 0x7F,
                              static_cast<uint32_t>(k % 2 == 0 ? p.scroll : 64 - p.scroll) & 0x7F);
        *dl++ = dl::Call(sheet);
    }
    // The offsets stay with the texture: the image's other users take it unmoved.
    *dl++ = dl::TexOffset(0, 0);
    *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
    *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
    // mended: the list ends with "presets 4 and 5"; the auto-reset also
    // hands the next draw the modes the end of the list clears.
    *dl++ = dl::RenderPreset(kPresetAutoReset, 1);
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
