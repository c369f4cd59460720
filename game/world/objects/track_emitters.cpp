/*
 * Creates fixed puff emitters from track records, animates each one's eight puffs tick by tick,
 * and draws them as spinning quads that face the eye, in a deferred display list.
 * CreateTrackEmitter turns record fields into scales, a per-tick rise step and two colours, and
 * staggers each puff's first wait. UpdateTrackEmitter runs StepParticle once per elapsed tick for
 * every puff. DrawTrackEmitter writes corner vertices and per-puff centre vertices into frame pool
 * memory and fans four triangles round each centre. A separate wind object moves g_WindVector
 * towards random targets, and rising or fading puffs drift along it.
 */
#include "world/objects/track_emitters.h"

#include <cmath>
#include <cstring>

#include "common/interpolation.h"
#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/frame/screen_overlays.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "world/effects/blasts.h"
#include "world/effects/rider_particle_burst.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"
#include "world/scenes/animated_scenes.h"

float g_WindVector[3];

namespace {

// Every creator path returns this length, whether the emitter is built or skipped, so the stream
// reader always steps past the 32-byte record.
constexpr uint32_t kRecordLength = 32;
constexpr float kEmitterRadius = 1536.0f;
constexpr float kRiseSpeed = 2.0f;
constexpr float kHeightUnit = 536.0f;
// Puff i first waits 319 - 33 * i ticks: 319 for puff 0 down to 88 for puff 7, so the puffs start
// one after another.
constexpr uint16_t kFirstWait = 319;
constexpr uint16_t kWaitStep = 33;
constexpr uint16_t kStartSize = 100;
constexpr int16_t kStartSpin = 200;
// Fade-in adds 128 per tick starting from a timer of 0 and reaches 4096 exactly after 32 ticks;
// the equality test in StepParticle relies on 128 dividing 4096.
constexpr int32_t kFadeInStep = 128;
// Fade-out adds 20 per tick starting from 0 and ends after 205 ticks (20 * 205 = 4100 >= 4096);
// the colour phase moves by the same step.
constexpr int32_t kFadeOutStep = 20;
constexpr uint16_t kFull = 4096;
constexpr uint16_t kRiseTicks = 32;
constexpr int kVertices = 4 * kEmitterParticles;
// The eighth puff is animated but not drawn: its last vertex slot holds the
// centre of the puff being drawn.
constexpr int kDrawnPuffs = kEmitterParticles - 1;
constexpr uint32_t kCentreSlot = 31;
// The four commands per drawn puff are the pipe sync, the centre-vertex load and the two Tri2
// appended for it; the 16 cover the fixed commands before and after the loop.
constexpr int kListCommands = 16 + 4 * kDrawnPuffs;
constexpr uint32_t kTextureSide = 32;
// Fog blender, translucent, depth compared but not written.
constexpr uint32_t kPuffRenderMode = 0xC8104B50;
constexpr float kWindStepAcross = 0.2f;
constexpr float kWindStepUp = 0.1f;

CONSOLE_STATIC GbiCommand g_EmitterTexDL[8];
bool g_EmitterListBuilt = false;

// Fills the static list on the first call only; after that every emitter in every view calls the
// same list.
const GbiCommand* EmitterTexList()
{
    if (!g_EmitterListBuilt) {
        g_EmitterListBuilt = true;
        g_EmitterTexDL[0] = dl::SetEnvColor(0xFFFFFFFF);
        g_EmitterTexDL[1] = dl::SetOtherModeH(kModeColourDither, kColourDitherNoise);
        g_EmitterTexDL[2] = dl::SetOtherModeH(kModeAlphaDither, kAlphaDitherNoise);
        g_EmitterTexDL[3] = dl::SetOtherModeH(kModeTlut, kTlutNone);
        g_EmitterTexDL[4] = dl::Texture(0x4000, 0x4000);
        g_EmitterTexDL[5] = dl::Fog(0x3200, 0xCF00);
        g_EmitterTexDL[6] =
            dl::SetTextureTinted(RiderBurstTexture(), kTextureSide, kTextureSide, kRiderBurstTextureFormat);
        g_EmitterTexDL[7] = dl::End();
    }
    return g_EmitterTexDL;
}

// Only the rising and fading-out states call this, and a wind factor of zero or less leaves the
// puff where it is.
void Drift(EmitterObject* e, EmitterParticle& p)
{
    if (e->windFactor > 0.0f)
        for (int k = 0; k < 3; ++k)
            p.position[k] += g_WindVector[k] * e->windFactor;
}

void Rise(const EmitterObject* e, EmitterParticle& p)
{
    for (int k = 0; k < 3; ++k)
        p.position[k] += e->riseStep[k];
}

// One tick of a puff's cycle: waiting, fading in, rising for 32 ticks, fading out, then waiting
// again with its position and size reset.
void StepParticle(EmitterObject* e, EmitterParticle& p)
{
    switch (p.state) {
    case kPuffWaiting:
        if (p.timer > 0)
            --p.timer;
        // This is not an else, so a timer of 1 counts down to 0 and the fade-in starts in that
        // same tick.
        if (p.timer == 0) {
            p.alpha = 0;
            p.phase = 0;
            p.state = kPuffFadingIn;
            p.spinSpeed = static_cast<int16_t>(Random(100) + 100);
            if (Random(2) != 0)
                p.spinSpeed = static_cast<int16_t>(-p.spinSpeed);
        }
        break;
    case kPuffFadingIn:
        Rise(e, p);
        // Alpha is taken from the timer before the increment, so the last lerped value comes from
        // 3968, and the change to rising sets 255.
        p.alpha = static_cast<uint8_t>(Lerp4096(0, 255, p.timer));
        p.timer = static_cast<uint16_t>(p.timer + kFadeInStep);
        if (p.timer == kFull) {
            p.state = kPuffRising;
            p.alpha = 255;
            p.timer = kRiseTicks;
        }
        break;
    case kPuffRising:
        Rise(e, p);
        ++p.size;
        if (--p.timer == 0)
            p.state = kPuffFadingOut;
        Drift(e, p);
        break;
    case kPuffFadingOut:
        Rise(e, p);
        ++p.size;
        Drift(e, p);
        // Alpha drops only in the last quarter: (4096 - timer) * 4 maps 3072..4096 onto 4096..0.
        // For example, a timer of 3080 gives a lerp input of 4064.
        if (p.timer > 3072)
            p.alpha = static_cast<uint8_t>(Lerp4096(0, 255, (kFull - p.timer) * 4));
        p.phase = static_cast<int16_t>(p.phase + kFadeOutStep);
        p.timer = static_cast<uint16_t>(p.timer + kFadeOutStep);
        if (p.timer >= kFull) {
            // The timer is set to 1 rather than 0 so that the waiting state counts it down and
            // restarts the fade-in on the next tick.
            p.timer = 1;
            p.state = kPuffWaiting;
            Set3(p.position, 0.0f, 0.0f, 0.0f);
            p.size = kStartSize;
        }
        break;
    default:
        break;
    }
    // Spin advances on every tick in every state, waiting included, and wraps at 16 bits.
    p.spin = static_cast<uint16_t>(p.spin - static_cast<uint16_t>(p.spinSpeed));
}

// Corner alpha is 0, so each quad is transparent at its corners and shaded towards the centre
// vertex, which carries the puff's alpha.
Vtx Corner(const EmitterParticle& p, const float offset[3], int16_t s, int16_t t)
{
    Vtx v{};
    v.x = static_cast<int16_t>(p.position[0] + offset[0]);
    v.y = static_cast<int16_t>(p.position[1] + offset[1]);
    v.z = static_cast<int16_t>(p.position[2] + offset[2]);
    v.s = s;
    v.t = t;
    std::memcpy(v.rgba, p.colour, 3);
    v.rgba[3] = 0;
    return v;
}

// The puff's middle: the mean of its corners (truncating), opaque by the
// puff's alpha.
Vtx Centre(const Vtx* q, const EmitterParticle& p, uint8_t colourAlpha)
{
    Vtx c{};
    int32_t sum[5] = {};
    for (int i = 0; i < 4; ++i) {
        sum[0] += q[i].x;
        sum[1] += q[i].y;
        sum[2] += q[i].z;
        sum[3] += q[i].s;
        sum[4] += q[i].t;
    }
    c.x = static_cast<int16_t>(sum[0] / 4);
    c.y = static_cast<int16_t>(sum[1] / 4);
    c.z = static_cast<int16_t>(sum[2] / 4);
    c.s = static_cast<int16_t>(sum[3] / 4);
    c.t = static_cast<int16_t>(sum[4] / 4);
    std::memcpy(c.rgba, p.colour, 3);
    // colourAlpha is colour1[3], which is set to 255 at creation. A puff alpha of 128 then gives
    // 128 * 255 / 255 = 128.
    c.rgba[3] = static_cast<uint8_t>(p.alpha * colourAlpha / 255);
    return c;
}

}  // namespace

// The gap is truncated to an integer first, so any gap under 1 returns the value unchanged. For
// example, from 1.1 towards 0 with step 0.2 the value goes to 0.9 and then stays there. The final
// return is reached only when 0 < |d| < step.
float StepTowards(float value, float target, float step)
{
    const auto d = static_cast<int32_t>(value - target);
    if (d == 0)
        return value;
    if (d > 0 && static_cast<float>(d) >= step)
        return value - step;
    if (d < 0 && static_cast<float>(-d) >= step)
        return value + step;
    return target;
}

uint32_t CreateTrackEmitter(TrackObjectRecord* record)
{
    // Emitters are skipped when two or more views are in use or the record is off the route, but
    // the record length is still returned.
    if (g_NumViews >= 2 || !TrackObjectOnRoute(record))
        return kRecordLength;
    auto* node = AllocClearedNode<EmitterObject>("track emitter");
    if (!node)
        return kRecordLength;
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(EmitterRecord, position), offsetof(EmitterRecord, rise));
    const auto fields = TrackObjectFields<EmitterRecord>(record);
    node->head.update = UpdateTrackEmitter;
    node->head.draw = DrawTrackEmitter;
    node->head.flags = kObjectDeferredList;
    node->head.radius = kEmitterRadius;
    float direction[3];
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        direction[k] = static_cast<float>(fields.rise[k]);
    }
    // Width comes from the upper 16 bits of the field, a width of 0 is taken as 1, and the same
    // value scales depth.
    const int32_t width = fields.width >> 16;
    node->widthScale = width == 0 ? 1.0f : static_cast<float>(width);
    node->depthScale = node->widthScale;
    // The rise vector's length sets the height scale, and only its direction sets the per-tick
    // step. For example, a rise of (0, 1072, 0) gives heightScale 2 and riseStep (0, 2, 0).
    node->heightScale = std::sqrt(Dot3(direction, direction)) / kHeightUnit;
    SafeNormalise3(&direction[0], &direction[1], &direction[2]);
    for (int k = 0; k < 3; ++k)
        node->riseStep[k] = direction[k] * kRiseSpeed;
    node->windFactor = static_cast<float>(fields.wind) / 255.0f;
    for (int k = 0; k < 3; ++k) {
        node->colour1[k] = fields.colour1[k];
        node->colour2[k] = fields.colour2[k];
    }
    node->colour1[3] = node->colour2[3] = 255;
    for (int i = 0; i < kEmitterParticles; ++i) {
        EmitterParticle& p = node->particles[i];
        p.timer = static_cast<uint16_t>(kFirstWait - kWaitStep * i);
        p.spinSpeed = kStartSpin;
        p.size = kStartSize;
    }
    return kRecordLength;
}

void UpdateTrackEmitter(WorldObject* object, WorldObject*)
{
    auto* e = reinterpret_cast<EmitterObject*>(object);
    // Each puff is stepped once per elapsed tick, so the animation keeps its pace however many
    // ticks a frame spans.
    for (int32_t tick = 0; tick < g_FrameTicks; ++tick)
        for (EmitterParticle& p : e->particles)
            StepParticle(e, p);
}

void DrawTrackEmitter(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* e = reinterpret_cast<EmitterObject*>(object);
    // mended: the puffs' centre vertices are taken from the frame pool with
    // the corners; a ring of 64 shared by every emitter and view was
    // rewritten before the frame was drawn once more than nine were seen.
    auto* vertices = static_cast<Vtx*>(FramePoolTake((kVertices + kDrawnPuffs) * sizeof(Vtx)));
    if (!BeginDeferredList(object, kListCommands))
        return;
    if (!vertices) {
        EndDeferredList();
        return;
    }
    Vtx* centres = vertices + kVertices;
    Mtx m;
    MakeScale(&m, e->widthScale, e->heightScale, e->depthScale);
    float forward[3], up[3];
    // In scene build mode the billboard basis is fixed and the model matrix itself is turned
    // towards the eye. Otherwise the basis follows the camera's view direction and up vector.
    if (g_SceneBuildMode) {
        Set3(forward, 0.0f, 0.0f, 1.0f);
        Set3(up, 0.0f, 1.0f, 0.0f);
        // The puffs turn about the scene's direction to face the eye.
        // mended: the basis is aligned to the way from the emitter to the
        // eye; aligned to "emitter position - view eye" the puffs turned
        // their backs to the eye and were culled, so no scene's emitter was
        // ever seen.
        const float* d = e->sceneDirection;
        float toEye[3];
        Sub3(camera->eye, object->position, toEye);
        Mtx turn, align, both, scale;
        MakeRotX(&turn, 90.0f);
        AlignBasis(&align, d[0], d[1], d[2], toEye[0], toEye[1], toEye[2]);
        MatMul(&turn, &align, &both);
        // The scale matrix built at the top is copied out so that it can be combined with the
        // rotation back into m.
        MatCopy(&m, &scale);
        MatMul(&both, &scale, &m);
    } else {
        Sub3(camera->target, camera->eye, forward);
        Copy3(camera->up, up);
    }
    // Translation is applied last so that scale and rotation act about the emitter's own point.
    OffsetMatrix(&m, &m, object->position[0], object->position[1], object->position[2]);
    if (!AppendObjectMatrix(m, camera, parity, kMtxLoad)) {
        EndDeferredList();
        return;
    }
    float right[3], above[3];
    // right and above span the plane that faces along forward. Normalising them means the corner
    // offsets are sized by p.size alone.
    CrossProduct(up, forward, right);
    CrossProduct(forward, right, above);
    SafeNormalise3(&right[0], &right[1], &right[2]);
    SafeNormalise3(&above[0], &above[1], &above[2]);

    // All eight puffs get corners and colours, including the undrawn last one, whose fourth slot
    // is later overwritten by each centre.
    for (int i = 0; i < kEmitterParticles; ++i) {
        EmitterParticle& p = e->particles[i];
        if (p.state == kPuffWaiting)
            continue;
        for (int k = 0; k < 3; ++k)
            p.colour[k] = static_cast<uint8_t>(Lerp4096(e->colour1[k], e->colour2[k], p.phase));
        const float z = p.size;
        float a[3], b[3], na[3], nb[3];
        // The sine table values are divided by 32768 below to bring them to unit scale. b is a
        // quarter turn (0x4000 of 65536) from a, so ±a and ±b are the corners of a square spun by
        // p.spin with half-diagonal p.size.
        const float s = SinS(p.spin), c = CosS(p.spin);
        const auto turned = static_cast<uint16_t>(p.spin + 0x4000);
        const float s2 = SinS(turned), c2 = CosS(turned);
        for (int k = 0; k < 3; ++k) {
            a[k] = z * (above[k] * c + right[k] * s) / 32768.0f;
            b[k] = z * (above[k] * c2 + right[k] * s2) / 32768.0f;
            na[k] = -a[k];
            nb[k] = -b[k];
        }
        Vtx* q = vertices + 4 * i;
        q[0] = Corner(p, a, 0, 4096);
        q[1] = Corner(p, b, 0, 0);
        q[2] = Corner(p, na, 4096, 0);
        q[3] = Corner(p, nb, 4096, 4096);
    }

    AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
    AppendGbi(dl::Call(console::ToConsole(EmitterTexList())));
    AppendGbi(dl::RenderMode(DepthComparedRenderMode(kPuffRenderMode)));
    for (uint32_t preset : {kPresetPrimColour, kPresetEnvColour, kPresetModulate})
        AppendGbi(dl::RenderPreset(preset, 0));
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 1));
    // All 32 corners are loaded once. Each drawn puff then reloads only slot 31 with its own
    // centre, which is why a pipe sync comes before each load.
    AppendGbi(dl::Vertices(console::ToConsole(vertices), kVertices));
    for (int i = 0; i < kDrawnPuffs; ++i) {
        const EmitterParticle& p = e->particles[i];
        if (p.state == kPuffWaiting)
            continue;
        const Vtx* q = vertices + 4 * i;
        centres[i] = Centre(q, p, e->colour1[3]);
        const auto q0 = static_cast<uint32_t>(4 * i);
        AppendGbi(dl::PipeSync());
        AppendGbi(dl::Vertices(console::ToConsole(&centres[i]), 1, kCentreSlot));
        // The two Tri2 commands fan four triangles round the centre: (0,C,3), (0,1,C), (C,1,2) and
        // (3,C,2), counted from the puff's first corner.
        AppendGbi(dl::Tri2(q0, kCentreSlot, q0 + 3, q0, q0 + 1, kCentreSlot));
        AppendGbi(dl::Tri2(kCentreSlot, q0 + 1, q0 + 2, q0 + 3, kCentreSlot, q0 + 2));
    }
    // Puts back the view's own fog in place of the fixed fog from the texture list, and turns
    // premultiply off for the lists that follow.
    const uint32_t fog = ViewFogWord(camera->nearValue);
    AppendGbi(dl::Fog(fog >> 16, fog & 0xFFFF));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::RenderPreset(kPresetPremultiply, 0));
    EndDeferredList();
}

void CreateWindObject()
{
    // The wind vector is reset even when the node cannot be allocated.
    Set3(g_WindVector, 0.0f, 0.0f, 0.0f);
    auto* wind = AllocClearedNode<WindObject>("wind");
    if (!wind)
        return;
    wind->head.update = UpdateWind;
    wind->head.flags = kObjectNotDrawn;
    Set3(wind->head.position, 0.0f, 1.0f, 2.0f);
    Set3(wind->target, 5.0f, 0.0f, 0.0f);
    // The countdown is in updates, which run once a frame, not once per tick.
    wind->countdown = 500;
}

void UpdateWind(WorldObject* object, WorldObject*)
{
    auto* wind = reinterpret_cast<WindObject*>(object);
    if (wind->countdown == 0) {
        // Integer division truncates towards zero, so each target is a whole number; for example,
        // a draw of 379 gives 179 / 40 = 4. target[1] is never given a new value, so vertical wind
        // only eases towards 0.
        wind->target[0] = static_cast<float>((Random(400) - 200) / 40);
        wind->target[2] = static_cast<float>((Random(400) - 200) / 40);
        wind->countdown = Random(400) + 100;
    } else {
        --wind->countdown;
    }
    g_WindVector[0] = StepTowards(g_WindVector[0], wind->target[0], kWindStepAcross);
    g_WindVector[1] = StepTowards(g_WindVector[1], wind->target[1], kWindStepUp);
    g_WindVector[2] = StepTowards(g_WindVector[2], wind->target[2], kWindStepAcross);
}
