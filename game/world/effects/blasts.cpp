#include "world/effects/blasts.h"

#include <cmath>

#include "common/interpolation.h"
#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/bike_restart.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/object_pool.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/positional_sounds.h"
#include "weapons/bike_hits.h"
#include "world/objects/bike_lights.h"

namespace {

enum BlastSize { kSmall, kMedium, kLarge };

struct BlastSizeRecord {
    uint16_t kind;
    float radius;
    float slow;
    float impulseMax;
    int32_t sample;
    float pitch;
    int32_t volume;
    float lightSize;
    float peakScale;
    SpecialObjectUpdate update;
    SpecialObjectDraw draw;
};

const BlastSizeRecord kSizes[3] = {
    {kSmallBlastKind, 512.0f, 0.4f, 10.0f, 64, 1.0f, 80000, 1000.0f, 2.5f, UpdateSmallBlast, DrawSmallBlast},
    {kMediumBlastKind, 768.0f, 0.6f, 20.0f, 63, 1.0f, 80000, 1250.0f, 4.0f, UpdateMediumBlast,
     DrawMediumBlast},
    {kLargeBlastKind, 1024.0f, 0.8f, 30.0f, 63, 0.8f, 85000, 1500.0f, 8.0f, UpdateLargeBlast, DrawLargeBlast},
};

constexpr int kFlashOrange = 5;
constexpr uint32_t kRgba16Format = 2;      // texel format of 5-5-5-1 colour
constexpr uint32_t kWrap = 0, kClamp = 1;  // texture address modes
// Fog blender, translucent depth mode, compared but not written.
constexpr uint32_t kSheetRenderMode = kRenderModeFogBlender | 0x001049D8;
constexpr int kSphereColumns = 12;
constexpr int kSphereBands = 6;
constexpr int kSphereRingVertices = kSphereColumns + 1;  // the seam is doubled for its texture coordinate

// The sphere: one vertex load per band (its two rings) and the band's
// triangles, so every load stays within the vertex buffer.
CONSOLE_STATIC Vtx g_BlastSphereVtx[(kSphereBands + 1) * kSphereRingVertices];
CONSOLE_STATIC GbiCommand g_BlastSphereDL[kSphereBands * (1 + kSphereColumns) + 1];
CONSOLE_STATIC uint16_t g_BlastTextures[5][32 * 32];
CONSOLE_STATIC GbiCommand g_SmallBlastTexDL[7];
CONSOLE_STATIC GbiCommand g_MediumBlastTexDL[5];
CONSOLE_STATIC GbiCommand g_LargeBlastTexDL[7];
CONSOLE_STATIC GbiCommand g_BlastGlowTexDL[kGlowTexListLength];
CONSOLE_STATIC GbiCommand g_BlastFlatTexDL[kGlowTexListLength];
CONSOLE_STATIC Vtx g_BlastGlowVtx[5];
CONSOLE_STATIC GbiCommand g_BlastGlowQuadDL[5];
CONSOLE_STATIC Vtx g_BlastFlatVtx[4];
CONSOLE_STATIC GbiCommand g_BlastFlatQuadDL[4];
// What every translucent effect draws after: unlit and unculled, shaded and
// fogged, depth-tested and -written in the fog blender's textured-edge mode,
// colour-indexed textures in 16-bit colour, at half the texture scale. The
// colour modes are each draw's own.
CONSOLE_STATIC GbiCommand g_EffectSetupDL[] = {
    dl::PipeSync(),
    dl::ClearGeometryMode(kGeomKeptBits | kGeomLod),
    dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomFog),
    dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered),
    dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp),
    dl::SetOtherModeH(kModeCycleType, kCycleTwo),
    dl::RenderMode(kRenderModeFogBlender | 0x00103078),
    dl::SetOtherModeH(kModeColourDither, kColourDitherNoise),
    dl::SetOtherModeL(kModeAlphaCompare, 0),
    dl::SetOtherModeH(kModeColourDither, 0x40),
    dl::SetOtherModeH(kModeTlut, kTlutRgba16),
    dl::SetOtherModeH(kModeTextureLod, 0),
    dl::Texture(0x4000, 0x4000),
    dl::End(),
};
bool g_BlastListsBuilt = false;

uint32_t Addr(const void* p)
{
    return console::ToConsole(p);
}

void PutVtx(Vtx* v, float x, float y, float z, int s, int t, int8_t nx, int8_t ny, int8_t nz, uint8_t a)
{
    v->x = static_cast<int16_t>(x);
    v->y = static_cast<int16_t>(y);
    v->z = static_cast<int16_t>(z);
    v->flag = 0;
    v->s = static_cast<int16_t>(s);
    v->t = static_cast<int16_t>(t);
    v->normal[0] = nx;
    v->normal[1] = ny;
    v->normal[2] = nz;
    // mended: the sphere's "vertex colour bytes carry the outward normal",
    // but the effects draw unlit, where those bytes are the colour (and the
    // glow sheets' are 0, black); the effects scale the vertex colour by
    // their white primitive colour, so the sphere drew in the colours of its
    // directions and the sheets drew nothing. The colour is white.
    v->rgba[0] = v->rgba[1] = v->rgba[2] = 255;
    v->rgba[3] = a;
}

// The art: a soft orange-white ramp, brightest in the middle.
void MakeTexture(uint16_t* texels, int tone)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16;
            int level = 31 - (dx * dx + dy * dy) / 10 + ((x * 7 + y * 3 + tone) & 3);
            level = level < 0 ? 0 : (level > 31 ? 31 : level);
            const int r = level, g = level * (2 + tone % 2) / 4 + 4, b = level / (3 + tone);
            const uint16_t rgba = static_cast<uint16_t>(r << 11 | (g > 31 ? 31 : g) << 6 | b << 1 | 1);
            // Stored in the order the texture converter reads 16-bit texels
            // (first byte low), and selected below as 5-5-5-1 colour.
            texels[y * 32 + x] = rgba;
        }
}

// A sheet's texture list: the blasts' own sheets clamp their texture's t,
// the other glow sprites wrap it both ways (the sparks move its origin).
void WriteSheetTexList(GbiCommand list[kGlowTexListLength], uint32_t texels, uint32_t tMode)
{
    // mended: the glow lists ("G_RDPPIPESYNC; G_TEXTURE; G_SETTEXTURE_TINTED;
    // G_ENDDL") set no render mode, so drawn after an opaque model (a weapon
    // body's glows) their black texels showed as squares; they set their own
    // additive mode.
    list[0] = dl::PipeSync();
    list[1] = dl::RenderMode(kSheetRenderMode);
    list[2] = dl::Texture(0x4000, 0x4000);
    list[3] = dl::SetTextureTinted(texels, 32, 32, kRgba16Format, 0, kWrap, tMode);
    list[4] = dl::End();
}

void BuildBlastLists()
{
    if (g_BlastListsBuilt)
        return;
    g_BlastListsBuilt = true;
    for (int ring = 0; ring <= kSphereBands; ++ring) {
        const double polar = M_PI * ring / kSphereBands;
        for (int column = 0; column < kSphereRingVertices; ++column) {
            const double around = 2.0 * M_PI * column / kSphereColumns;
            const double nx = std::sin(polar) * std::cos(around), ny = std::cos(polar),
                         nz = std::sin(polar) * std::sin(around);
            PutVtx(&g_BlastSphereVtx[ring * kSphereRingVertices + column], static_cast<float>(50.0 * nx),
                   static_cast<float>(50.0 * ny), static_cast<float>(50.0 * nz),
                   column == kSphereColumns ? 4096 : column * 341, ring * 341, static_cast<int8_t>(nx * 127),
                   static_cast<int8_t>(ny * 127), static_cast<int8_t>(nz * 127), 255);
        }
    }
    GbiCommand* dl = g_BlastSphereDL;
    for (int band = 0; band < kSphereBands; ++band) {
        *dl++ = dl::Vertices(Addr(&g_BlastSphereVtx[band * kSphereRingVertices]), 2 * kSphereRingVertices);
        for (uint32_t c = 0; c < kSphereColumns; ++c) {
            const uint32_t top = c, bottom = c + kSphereRingVertices;
            *dl++ = dl::Tri2(top, bottom, top + 1, top + 1, bottom, bottom + 1);
        }
    }
    *dl++ = dl::End();

    for (int i = 0; i < 5; ++i)
        MakeTexture(g_BlastTextures[i], i);
    const GbiCommand sync = dl::PipeSync();
    const GbiCommand modeL = dl::RenderMode(kSheetRenderMode);
    const GbiCommand texture = dl::Texture(0x8000, 0x8000);
    g_SmallBlastTexDL[0] = sync;
    g_SmallBlastTexDL[1] = modeL;
    g_SmallBlastTexDL[2] = dl::SetOtherModeH(kModeColourDither, kColourDitherNoise);
    g_SmallBlastTexDL[3] = dl::SetOtherModeH(kModeTlut, kTlutNone);
    g_SmallBlastTexDL[4] = texture;
    g_SmallBlastTexDL[5] = dl::SetTexture(Addr(g_BlastTextures[0]), 32, 32, kRgba16Format);
    g_SmallBlastTexDL[6] = dl::End();
    for (int i = 0; i < 7; ++i)
        g_LargeBlastTexDL[i] = g_SmallBlastTexDL[i];
    g_LargeBlastTexDL[5] =
        dl::SetTextureTinted(Addr(g_BlastTextures[2]), 32, 32, kRgba16Format, 0, kWrap, kClamp);
    g_MediumBlastTexDL[0] = sync;
    g_MediumBlastTexDL[1] = modeL;
    g_MediumBlastTexDL[2] = texture;
    g_MediumBlastTexDL[3] = dl::SetTexture(Addr(g_BlastTextures[1]), 32, 32, kRgba16Format);
    g_MediumBlastTexDL[4] = dl::End();
    WriteSheetTexList(g_BlastGlowTexDL, Addr(g_BlastTextures[3]), kClamp);
    WriteSheetTexList(g_BlastFlatTexDL, Addr(g_BlastTextures[4]), kClamp);
    const float corners[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    for (int i = 0; i < 4; ++i) {
        const int s = corners[i][0] < 0 ? 128 : 3968, t = corners[i][1] < 0 ? 128 : 3968;
        PutVtx(&g_BlastGlowVtx[i], corners[i][0], corners[i][1], 0, s, t, 0, 0, 0, 0);
        PutVtx(&g_BlastFlatVtx[i], corners[i][0], 0, corners[i][1], s, t, 0, 0, 0, 255);
    }
    PutVtx(&g_BlastGlowVtx[4], 0, 0, 0, 2048, 2048, 0, 0, 0, 255);
    g_BlastGlowQuadDL[0] = dl::Vertices(Addr(g_BlastGlowVtx), 5);
    g_BlastGlowQuadDL[1] = sync;
    g_BlastGlowQuadDL[2] = dl::Tri2(4, 0, 1, 4, 1, 2);
    g_BlastGlowQuadDL[3] = dl::Tri2(4, 2, 3, 4, 3, 0);
    g_BlastGlowQuadDL[4] = dl::End();
    g_BlastFlatQuadDL[0] = dl::Vertices(Addr(g_BlastFlatVtx), 4);
    g_BlastFlatQuadDL[1] = sync;
    g_BlastFlatQuadDL[2] = dl::Tri2(0, 1, 2, 0, 2, 3);
    g_BlastFlatQuadDL[3] = dl::End();
}

float Distance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint32_t CreateBlast(BlastSize size, BikeRecord* owner, const float position[3], const float facing[3],
                     const float up[3])
{
    const BlastSizeRecord& k = kSizes[size];
    SpecialObject* object = AllocSpecialObject(k.kind);
    if (!object)
        return 0;
    BuildBlastLists();
    object->update = k.update;
    object->draw = k.draw;
    object->flags |= kObjectDeferredList;
    Copy3(position, object->position);
    auto* blast = SpecialObjectPayload<BlastPayload>(object);
    *blast = BlastPayload{};
    Copy3(facing, blast->facing);
    Copy3(up, blast->up);
    blast->scale = 0.1f;
    blast->peakScale = k.peakScale;
    blast->glowScale = 0.1f;
    blast->flatScale = 0.1f;
    blast->alpha = 128;
    blast->glowAlpha = size == kSmall ? 0 : 255;
    blast->flatAlpha = size == kLarge ? 255 : 0;
    DynamicLight& light = blast->light;
    light.colour[0] = 255;
    light.colour[1] = 128;
    light.colour[2] = 0;
    Copy3(position, light.position);
    light.limit = 100.0f;
    Copy3(facing, light.direction);
    light.spread = 0.5f;
    light.kind = kLightPoint;

    for (int i = 0; i < g_NumBikes; ++i) {
        BikeRecord* bike = &g_Bikes[i];
        if (bike == owner || bike->snapshotState == 1)
            continue;
        const float d = Distance(position, bike->position);
        if (d < k.radius) {
            SetBikeViewFlash(bike, 1.0f, 1.0f, kFlashOrange);
            CollisionHit hit{};
            CollideRay(position, bike->position, 1, &hit);
            if (hit.topType <= 0) {
                const float f = (k.radius - d) / k.radius;
                DebugPrintf("weapon: rider %d hit by a blast of rider %d at tick %d\n", i,
                            owner != nullptr ? static_cast<int>(owner - g_Bikes) : -1,
                            static_cast<int>(g_FrameCounter));
                SlowBike(bike, 1.0f - k.slow * f, 1);
                float push[3];
                Sub3(position, bike->position, push);
                ApplyBikeHitImpulse(bike, push, 5.0f + (k.impulseMax - 5.0f) * f);
            }
        } else if (d < 2.0f * k.radius) {
            SetBikeViewFlash(bike, 1.0f - (d - k.radius) / k.radius, 1.0f, kFlashOrange);
        }
    }
    return PlaySound3DEx(position[0], position[1], position[2], 0, 0, 0, k.sample, nullptr, k.pitch,
                         k.volume);
}

void UpdateBlast(BlastSize size, SpecialObject* object)
{
    auto* blast = SpecialObjectPayload<BlastPayload>(object);
    if (size == kMedium && blast->glowAlpha != 0) {
        blast->glowScale += 1.0f;
        blast->glowAlpha = blast->glowAlpha > 32 ? blast->glowAlpha - 32 : 0;
    }
    if (size == kLarge) {
        if (blast->glowAlpha != 0) {
            blast->glowScale += 1.7f;
            blast->glowAlpha = blast->glowAlpha > 32 ? blast->glowAlpha - 32 : 0;
        }
        if (blast->flatAlpha != 0) {
            blast->flatScale += 1.0f;
            blast->flatAlpha = blast->flatAlpha > 16 ? blast->flatAlpha - 16 : 0;
        }
    }
    blast->phase += static_cast<float>(g_FrameTicks) * (4096.0f / 15.0f);
    // mended: at many ticks a frame the phase can step over the narrow band
    // where the alpha falls below 1 and the blast would live on for a full
    // turn, inside out; it ends at the quarter turn, where that band lies.
    if (blast->phase >= 16384.0f)
        blast->phase = 16384.0f;
    const float s = SinS(static_cast<uint16_t>(static_cast<int32_t>(blast->phase))) / 32768.0f;
    blast->scale = blast->peakScale * s;
    if (blast->phase > 8192.0f) {
        blast->alpha = static_cast<int32_t>(255.0f - 255.0f * s);
        if (blast->alpha < 1 || blast->phase >= 16384.0f) {
            blast->alpha = 0;
            object->update = KillSpecialObject;
        }
    }
    blast->jitter = Random(1024);
    blast->scroll -= 4 * g_FrameTicks;
    ComputeSpecialObjectViewMask(object);
    if (object->viewMask == 0)
        return;
    Mtx scale, basis;
    MakeScale(&scale, blast->scale, blast->scale, blast->scale);
    AlignBasis(&basis, blast->facing[0], blast->facing[1], blast->facing[2], -blast->up[0], -blast->up[1],
               -blast->up[2]);
    MatMul(&scale, &basis, &blast->matrix);
    blast->light.limit = (s * kSizes[size].lightSize) * (s * kSizes[size].lightSize);
    RegisterDynamicLight(&blast->light);
}

// The next matrix slot of this frame, holding m moved by offset.
Mtx* NextMatrix(const Mtx* m, const float offset[3], uint32_t parity)
{
    Mtx* slot = &g_MatrixPool[g_MatrixCount].parity[parity & 1];
    OffsetMatrixCopy(m, slot, offset[0], offset[1], offset[2]);
    ++g_MatrixCount;
    return slot;
}

void Put(GbiCommand** dl, GbiCommand command)
{
    *(*dl)++ = command;
}

void DrawSheet(GbiCommand** dl, const ViewCamera& camera, const float offset[3], float scale, int32_t alpha,
               const GbiCommand* texList, const GbiCommand* quadList, uint32_t parity)
{
    Mtx basis, scaled;
    AlignBasis(&basis, camera.eye[0] - camera.target[0], camera.eye[1] - camera.target[1],
               camera.eye[2] - camera.target[2], camera.up[0], camera.up[1], camera.up[2]);
    MakeScale(&scaled, scale, scale, scale);
    MatMul(&scaled, &basis, &scaled);
    Put(dl, dl::Matrix(Addr(NextMatrix(&scaled, offset, parity)), kMtxLoad));
    Put(dl, dl::Call(Addr(texList)));
    Put(dl, dl::SetPrimColor(0xFFFFFF00u | (static_cast<uint32_t>(alpha) & 0xFF)));
    Put(dl, dl::Call(Addr(quadList)));
}

void DrawBlast(BlastSize size, ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    auto* blast = SpecialObjectPayload<BlastPayload>(object);
    auto* dl = reinterpret_cast<GbiCommand*>(g_FramePoolPtr);
    object->deferredList = Addr(dl);
    float offset[3];
    Sub3(object->position, camera->eye, offset);
    Put(&dl, dl::Matrix(Addr(NextMatrix(&blast->matrix, offset, parity)), kMtxLoad));
    if (size == kSmall) {
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
        Put(&dl, dl::RenderPreset(kPresetPremultiply, 1));
    }
    Put(&dl, dl::Call(Addr(g_EffectSetupDL)));
    Put(&dl, dl::Call(Addr(size == kSmall    ? g_SmallBlastTexDL
                           : size == kMedium ? g_MediumBlastTexDL
                                             : g_LargeBlastTexDL)));
    Put(&dl, dl::SetTileSize(0, 0, static_cast<uint32_t>(blast->scroll) & 0xFFF, 0, 0));
    Put(&dl, dl::SetTileSize(1, static_cast<uint32_t>(blast->jitter) & 0xFFF, 0, 0, 0));
    Put(&dl, dl::SetPrimColor(0xFFFFFF00u | (static_cast<uint32_t>(blast->alpha) & 0xFF)));
    if (size == kLarge) {
        // mended: the large blast sets "no presets", so it took whatever
        // colour modes the draw before it left: with none on, its sphere and
        // sheets ignored their primitive colour's fading alpha and added
        // themselves whole until they vanished at once. It draws in its
        // primitive colour scaled by the vertex colour, as the medium glow does.
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
        Put(&dl, dl::RenderPreset(kPresetModulate, 1));
    }
    if (size == kMedium) {
        Put(&dl, dl::RenderPreset(kPresetPremultiply, 1));
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 1));
        // mended: "preset 6 with argument 0" leaves the modulate mode on,
        // which the glow needs to fade to nothing at its corners (their
        // vertex alpha 0); an argument of 0 switches it off here, and the
        // glow showed as a hard-edged square.
        Put(&dl, dl::RenderPreset(kPresetModulate, 1));
    }
    Put(&dl, dl::Call(Addr(g_BlastSphereDL)));
    if (size != kSmall && blast->glowAlpha != 0)
        DrawSheet(&dl, *camera, offset, blast->glowScale, blast->glowAlpha, g_BlastGlowTexDL,
                  g_BlastGlowQuadDL, parity);
    if (size == kLarge && blast->flatAlpha != 0)
        DrawSheet(&dl, *camera, offset, blast->flatScale, blast->flatAlpha, g_BlastFlatTexDL,
                  g_BlastFlatQuadDL, parity);
    if (size == kSmall) {
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
        Put(&dl, dl::RenderPreset(kPresetPremultiply, 0));
    } else if (size == kMedium) {
        Put(&dl, dl::RenderPreset(kPresetPremultiply, 0));
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
    } else {
        Put(&dl, dl::RenderPreset(kPresetPrimColour, 0));
    }
    // mended: the modulate mode of the medium glow and the large blast goes
    // off too: left on, it tinted what came after the blast, the HUD's red
    // lap figures pink. The small blast never switches it on.
    if (size != kSmall)
        Put(&dl, dl::RenderPreset(kPresetModulate, 0));
    Put(&dl, dl::End());
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(dl);
}

}  // namespace

uint32_t CreateSmallBlast(BikeRecord* owner, const float position[3], const float facing[3],
                          const float up[3])
{
    return CreateBlast(kSmall, owner, position, facing, up);
}

uint32_t CreateMediumBlast(BikeRecord* owner, const float position[3], const float facing[3],
                           const float up[3])
{
    return CreateBlast(kMedium, owner, position, facing, up);
}

void CreateLargeBlast(BikeRecord* bike, const float placement[6], const float motion[3], const float up[3])
{
    CreateBlast(kLarge, bike, placement, motion, up);
}

void UpdateSmallBlast(SpecialObject* object, SpecialObject*)
{
    UpdateBlast(kSmall, object);
}
void UpdateMediumBlast(SpecialObject* object, SpecialObject*)
{
    UpdateBlast(kMedium, object);
}
void UpdateLargeBlast(SpecialObject* object, SpecialObject*)
{
    UpdateBlast(kLarge, object);
}
void DrawSmallBlast(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    DrawBlast(kSmall, camera, object, parity);
}
void DrawMediumBlast(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    DrawBlast(kMedium, camera, object, parity);
}
void DrawLargeBlast(ViewCamera* camera, SpecialObject* object, uint32_t parity)
{
    DrawBlast(kLarge, camera, object, parity);
}

void SlowBike(BikeRecord* bike, float factor, int32_t mode)
{
    if ((g_RaceCheatFlags & 0x400) && bike->computerDriven != 0 && g_PlacedStartMode == 0)
        ScaleBikeRestartVelocity(bike, factor, mode);
    if (mode != 0) {
        for (int i = 0; i < 3; ++i) {
            bike->frontVelocity[i] *= factor;
            bike->backVelocity[i] *= factor;
        }
        bike->hitStun = static_cast<int32_t>((1.0f - factor) * 10.0f);
        DebugPrintf("weapon: rider %d caught in a blast at tick %d\n", static_cast<int>(bike - g_Bikes),
                    static_cast<int>(g_FrameCounter));
        return;
    }
    float d[3];
    Copy3(bike->frontVelocity, d);
    Normalise3(&d[0], &d[1], &d[2]);
    for (int i = 0; i < 3; ++i)
        bike->frontVelocity[i] -= factor * d[i];
    Copy3(bike->backVelocity, d);
    Normalise3(&d[0], &d[1], &d[2]);
    for (int i = 0; i < 3; ++i)
        bike->backVelocity[i] -= factor * d[i];
}

void WriteGlowTexList(GbiCommand list[kGlowTexListLength], uint32_t texels)
{
    WriteSheetTexList(list, texels, kWrap);
}

void WriteSpriteQuad(Vtx vertices[4], GbiCommand list[kSpriteQuadListLength], int16_t half)
{
    const int16_t corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        Vtx& v = vertices[i];
        v = Vtx{};
        v.x = static_cast<int16_t>(corners[i][0] * half);
        v.y = static_cast<int16_t>(corners[i][1] * half);
        // The whole texture once across, as the glows take theirs.
        v.s = static_cast<int16_t>(corners[i][0] < 0 ? 128 : 3968);
        v.t = static_cast<int16_t>(corners[i][1] < 0 ? 128 : 3968);
        v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 255;
    }
    list[0] = dl::Vertices(console::ToConsole(vertices), 4);
    list[1] = dl::PipeSync();
    list[2] = dl::Tri2(0, 1, 2, 0, 2, 3);
    list[3] = dl::End();
}

const GbiCommand* EffectSetupList()
{
    BuildBlastLists();
    return g_EffectSetupDL;
}

const GbiCommand* EffectGlowTexList()
{
    BuildBlastLists();
    return g_BlastGlowTexDL;
}

const GbiCommand* EffectGlowQuadList()
{
    BuildBlastLists();
    return g_BlastGlowQuadDL;
}

// Shots burst upright: the blast faces along the world's z axis.
void CreateShotBlast(BikeRecord* owner, const float position[3], int32_t size)
{
    static constexpr float kFacing[3] = {0.0f, 0.0f, 1.0f};
    static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
    static constexpr float kStill[3] = {0.0f, 0.0f, 0.0f};
    switch (size) {
    case 1:
        CreateSmallBlast(owner, position, kFacing, kUp);
        break;
    case 2:
        CreateMediumBlast(owner, position, kFacing, kUp);
        break;
    case 3: {
        const float placement[6] = {position[0], position[1], position[2], -kUp[0], -kUp[1], -kUp[2]};
        CreateLargeBlast(owner, placement, kStill, kUp);
        break;
    }
    default:
        break;
    }
}
