/*
 * Poses a rider character on its bike as one step of the bike draw. It writes the character's
 * place into the matrix slot after the bike's, then loads both matrices onto the list. It then
 * picks an opaque or translucent render mode from the fade and renders the profile's character at
 * the bike's rider-animation time, wrapped into the loop.
 */
#include "present/models/character_rider_draw.h"

#include "common/float_matrix.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/models/bike_model_draw.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_world.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr uint32_t kOpaqueMode = 0xC8103078;
constexpr uint32_t kTranslucentMode = 0xC81049D8;
constexpr float kCharacterScale = 0.2f;
// The character sits this far below the middle of the two reference points.
constexpr float kSeatDrop = 16.0f;
constexpr float kPlacedSeatForward = 64.0f;

// A negative player shows g_NoPlayerCharacter if it is in range, else slot 0. Otherwise the bike
// choice is taken modulo kCharacterSlots and lifted when negative, so -1 gives the last slot.
int32_t CharacterOfPlayer(int32_t player)
{
    if (player < 0)
        return g_NoPlayerCharacter >= 0 && g_NoPlayerCharacter < kCharacterSlots ? g_NoPlayerCharacter : 0;
    const ProfileRecord* profile = player >= 0 && player < kRacerSlots ? g_RacerProfiles[player] : nullptr;
    const int32_t choice = profile ? profile->bikeChoice % kCharacterSlots : 0;
    return choice < 0 ? choice + kCharacterSlots : choice;
}

}  // namespace

int32_t g_NoPlayerCharacter = 0;

void DrawCharacterOnBike(const BikeRecord& bike, int32_t fade, int32_t slot, int32_t player)
{
    const BikeModelRoot& root = *bike.model;
    const uint32_t parity = g_FrameParity & 1;
    float o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = (root.frontReference[i] - root.rearReference[i]) / 2.0f;
    // A placed start's rider (kind 1) sits further forward.
    o[1] -= kSeatDrop;
    if (bike.modelKind == 1)
        o[2] += kPlacedSeatForward;
    // The character's place goes in the slot after the bike's frame, in this frame's parity half.
    Mtx* place = &g_MatrixPool[slot + 1].parity[parity];
    MatPosition(place, 180.0f, 180.0f, 0.0f, kCharacterScale, o[0], o[1], o[2]);
    // The bike's frame is loaded first; the place follows without kMtxLoad, so it applies on top
    // of that frame instead of replacing it.
    AppendGbi(dl::Matrix(console::ToConsole(&g_MatrixPool[slot].parity[parity]), kMtxLoad));
    AppendGbi(dl::Matrix(console::ToConsole(place), 0));
    AppendGbi(dl::PipeSync());
    // A fully faded rider still leaves both matrices and the sync on the list.
    if (fade >= 255)
        return;
    if (fade <= 0) {
        AppendGbi(dl::RenderMode(kOpaqueMode));
    } else {
        AppendGbi(dl::RenderMode(kTranslucentMode));
        // The env colour carries the remaining opacity: fade 64 gives 191.
        AppendGbi(dl::SetEnvColor(static_cast<uint32_t>(255 - fade)));
    }
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
    // A time past the loop's end (a drawer that only counts ticks) wraps
    // into it; the riders' own times already lie inside.
    const auto loop =
        static_cast<int32_t>(GetAnimationLength(static_cast<uint32_t>(bike.riderAnimation)) * 256);
    int32_t time = bike.riderAnimationTime;
    // With a loop of 512, time -100 becomes 412 and time 600 becomes 88; a zero-length animation
    // keeps its time.
    if (loop > 0 && (time < 0 || time >= loop))
        time = ((time % loop) + loop) % loop;
    RenderCharacter(CharacterOfPlayer(player), static_cast<uint32_t>(bike.riderAnimation), time, player);
}

void DrawRiderCharacter(BikeRecord* bike, ViewCamera* camera, int32_t fade, Lights7* lights, int32_t lod)
{
    // A zero scroll and selector give the rolling texture's first frame, unshifted.
    DrawBikeModel(bike, camera, fade, lights, 0.0f, 0.0f, lod, bike->playerIndex);
}
