#include "weapons/bike_markers.h"

#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"

struct BikeShadow {
    WorldObject header;
    float groundNormal[3];
    float normalWeight;  // 0.7
    BikeRecord* bike;
    float forward[3];
    float one;
    uint32_t expired;
    int32_t delay;  // ticks before the shadow is first drawn
    uint8_t pad[3];
    uint8_t shadowAlpha;
    uint32_t frameStamp;
};

namespace {

constexpr int32_t kShadowDelay = 10;
// The shadow shapes' display-list slots and their resources, kinds -1..-3.
constexpr int kShadowShapeSlot = 29;
constexpr uint32_t kShadowShapeEntry = 0x1E;
constexpr int kShadowKindWord = 0;  // of the root's words from 7 on
constexpr float kGroundReach = 768.0f;
constexpr float kLift = 2.0f;  // above the ground, so the road does not hide it
constexpr uint8_t kShadowDarkness = 128;
constexpr float kShadowRadius = 100.0f;
constexpr float kPullToEye = 40.0f;

// The blob drawn when the data has no shadow shape: a flat ellipse about the
// bike's length, x across and z along, in the ground's plane.
constexpr int kBlobRim = 12;
CONSOLE_STATIC Vtx g_BlobVtx[kBlobRim + 1];
CONSOLE_STATIC GbiCommand g_BlobList[kBlobRim / 2 + 2];
bool g_BlobMade = false;

uint32_t BlobList()
{
    if (!g_BlobMade) {
        g_BlobMade = true;
        for (int i = 0; i < kBlobRim; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kBlobRim;
            // The rim samples the soft image's edge, the centre its middle.
            PutWeaponVtx(&g_BlobVtx[i], 34.0f * std::cos(a), 0.0f, 80.0f * std::sin(a),
                         static_cast<int32_t>(1024.0f + 960.0f * std::cos(a)),
                         static_cast<int32_t>(1024.0f + 960.0f * std::sin(a)), 255);
        }
        PutWeaponVtx(&g_BlobVtx[kBlobRim], 0, 0, 0, 1024, 1024, 255);
        GbiCommand* dl = g_BlobList;
        *dl++ = dl::Vertices(console::ToConsole(g_BlobVtx), kBlobRim + 1);
        for (int i = 0; i < kBlobRim; i += 2)
            *dl++ = dl::Tri2(kBlobRim, i, i + 1, kBlobRim, i + 1, (i + 2) % kBlobRim);
        *dl = dl::End();
    }
    return console::ToConsole(g_BlobList);
}

// The shape of a shadow kind: -1..-3 the loaded shadow shapes (the blob when
// the data has none), any other value a display list's console address.
uint32_t ShadowShape(int32_t kind)
{
    if (kind >= -3 && kind <= -1) {
        // A shadow resource's first list is the shape.
        const auto* table = static_cast<const uint32_t*>(g_DisplayListSlots[kShadowShapeSlot - 1 - kind]);
        return table != nullptr && table[0] != 0 ? table[0] : BlobList();
    }
    return static_cast<uint32_t>(kind);
}

// The way down the bike's shadow is looked for: its ground vector (the
// track's down), or against its up where the track gives none. reading: the
// vector is taken as a direction, made unit length, since its length is the
// lane's pull (0.7 and less), which would sink the shadow by a fraction of the
// wheels' reach only.
void GroundDirection(const BikeRecord& b, float down[3])
{
    Copy3(b.gravity, down);
    SafeNormalise3(&down[0], &down[1], &down[2]);
    if (Dot3(down, down) == 0.0f)
        Set3(down, -b.up[0], -b.up[1], -b.up[2]);
}

// Where the shadow lies and how dark: on both wheels it sits below the back
// point by the wheels' reach, in the plane of the ground the wheels touch
// (not the bike's leaning up, which would stand it beside the wheel in a
// bend); else a ground query down the ground vector finds it and it fades
// with the height. False when no ground is within reach.
bool FindGround(const BikeRecord& b, float at[3], float normal[3], float* alpha)
{
    float down[3];
    GroundDirection(b, down);
    // Both wheels pushed out of the ground this tick, and ground under them lately.
    const bool resting = b.contactCounter > 0 && Dot3(b.frontHit.push, b.frontHit.push) > 0.0f &&
                         Dot3(b.backHit.push, b.backHit.push) > 0.0f;
    if (resting) {
        const float reach = (FrontWheelRadius(&b) + BackWheelRadius(&b)) / 2.0f - 5.0f;
        for (int i = 0; i < 3; ++i) {
            at[i] = b.backPoint[i] + down[i] * reach;
            normal[i] = b.frontHit.push[i] + b.backHit.push[i];
        }
        SafeNormalise3(&normal[0], &normal[1], &normal[2]);
        if (Dot3(normal, normal) == 0.0f)
            Set3(normal, -down[0], -down[1], -down[2]);
        *alpha = kShadowDarkness;
        return true;
    }
    float end[3];
    for (int i = 0; i < 3; ++i)
        end[i] = b.backPoint[i] + down[i] * kGroundReach;
    float sum[3] = {0, 0, 0};
    if (CollidePointVectorGround(b.backPoint, end, sum) == 0 || Dot3(sum, sum) <= 0.0f)
        return false;
    Copy3(end, at);
    Copy3(sum, normal);
    Normalise3InPlace(normal);
    float rise[3];
    Sub3(b.backPoint, end, rise);
    const float height = std::sqrt(Dot3(rise, rise));
    *alpha = std::max(0.0f, kShadowDarkness - height / 4.0f);
    return true;
}

}  // namespace

// A bike's shadow kind: word 7 of its model's root, the bike's control block
// (0 none, -1..-3 the loaded shadow shapes, another value a shape list).
int32_t BikeShadowKind(const BikeRecord* bike)
{
    return bike->model != nullptr ? static_cast<int32_t>(bike->model->words7[kShadowKindWord]) : 0;
}

WorldObject* CreateBikeMarker(BikeRecord* bike)
{
    auto* s = reinterpret_cast<BikeShadow*>(AllocWorldObject(sizeof(BikeShadow)));
    if (s == nullptr)
        return nullptr;
    s->header.flags = kObjectDeferredList;
    s->header.update = UpdateBikeShadow;
    s->header.draw = DrawBikeShadow;
    // Drawn while any of it may be in front of the eye, as long as the bike.
    s->header.radius = kShadowRadius;
    Copy3(bike->backPoint, s->header.position);
    Set3(s->groundNormal, 0, 1, 0);
    s->normalWeight = 0.7f;
    s->bike = bike;
    Copy3(bike->forward, s->forward);
    s->one = 1.0f;
    s->expired = 0;
    s->delay = kShadowDelay;
    s->shadowAlpha = 160;
    s->frameStamp = 0;
    // The shapes are shared by every bike; the first shadow of a placed start
    // loads them (elsewhere the kinds -1..-3 draw the blob).
    for (uint32_t k = 0; g_PlacedStartMode != 0 && k < 3; ++k)
        if (g_DisplayListSlots[kShadowShapeSlot + k] == nullptr)
            g_DisplayListSlots[kShadowShapeSlot + k] =
                GetDisplayListResource(MakeResourceId(kCommonBankSlot, kShadowShapeEntry + k));
    return &s->header;
}

void UpdateBikeShadow(WorldObject* object, WorldObject*)
{
    auto* s = reinterpret_cast<BikeShadow*>(object);
    Copy3(s->bike->backPoint, object->position);
    if (s->expired != 0)
        return;
    s->delay -= g_FrameTicks;
    if (s->delay < 1)
        s->expired = 1;
}

void DrawBikeShadow(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* s = reinterpret_cast<BikeShadow*>(object);
    const BikeRecord& b = *s->bike;
    const int32_t kind = BikeShadowKind(&b);
    float at[3], normal[3], alpha = 0.0f;
    if (s->expired == 0 || kind == 0 || !FindGround(b, at, normal, &alpha)) {
        EmptyDeferredList(object);
        return;
    }
    alpha = alpha * static_cast<float>(255 - std::clamp(b.fadeLevel, 0, 255)) / 255.0f;
    s->shadowAlpha = static_cast<uint8_t>(alpha);
    Copy3(normal, s->groundNormal);
    s->frameStamp = static_cast<uint32_t>(g_RenderFrameCount);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = console::ToConsole(dl);
    // Lying flat: the lengthwise axis pressed into the ground's plane.
    const float along = Dot3(b.axis, normal);
    float length[3];
    for (int i = 0; i < 3; ++i)
        length[i] = b.axis[i] - normal[i] * along;
    Mtx basis;
    AlignBasis(&basis, -length[0], -length[1], -length[2], normal[0], normal[1], normal[2]);
    float offset[3];
    for (int i = 0; i < 3; ++i)
        offset[i] = at[i] + normal[i] * kLift - camera->eye[i];
    // Drawn nearer the eye and as much smaller, it covers the same pixels but
    // stays in front of the ground the depth buffer cannot tell it from.
    const float distance = std::sqrt(Dot3(offset, offset));
    const float pull = distance > 0.0f ? std::max(0.5f, (distance - kPullToEye) / distance) : 1.0f;
    for (float& c : offset)
        c *= pull;
    Mtx size, placed;
    MakeScale(&size, pull, pull, pull);
    MatMul(&size, &basis, &placed);
    if (s->shadowAlpha > 0 && Dot3(length, length) > 1e-6f) {
        if (uint32_t slot = NextWeaponMatrix(placed, offset, parity)) {
            // Dark, see-through, soft at its rim.
            *dl++ = dl::Call(WeaponGlowSetupList());
            *dl++ = dl::RenderPreset(kPresetPremultiply, 0);
            *dl++ = dl::RenderPreset(kPresetConstantAlpha, s->shadowAlpha);
            *dl++ = dl::SetPrimColor(0x00000000u | s->shadowAlpha);
            *dl++ = WeaponTexture(WeaponArtAddress(kArtGlow));
            *dl++ = dl::Matrix(slot, kMtxLoad);
            *dl++ = dl::Call(ShadowShape(kind));
            *dl++ = dl::RenderPreset(kPresetOpaque, 0);
            *dl++ = dl::RenderPreset(kPresetPrimColour, 0);
        }
    }
    *dl++ = dl::End();
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}
