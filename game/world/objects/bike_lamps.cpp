// The lamps every bike carries as world objects: they follow the bike,
// brighten and dim with its lamp drive, leave a short trail, light the track
// while the scene is dark and are drawn as glows facing the camera with
// their trail strip; the tail lamp adds a beam.
#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/effects/effect_helpers.h"
#include "world/objects/bike_lights.h"

namespace {

using fx::Addr;
using fx::Put;

// Trail points sit in a ring of this many. trailHead indexes the newest point, and older ones run
// backwards from it.
constexpr int kTrailPoints = 8;
// A point is freed when ageing brings it to this age, so once an update has run, live points show
// ages 1 to 7.
constexpr int kTrailAge = 8;
// The reach given to each lamp's dynamic light.
constexpr float kLampLightReach = 16384.0f;
constexpr uint32_t kRgba16 = 2;  // texel format of 5-5-5-1 colour
constexpr uint32_t kGrey8 = 1;   // texel format of 8-bit grey
constexpr uint32_t kClamp = 2;
// Translucent, depth compared, not written.
constexpr uint32_t kTrailRenderMode = 0x00504A50;

struct TrailPoint {
    float p[3];
    int32_t age;  // -1 free
};

// The WorldObject comes first, so the object pointers handed to the update and draw can be cast
// back to the whole lamp, which CreateBikeLight allocates at full size.
struct BikeLight {
    WorldObject head;
    BikeRecord* bike;
    float offset[3];  // x lateral, y up, z forward
    uint8_t colour[3];
    uint8_t tail;
    // Non-zero selects the placement that follows the swinging front part of the model.
    uint8_t modelFrame;
    int8_t trailHead;
    // brightness and beam run 0..255 and move towards targets set by the bike's lamp drive.
    // intensity runs 0..1 for front lamps and reddens their glow.
    int32_t brightness;
    int32_t beam;
    float intensity;
    int32_t word;
    DynamicLight light;
    TrailPoint trail[kTrailPoints];
};

// Every draw first points the object at this list, so each early return still leaves a valid,
// empty deferred list.
CONSOLE_STATIC GbiCommand g_LampEmptyDL[1] = {dl::End()};
// The glow's texture list, on the glow texture of the bank in use.
CONSOLE_STATIC GbiCommand g_LampGlowTexDL[kGlowTexListLength];

// A failed load is reported once, not for every lamp of every bike.
bool g_LampLoadFailed = false;

// True only when every lamp texture has a non-zero console address.
bool LampTexturesLoaded()
{
    for (uint32_t texels : g_BikeLightTextures)
        if (texels == 0)
            return false;
    return true;
}

// Moves value towards target: down by `fall`, up by `rise`, never past it.
int32_t Towards(int32_t value, int32_t target, int32_t fall, int32_t rise)
{
    // Example: value 100, target 40 and fall 24 give 76. Value 30, target 40 and rise 32 give 40,
    // not 62.
    if (value >= target)
        return std::max(value - fall, target);
    return std::min(value + rise, target);
}

void Unit(float v[3])
{
    const float length = std::sqrt(Dot3(v, v));
    // A zero or non-finite length leaves the vector as it was, rather than dividing by it.
    if (length > 0.0f && std::isfinite(length))
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// A lamp on a bike whose front part swings about the model's pivot follows
// that part: the pivot, carried into the bike's axes, gives the direction
// the lamp's axes take from the back point. False when the pivot lies on the
// back point (the direction is then lost): the plain placement serves.
bool PivotedLampPoint(const BikeLight& lamp, float out[3])
{
    const BikeRecord& b = *lamp.bike;
    if (b.model == nullptr || ModelWord(&b) == 0)
        return false;
    Mtx basis;
    // The first basis is the bike's axis from the previous back point to the front point, together
    // with the bike's up.
    AlignBasis(&basis, b.frontPoint[0] - b.backPointPrev[0], b.frontPoint[1] - b.backPointPrev[1],
               b.frontPoint[2] - b.backPointPrev[2], b.up[0], b.up[1], b.up[2]);
    const float pivot[3] = {b.model->pivotX, 0.0f, b.model->pivotZ};
    float carried[3], direction[3];
    TransformPoint(&basis, pivot, carried);
    // The pivot, placed in the bike's frame and measured from the current back point, gives the
    // direction the front part points.
    for (int i = 0; i < 3; ++i)
        direction[i] = carried[i] + b.backPointPrev[i] - b.backPoint[i];
    // The test is written negated so that a NaN length also falls back. A squared length under 1
    // counts as no direction.
    if (!(Dot3(direction, direction) >= 1.0f))
        return false;
    AlignBasis(&basis, direction[0], direction[1], direction[2], b.up[0], b.up[1], b.up[2]);
    // Here the forward offset is negated, whereas the plain placement adds it along the bike's
    // forward axis.
    const float local[3] = {lamp.offset[0], lamp.offset[1], -lamp.offset[2]};
    TransformPoint(&basis, local, out);
    for (int i = 0; i < 3; ++i)
        out[i] += b.backPoint[i];
    return true;
}

void LampPoint(const BikeLight& lamp, float out[3])
{
    // mended: a pivot on the back point gives the pivoted placement no
    // direction; the plain one is used.
    if (lamp.modelFrame && PivotedLampPoint(lamp, out))
        return;
    // Plain placement: forward is the unit axis from the previous back point to the front point,
    // and side is up crossed with forward. The offsets are laid along side, up and forward from
    // the previous back point.
    const BikeRecord& b = *lamp.bike;
    float forward[3], side[3], up[3];
    Sub3(b.frontPoint, b.backPointPrev, forward);
    Unit(forward);
    Copy3(b.up, up);
    CrossProduct(up, forward, side);
    Unit(side);
    for (int i = 0; i < 3; ++i)
        out[i] = b.backPointPrev[i] + lamp.offset[0] * side[i] + lamp.offset[1] * up[i] +
                 lamp.offset[2] * forward[i];
}

void UpdateBikeLight(WorldObject* object, WorldObject*)
{
    auto& lamp = *reinterpret_cast<BikeLight*>(object);
    const BikeRecord& b = *lamp.bike;
    const int32_t t = g_FrameTicks;
    const float drive = b.lampDrive;
    if (lamp.tail) {
        // Tail lamp: the target is drive × 400 capped at 255, so a drive of 0.5 gives 200.
        // Brightness falls 8 and rises 24 per tick; the beam falls 8 and rises 6.
        const int32_t target = std::min(255, static_cast<int32_t>(drive * 400.0f));
        lamp.brightness = Towards(lamp.brightness, target, 8 * t, 24 * t);
        lamp.beam = Towards(lamp.beam, target, 8 * t, 6 * t);
    } else {
        // Front lamps aim for 255 on full beam, otherwise drive × 200 capped at 255, falling 24
        // and rising 32 per tick. Intensity climbs 0.06 per tick up to the drive (capped at 1) and
        // drops 0.1 per tick down to it.
        const int32_t target = b.fullBeam ? 255 : std::min(255, static_cast<int32_t>(drive * 200.0f));
        lamp.brightness = Towards(lamp.brightness, target, 24 * t, 32 * t);
        if (lamp.intensity < drive)
            lamp.intensity = std::min(lamp.intensity + 0.06f * static_cast<float>(t), std::min(drive, 1.0f));
        else
            lamp.intensity = std::max(lamp.intensity - 0.1f * static_cast<float>(t), drive);
    }

    float previous[3], now[3];
    // The old position is kept so this update's trail points can be spread along the move.
    Copy3(object->position, previous);
    LampPoint(lamp, now);
    Copy3(now, object->position);

    // Lays one trail point per tick, at even steps from the old position to the new one: with 2
    // ticks they land halfway and at the end. A dark lamp lays none, so its trail dies out.
    for (int32_t i = 0; i < t; ++i) {
        if (lamp.brightness <= 0)
            break;
        lamp.trailHead = static_cast<int8_t>((lamp.trailHead + 1) % kTrailPoints);
        TrailPoint& p = lamp.trail[lamp.trailHead];
        const float f = static_cast<float>(i + 1) / static_cast<float>(t);
        for (int k = 0; k < 3; ++k)
            p.p[k] = previous[k] + (now[k] - previous[k]) * f;
        p.age = 0;
    }
    // Ages every live point once per update, newest first, stopping at the first free slot. Points
    // laid in one update therefore share one age.
    for (int n = 0, k = lamp.trailHead; n < kTrailPoints; ++n, k = (k + kTrailPoints - 1) % kTrailPoints) {
        TrailPoint& p = lamp.trail[k];
        if (p.age < 0)
            break;
        if (++p.age >= kTrailAge)
            p.age = -1;
    }

    // The light is registered only while the lamp is lit and the scene's light fade is below 1.
    if (lamp.brightness > 0 && g_LightFade < 1.0f) {
        // Each channel is the lamp colour divided by 3, plus 64, scaled by brightness and then by
        // one minus the fade. Colour 255 at brightness 255 and fade 0 gives 149.
        for (int c = 0; c < 3; ++c)
            lamp.light.colour[c] = static_cast<uint8_t>(
                static_cast<int32_t>(static_cast<float>((lamp.colour[c] / 3 + 64) * lamp.brightness / 255) *
                                     (1.0f - g_LightFade)));
        Copy3(now, lamp.light.position);
        lamp.light.limit = kLampLightReach;
        lamp.light.kind = kLightPoint;
        RegisterDynamicLight(&lamp.light);
    }
}

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // Packs red into the top byte down to alpha in the lowest, the layout passed to SetPrimColor
    // throughout this file.
    return (r & 0xFF) << 24 | (g & 0xFF) << 16 | (b & 0xFF) << 8 | (a & 0xFF);
}

// The glow's colour at `alpha`: the lamp's, reddened and darkened as its
// intensity rises.
uint32_t GlowColour(const BikeLight& lamp, uint32_t alpha)
{
    const float i = lamp.intensity;
    // Example: colour 0, 32, 224 at intensity 0.5 gives 127, 16, 112.
    const uint32_t gr = std::max<uint32_t>(lamp.colour[0], static_cast<uint32_t>(i * 255.0f));
    const auto gg = static_cast<uint32_t>(static_cast<float>(lamp.colour[1]) * (1.0f - i));
    const auto gb = static_cast<uint32_t>(static_cast<float>(lamp.colour[2]) * (1.0f - i));
    return Rgba(gr, gg, gb, alpha);
}

// The glow, turned to face the camera; leaves the colour and blend the trail
// strip starts from.
void DrawLampGlow(GbiCommand*& dl, const ViewCamera* camera, const BikeLight& lamp, uint32_t parity,
                  int32_t bright, int32_t beam)
{
    const float i = lamp.intensity;
    float toLamp[3];
    Sub3(lamp.head.position, camera->eye, toLamp);
    Mtx size, basis, m;
    // The tail glow is a wide, flat 12 × 1.5 bar. A front glow grows with intensity, from 1.2 ×
    // 1.2 at 0 to 2.2 × 3.2 at 1.
    if (lamp.tail)
        MakeScale(&size, 12.0f, 1.5f, 1.0f);
    else
        MakeScale(&size, 1.2f + i, 1.2f + 2.0f * i, 1.0f);
    // The basis is built from the camera's viewing axis and the line to the lamp, so the quad
    // faces the camera.
    AlignBasis(&basis, camera->eye[0] - camera->target[0], camera->eye[1] - camera->target[1],
               camera->eye[2] - camera->target[2], toLamp[0], toLamp[1], toLamp[2]);
    MatMul(&size, &basis, &m);
    // DrawBikeLight checks that two pool slots are free before calling: this glow takes one and
    // the trail strip takes the other.
    Mtx* slot = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
    // The translation is the lamp's offset from the eye, the same eye-relative space the trail
    // vertices use.
    OffsetMatrixCopy(&m, slot, toLamp[0], toLamp[1], toLamp[2]);
    Put(&dl, dl::Call(Addr(EffectSetupList())));
    Put(&dl, dl::Call(Addr(g_LampGlowTexDL)));
    // The lamp set-up lists draw the glow and the trail strip after it in
    // their primitive colours.
    Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
    Put(&dl, dl::Matrix(Addr(slot), kMtxLoad));
    Put(&dl, dl::RenderPreset(kPresetModulate, 1));
    // The glow itself is solid red for the tail lamp and the intensity-tinted lamp colour for a
    // front lamp, both at full alpha.
    Put(&dl, dl::SetPrimColor(lamp.tail ? Rgba(255, 0, 0, 255) : GlowColour(lamp, 255)));
    Put(&dl, dl::Call(Addr(EffectGlowQuadList())));
    Put(&dl, dl::PipeSync());
    // This second colour and the premultiply preset stay in force after the glow. The tail uses a
    // quarter of its beam; a front lamp uses three quarters of its brightness, so 200 gives 150.
    Put(&dl, dl::SetPrimColor(lamp.tail ? Rgba(255, 255, 255, static_cast<uint32_t>(beam / 4))
                                        : GlowColour(lamp, static_cast<uint32_t>(3 * bright / 4))));
    Put(&dl, dl::RenderPreset(kPresetPremultiply, 1));
}

// Brightest seen from the side the lamp faces: the brightness that leaves,
// and the lamp's facing in `facing`.
int32_t LampFacingBrightness(const ViewCamera* camera, const BikeLight& lamp, int32_t bright, float facing[3])
{
    float look[3];
    Sub3(camera->eye, lamp.head.position, look);
    Unit(look);
    Sub3(lamp.bike->frontPoint, lamp.bike->backPointPrev, facing);
    Unit(facing);
    // Compares the direction from lamp to eye with the bike's forward axis. The tail lamp faces
    // backwards, so its sign is flipped.
    float face = Dot3(look, facing);
    if (lamp.tail)
        face = -face;
    // Seen from behind the lamp's face, brightness drops to 0, and a front lamp is further dimmed
    // by its intensity. Example: 200 at face 0.5 gives 100, and intensity 0.2 then gives 80.
    bright = static_cast<int32_t>(static_cast<float>(bright) * std::max(0.0f, face));
    if (!lamp.tail)
        bright = static_cast<int32_t>(static_cast<float>(bright) * (1.0f - lamp.intensity));
    return bright;
}

// The trail strip: in the bike's own view every point, elsewhere the newest
// and the oldest. True when a strip was drawn.
bool DrawLampTrail(GbiCommand*& dl, Vtx* vtx, const ViewCamera* camera, const BikeLight& lamp,
                   uint32_t parity, int32_t bright, const float facing[3], bool own)
{
    int vertices = 0;
    // quad[i] says whether vertex pair i joins the pair before it.
    bool quad[kTrailPoints] = {};
    // Starts below any age, so the first point never joins anything.
    int lastAge = -2;
    const TrailPoint* oldest = nullptr;
    for (int n = 0, k = lamp.trailHead; n < kTrailPoints && bright > 0;
         ++n, k = (k + kTrailPoints - 1) % kTrailPoints) {
        const TrailPoint& p = lamp.trail[k];
        if (p.age < 0)
            break;
        oldest = &p;
        // Outside the bike's own view only the newest point gets vertices. The walk still goes on,
        // so oldest ends on the last live point.
        if (!own && n > 0)
            continue;
        float across[3], d[3];
        Sub3(p.p, camera->eye, d);
        // Across is at right angles to both the line of sight and the bike's facing, so the
        // strip's width shows to the camera.
        CrossProduct(d, facing, across);
        Unit(across);
        const float age = static_cast<float>(p.age);
        // In the own view, width swells and then narrows with age: a front lamp is 0.5 × 6 + 0.75
        // = 3.75 at age 1, 6.75 at age 3 and 1.95 at age 7. A tail lamp uses 20 and 0.5 instead.
        // Other views use a fixed 6 or 10.
        const float w = own ? (p.age > 2 ? (8.0f - age) / 5.0f : age / 2.0f) * (lamp.tail ? 20.0f : 6.0f) +
                                  (lamp.tail ? 0.5f : 0.75f)
                            : (lamp.tail ? 10.0f : 6.0f);
        // Vertex grey fades the strip towards its old end. In the own view it is 255 under age 2,
        // 128 at age 2 and 0 after. Other views use 160 up to age 1, otherwise 0.
        const uint8_t grey = own ? (p.age < 2 ? 255 : p.age == 2 ? 128 : 0) : (p.age <= 1 ? 160 : 0);
        for (int side = 0; side < 2; ++side) {
            Vtx& v = vtx[vertices];
            v = Vtx{};
            const float sign = side == 0 ? 1.0f : -1.0f;
            v.x = static_cast<int16_t>(std::lround(d[0] + sign * w * across[0]));
            v.y = static_cast<int16_t>(std::lround(d[1] + sign * w * across[1]));
            v.z = static_cast<int16_t>(std::lround(d[2] + sign * w * across[2]));
            // s grows with age, reaching 8192 at age 7; t is 0 on one edge and 512 on the other.
            v.s = static_cast<int16_t>(p.age * 8192 / 7);
            v.t = static_cast<int16_t>(side * 512);
            v.rgba[0] = v.rgba[1] = v.rgba[2] = grey;
            v.rgba[3] = 255;
            ++vertices;
        }
        // A pair joins the previous one only when its age is exactly one more. Points from the
        // same update, or with a gap between their ages, stay unjoined.
        quad[vertices / 2 - 1] = lastAge >= 0 && p.age == lastAge + 1;
        lastAge = p.age;
    }
    // Applies only when the newest point alone was emitted and an older live point exists.
    if (!own && oldest != nullptr && oldest != &lamp.trail[lamp.trailHead] && vertices == 2) {
        // The oldest point closes the strip in other views.
        const TrailPoint& p = *oldest;
        float d[3], across[3];
        Sub3(p.p, camera->eye, d);
        CrossProduct(d, facing, across);
        Unit(across);
        const float w = lamp.tail ? 10.0f : 6.0f;
        for (int side = 0; side < 2; ++side) {
            Vtx& v = vtx[vertices++];
            v = Vtx{};
            const float sign = side == 0 ? 1.0f : -1.0f;
            v.x = static_cast<int16_t>(std::lround(d[0] + sign * w * across[0]));
            v.y = static_cast<int16_t>(std::lround(d[1] + sign * w * across[1]));
            v.z = static_cast<int16_t>(std::lround(d[2] + sign * w * across[2]));
            v.s = static_cast<int16_t>(p.age * 8192 / 7);
            v.t = static_cast<int16_t>(side * 512);
            v.rgba[0] = v.rgba[1] = v.rgba[2] = static_cast<uint8_t>(p.age <= 1 ? 160 : 0);
            v.rgba[3] = 255;
        }
        // The closing pair joins only if the oldest point is exactly one age older than the
        // newest.
        quad[1] = p.age == lamp.trail[lamp.trailHead].age + 1;
    }
    // With fewer than two pairs there is no quad to draw.
    if (bright <= 0 || vertices < 4)
        return false;
    {
        Put(&dl, dl::Call(Addr(EffectSetupList())));
        Put(&dl, dl::RenderMode(kTrailRenderMode));
        Put(&dl, dl::SetOtherModeH(kModeTlut, 0));
        Put(&dl, dl::Texture(0x8000, 0x8000));
        const LampTextureFormat& trail = kLampTextureFormats[kLampTrailTexture];
        Put(&dl,
            dl::SetTextureTinted(g_BikeLightTextures[kLampTrailTexture], trail.width, trail.height, kRgba16));
        Put(&dl, dl::SetPrimColor(lamp.tail ? Rgba(255, 255, 255, static_cast<uint32_t>(bright))
                                            : GlowColour(lamp, static_cast<uint32_t>(bright))));
        // The strip's vertices are eye-relative already.
        Mtx* still = &g_MatrixPool[g_MatrixCount++].parity[parity & 1];
        // A scale of one gives the identity matrix, since the vertices already hold eye-relative
        // positions.
        MakeScale(still, 1.0f, 1.0f, 1.0f);
        Put(&dl, dl::Matrix(Addr(still), kMtxLoad));
        Put(&dl, dl::Vertices(Addr(vtx), static_cast<uint32_t>(vertices)));
        // Pair q is vertices 2q and 2q+1, so q = 1 gives triangles 0,1,2 and 1,2,3.
        for (int q = 1; q < vertices / 2; ++q) {
            if (!quad[q])
                continue;
            const auto v = static_cast<uint32_t>(2 * q);
            Put(&dl, dl::Tri2(v - 2, v - 1, v, v - 1, v, v + 1));
        }
        Put(&dl, dl::PipeSync());
    }
    return true;
}

// The tail lamp's beam down towards the camera.
void DrawLampBeam(GbiCommand*& dl, Vtx* vtx, const ViewCamera* camera, const BikeLight& lamp, int32_t beam)
{
    // The beam's five vertices sit after the trail's sixteen in the same frame buffer.
    constexpr int kTrailVertices = 2 * kTrailPoints;
    {
        Vtx* bv = vtx + kTrailVertices;
        float v0[3], v1[3], side[3], along[3], up[3];
        Sub3(lamp.head.position, camera->eye, v0);
        Copy3(camera->up, up);
        Unit(up);
        for (int k = 0; k < 3; ++k)
            v1[k] = -24.0f * up[k];
        Sub3(v0, v1, along);
        Unit(along);
        float trackUp[3];
        // The low bit of the tracker's lane picks which of the two gravity vectors gives the
        // track's up.
        const int32_t lane = lamp.bike->tracker.lane & 1;
        for (int k = 0; k < 3; ++k)
            trackUp[k] = -lamp.bike->tracker.gravity[lane][k];
        Unit(trackUp);
        CrossProduct(along, trackUp, side);
        Unit(side);
        // This is half the base width: a full beam of 255 spreads 127.5 units to each side.
        const float half = static_cast<float>(beam) / 2.0f;
        const float pts[4][3] = {
            {v0[0], v0[1], v0[2]},
            {v1[0], v1[1], v1[2]},
            {v1[0] + side[0] * half, v1[1] + side[1] * half, v1[2] + side[2] * half},
            {v1[0] - side[0] * half, v1[1] - side[1] * half, v1[2] - side[2] * half},
        };
        // Vertices 0 to 3 are the lamp, the base centre and the two base corners; vertex 4 is
        // their average.
        for (int k = 0; k < 5; ++k) {
            Vtx& v = bv[k];
            v = Vtx{};
            float at[3] = {0, 0, 0};
            if (k < 4) {
                Copy3(pts[k], at);
            } else {
                for (const auto& pt : pts)
                    for (int c = 0; c < 3; ++c)
                        at[c] += pt[c] / 4.0f;
            }
            v.x = static_cast<int16_t>(std::lround(at[0]));
            v.y = static_cast<int16_t>(std::lround(at[1]));
            v.z = static_cast<int16_t>(std::lround(at[2]));
            v.s = static_cast<int16_t>(k == 0 ? 0 : k == 4 ? 4096 : 8192);
            v.t = static_cast<int16_t>(k < 2 ? 0 : k == 4 ? 256 : 512);
            v.rgba[0] = k == 4 ? 0 : 255;
            v.rgba[1] = k == 4 ? 255 : 0;
            v.rgba[2] = 0;
            // Alpha is 3/4 of the beam at the lamp and 0 at the base and corners, so the beam
            // fades away from the lamp.
            v.rgba[3] = k == 0 ? static_cast<uint8_t>(3 * beam / 4) : k == 4 ? 255 : 0;
        }
        const LampTextureFormat& texture = kLampTextureFormats[kLampBeamTexture];
        Put(&dl, dl::SetTextureTinted(g_BikeLightTextures[kLampBeamTexture], texture.width, texture.height,
                                      kGrey8, 0, kClamp, kClamp));
        Put(&dl, dl::RenderMode(kTrailRenderMode));
        Put(&dl, dl::SetPrimColor(Rgba(255, 255, 255, static_cast<uint32_t>(3 * beam / 4))));
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
        Put(&dl, dl::RenderPreset(kPresetModulate, 0));
        Put(&dl, dl::RenderPreset(kPresetPremultiply, 1));
        Put(&dl, dl::Vertices(Addr(bv), 5));
        // Two triangles share the lamp and the base centre, one reaching to each corner.
        Put(&dl, dl::Tri2(0, 1, 2, 0, 1, 3));
        Put(&dl, dl::PipeSync());
    }
}

void DrawBikeLight(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto& lamp = *reinterpret_cast<BikeLight*>(object);
    const BikeRecord& b = *lamp.bike;
    // The bike's lamp dimming scales both values: dimming 64 with brightness 200 gives 191 × 200 /
    // 255 = 149.
    int32_t bright = (255 - b.lampDimming) * lamp.brightness / 255;
    const int32_t beam = (255 - b.lampDimming) * lamp.beam / 255;
    object->deferredList = Addr(g_LampEmptyDL);
    // Nothing is drawn while the lamp is dark, before its first trail point is laid, or when any
    // lamp texture is missing.
    if (bright < 1 || lamp.trail[lamp.trailHead].age < 0 || !LampTexturesLoaded())
        return;
    const bool own = camera == b.camera;
    constexpr int kTrailVertices = 2 * kTrailPoints;
    constexpr int kCommands = 40 + kTrailPoints;
    // Takes room from the frame pool on every draw that gets this far: sixteen trail vertices plus
    // five for the beam, and 48 commands.
    auto* vtx = static_cast<Vtx*>(FramePoolTake((kTrailVertices + 5) * sizeof(Vtx)));
    auto* list = static_cast<GbiCommand*>(FramePoolTake(kCommands * sizeof(GbiCommand)));
    // Two matrix slots are needed: one for the glow and one for the trail strip.
    if (vtx == nullptr || list == nullptr || g_MatrixPool == nullptr || g_MatrixCount + 2 > kMatrixPoolSlots)
        return;
    object->deferredList = Addr(list);
    GbiCommand* dl = list;

    DrawLampGlow(dl, camera, lamp, parity, bright, beam);
    float facing[3];
    // The glow uses the unscaled brightness. The trail, and the facing it needs, come after
    // scaling by the view angle.
    bright = LampFacingBrightness(camera, lamp, bright, facing);
    const bool strip = DrawLampTrail(dl, vtx, camera, lamp, parity, bright, facing, own);
    // The beam is drawn only for the tail lamp, and only when its trail strip was drawn.
    if (lamp.tail && strip && beam > 0)
        DrawLampBeam(dl, vtx, camera, lamp, beam);
    // Switches off the presets that the glow, trail and beam switched on.
    Put(&dl, dl::RenderPreset(kPresetPremultiply, 0));
    Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
    Put(&dl, dl::RenderPreset(kPresetModulate, 0));
    Put(&dl, dl::End());
}

}  // namespace

void BikeLampColour(int32_t bikeType, uint8_t rgb[3])
{
    // Rider types not listed keep 0, 64, 192.
    uint8_t r = 0, g = 64, b = 192;
    switch (bikeType) {
    case 0:
    case 3:
    case 4:
    case 9:
        r = 0;
        g = 32;
        b = 224;
        break;
    case 1:
    case 2:
    case 7:
        r = 160;
        g = 0;
        b = 160;
        break;
    case 5:
    case 6:
    case 8:
        r = 0;
        g = 128;
        b = 160;
        break;
    case 10:
    case 11:
    case 12:
        r = 255;
        g = 0;
        b = 0;
        break;
    default:
        break;
    }
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

// Console addresses of the lamp textures, 0 where one is missing.
uint32_t g_BikeLightTextures[kLampTextures] = {};

uint32_t FindBankTexture(const LampTextureFormat& f, const char* who, bool report)
{
    // Looks the entry up in the common bank. An entry shorter than the format's byte count is
    // treated as missing.
    const ResourceId id = MakeResourceId(kCommonBankSlot, f.entry);
    const void* data = GetResourceSource(id);
    const uint32_t bytes = LampTextureBytes(f);
    if (data == nullptr || GetResourceSize(id) < bytes) {
        if (report)
            DebugPrintf("%s: common entry 0x%x missing or shorter than %u bytes; not drawn\n", who, f.entry,
                        bytes);
        return 0;
    }
    // The converter reads 16-bit texels a word at a time.
    const uint32_t address = console::ToConsole(data);
    if (f.bits == 16 && (address & 1) != 0) {
        if (report)
            DebugPrintf("%s: common entry 0x%x lies at an odd address; not drawn\n", who, f.entry);
        return 0;
    }
    return address;
}

bool LoadBikeLightTextures()
{
    bool loaded = true;
    for (int i = 0; i < kLampTextures; ++i) {
        // A failure is reported only when the previous load succeeded, so a run of failing loads
        // prints once; a success re-arms the report.
        g_BikeLightTextures[i] = FindBankTexture(kLampTextureFormats[i], "bike lamps", !g_LampLoadFailed);
        loaded = loaded && g_BikeLightTextures[i] != 0;
    }
    g_LampLoadFailed = !loaded;
    // The glow texture list is rewritten on every load, with whatever address was found.
    WriteGlowTexList(g_LampGlowTexDL, g_BikeLightTextures[kLampGlowTexture]);
    return loaded;
}

void CreateBikeLight(BikeRecord* bike, float x, float y, float z, uint32_t tail, uint8_t red, uint8_t green,
                     uint8_t blue)
{
    // mended: a bank without the lamp textures gives no lamps (and a debug
    // line), rather than lamps whose draws select texels at a stray address.
    if (!LoadBikeLightTextures())
        return;
    // The whole BikeLight is allocated as one world object; a failed allocation gives no lamp.
    auto* lamp = reinterpret_cast<BikeLight*>(AllocWorldObject(sizeof(BikeLight)));
    if (lamp == nullptr)
        return;
    lamp->head.update = UpdateBikeLight;
    lamp->head.draw = DrawBikeLight;
    lamp->head.flags |= kObjectDeferredList;
    // The lamp starts at the back point, so the first update's trail is spread from there to the
    // lamp's point.
    Copy3(bike->backPoint, lamp->head.position);
    lamp->bike = bike;
    Set3(lamp->offset, x, y, z);
    lamp->colour[0] = red;
    lamp->colour[1] = green;
    lamp->colour[2] = blue;
    lamp->tail = tail ? 1 : 0;
    const int32_t type = RiderType(bike);
    // Pivoted placement is used only for player bikes or in game mode 14, never in placed-start
    // mode, and only for rider types 2, 4, 10 and 12.
    lamp->modelFrame = (bike - g_Bikes < g_NumPlayers || g_GameMode == 14) && !g_PlacedStartMode &&
                       (type == 2 || type == 4 || type == 10 || type == 12);
    lamp->trailHead = 0;
    lamp->brightness = lamp->beam = 0;
    // Tail lamps start at intensity 1; front lamps start at 0 and follow their drive.
    lamp->intensity = tail ? 1.0f : 0.0f;
    lamp->word = -1;
    lamp->light = DynamicLight{};
    for (TrailPoint& p : lamp->trail)
        p.age = -1;
}

void CreateBikeLights(BikeRecord* bike)
{
    // A bike with no model gets no lamps.
    if (bike->model == nullptr)
        return;
    uint8_t rgb[3];
    BikeLampColour(RiderType(bike), rgb);
    float points[2][3];
    BikeLampPoints(bike, points);
    const float(&l1)[3] = points[0];
    const float(&l2)[3] = points[1];
    // Both front lamps take the bike's colour and sit at the two lamp points with the third
    // coordinate negated. The red tail lamp sits at their midpoint, negated the same way. Each
    // CreateBikeLight call reloads the textures.
    CreateBikeLight(bike, l1[0], l1[1], -l1[2], 0, rgb[0], rgb[1], rgb[2]);
    CreateBikeLight(bike, l2[0], l2[1], -l2[2], 0, rgb[0], rgb[1], rgb[2]);
    CreateBikeLight(bike, (l1[0] + l2[0]) / 2.0f, (l1[1] + l2[1]) / 2.0f, -(l1[2] + l2[2]) / 2.0f, 1, 255, 0,
                    0);
}
