// The rider's impact, skid and sound-barrier sounds, and the scorch marks a
// damaged bike leaves on the track.
#include <algorithm>
#include <cmath>

#include "common/gbi_types.h"
#include "common/random.h"
#include "console/os/console_address.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/collision.h"
#include "race/collision_mesh.h"
#include "race/race_thread.h"
#include "race/rider_dynamics.h"
#include "race/rider_dynamics_internal.h"
#include "race/vec3.h"
#include "sound/music.h"

namespace {

// Every sound and rumble here goes through the service table, so a test that swaps the table
// records these calls too.
RiderServices& S = g_RiderServices;

// Impact strength is the length of the contact's push, capped here so a deep hit plays no louder
// than a push of 64.
constexpr float kImpactCap = 64.0f;
constexpr int32_t kSkidLoop = 23;
constexpr float kSkidLoudest = 49154.0f;

// The pitch is the base plus a random share of the range, drawn in 256 steps from Random(256).
float RandomPitch(float base, float range)
{
    return base + static_cast<float>(Random(256)) * range / 256.0f;
}

// Volume rises 8192 per unit of push above the floor and is clamped to 0..65536; with floor 8, a
// push of 10 gives 16384 and a push of 16 or more gives full volume.
int32_t ImpactVolume(float length, float floor)
{
    return static_cast<int32_t>(std::clamp((length - floor) * 8192.0f, 0.0f, 65536.0f));
}

// One wheel's new contact: a knock on the road, a crash on rough ground.
void ImpactSound(BikeRecord* bike, const CollisionHit& hit, bool roadOnly)
{
    float length = std::min(Len3(hit.push), kImpactCap);
    int32_t type = hit.topType;
    bool road = type == kSurfaceRoad;
    // The back wheel passes roadOnly, so only the front wheel's hits on rough or own-push ground
    // make a sound; any other surface is silent.
    bool rough = !roadOnly && (type == kSurfaceRough || type == kSurfaceOwnPush);
    if (!road && !rough)
        return;
    int32_t volume = ImpactVolume(length, 8.0f);
    float pitch = RandomPitch(0.9f, 0.2f);
    ptrdiff_t index = bike - g_Bikes;
    // A bike with a model word plays the model's knock or crash, louder at 40 and over; otherwise
    // the rider's voice cries out, at most once per 20 frames, kept in lastImpactSound.
    if (ModelWord(bike) != 0) {
        if (length >= 40.0f)
            S.playBikeSoundEx(bike, road ? 12 : 29, pitch, volume);
        else if (length > 8.0f)
            S.playBikeSoundEx(bike, road ? 13 : 30, pitch, volume);
    } else if (length > 8.0f && g_FrameCounter - bike->lastImpactSound > 20) {
        int32_t voice = RiderVoiceVariant(bike);
        S.playBikeSoundEx(bike, road ? (voice ? 46 : 47) : (voice ? 42 : 43), pitch, volume);
        bike->lastImpactSound = g_FrameCounter;
    }
    // Only player bikes rumble, at half the push clamped to 1..32: a push of 40 gives level 20.
    if (index < g_NumPlayers && length > 16.0f)
        S.rumbleSet(bike, static_cast<int32_t>(std::clamp(length / 2.0f, 1.0f, 32.0f)), 0);
}

// A growing level goes 0, 0.01, 0.0202 and so on up to 1; a falling one loses 1% plus 0.01 a tick
// and snaps to 0 under 0.001, so it reaches exactly zero.
float Level(float level, bool growing)
{
    if (growing)
        return std::min(level * 1.02f + 0.01f, 1.0f);
    level = level * 0.99f - 0.01f;
    return level < 0.001f ? 0.0f : level;
}

}  // namespace

void BikeImpactSounds(BikeRecord* bike, bool newFront, bool newBack)
{
    if (newFront)
        ImpactSound(bike, bike->frontHit, false);
    if (newBack)
        ImpactSound(bike, bike->backHit, true);
}

void BikeSkidSound(BikeRecord* bike, float lateralSpeed)
{
    float over = std::fabs(lateralSpeed) - 10.0f;
    float target = 0.0f;
    // While sideways speed stays at 10 or below, the pitch is re-rolled each tick in 0.75..1.05,
    // so every new skid starts on a fresh pitch.
    if (over <= 0.0f)
        bike->skidPitch = RandomPitch(0.75f, 0.3f);
    else
        target = std::min(over * 4096.0f, kSkidLoudest);
    // The volume moves at most 8192 a tick towards its target, so from silence the loudest skid
    // takes 7 ticks.
    bike->skidVolume += std::clamp(target - bike->skidVolume, -8192.0f, 8192.0f);
    if (bike->skidVolume <= 0.0f) {
        bike->skidVolume = 0.0f;
        if (bike->skidSound != 0)
            S.soundStop(bike->skidSound);
        // The id is cleared so that the next skid makes the loop helper start a new sound.
        bike->skidSound = 0;
        return;
    }
    S.updateBikeLoopSound(bike, kSkidLoop, bike->skidPitch, static_cast<int32_t>(bike->skidVolume),
                          &bike->skidSound);
}

void RiderSoundBarrier(BikeRecord* bike, int32_t index)
{
    // Computer bikes, bikes out of the human race state and bikes beyond the players only let the
    // level fall.
    if (index >= g_NumPlayers || bike->raceState != kRaceStateHuman || bike->computerDriven) {
        bike->soundBarrier = Level(bike->soundBarrier, false);
    } else {
        float s7 = 7.0f * Len3(bike->velocity);
        // Speed times 7 must pass 740 to start the barrier but only stay above 600 to keep it, so
        // it does not flicker near one speed.
        float threshold = bike->soundBarrier == 0.0f ? 740.0f : 600.0f;
        float before = bike->soundBarrier;
        if (s7 <= threshold) {
            bike->soundBarrier = Level(before, false);
            // The whoosh plays once as a full barrier drops below 1, and the boom once as a rising
            // one passes 0.2.
            if (before >= 1.0f && bike->soundBarrier < 1.0f) {
                S.soundPlay(77, 1.0f, 0x10000, 64, 0);
                S.soundPlay(11, 2.0f, 0x10000, 64, 0);
            }
        } else {
            bike->soundBarrier = Level(before, true);
            bike->actionFlags |= 0x80;
            if (before <= 0.2f && bike->soundBarrier > 0.2f) {
                S.soundPlay(77, 1.2f, 0x10000, 64, 0);
                S.soundPlay(77, 0.9f, 0x10000, 64, 0);
                S.soundPlay(11, 1.5f, 0x10000, 64, 0);
            }
        }
    }
    // With one player, the music scale falls from 256 at level 0 to 0 at a full barrier.
    if (g_NumPlayers == 1 && index == 0)
        g_MusicVolumeScale = static_cast<int32_t>(256.0f - 256.0f * bike->soundBarrier);
}

void ScorchTriangle(uint32_t packedVertices, uint32_t vertexBlock, const float point[3])
{
    if (vertexBlock == 0)
        return;
    const auto* block = console::ToHostAs<VertexBlock>(vertexBlock);
    if (block->vertices & kVertexBlockCompact)
        return;
    auto* vertices = console::ToHostAs<Vtx>(block->vertices);
    Vtx* corner[3];
    float distance[3], sum = 0.0f;
    for (int v = 0; v < 3; ++v) {
        // Each corner's index is 5 bits of the packed word: bits 0-4, 5-9 and 10-14.
        corner[v] = &vertices[(packedVertices >> (5 * v)) & 31];
        // mended: summed in 64 bits, as the collision queries sum a block's
        // corners, so a damaged track's far origin cannot overflow.
        float p[3] = {static_cast<float>(int64_t{corner[v]->x} + block->origin[0]),
                      static_cast<float>(int64_t{corner[v]->y} + block->origin[1]),
                      static_cast<float>(int64_t{corner[v]->z} + block->origin[2])};
        float offset[3];
        Sub3(p, point, offset);
        distance[v] = Len3(offset);
        sum += distance[v];
    }
    for (int v = 0; v < 3; ++v) {
        // mended: a point on all three corners (a zero distance sum) shares
        // the darkening equally instead of dividing by zero.
        float share = sum > 0.0f ? distance[v] / sum : 1.0f / 3.0f;
        for (int c = 0; c < 3; ++c) {
            uint8_t& colour = corner[v]->rgba[c];
            colour =
                static_cast<uint8_t>(colour - static_cast<int>(static_cast<float>(colour) * 0.2f * share));
        }
    }
}
