// The heat field: hot spots wander along the source row under the field; each
// step the whole field rises a row and every warm byte cools by one, so a
// flame is as tall as its hottest spot is hot. The textures are shared by
// every quad of their palette and converted to texels once per displayed
// frame, however many views and quads show them.
#include "world/objects/flame_textures.h"

#include <cstdlib>
#include <cstring>

#include "common/random.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "console/os/os_services.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "render/texture_cache.h"
#include "world/effects/blasts.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_nodes_internal.h"
#include "world/scenes/animated_scenes.h"

// The manager every flame quad draws from. It is null until the first flame record, scene or
// GetProceduralTexture call makes one. ForgetProceduralTextures sets it back to null without
// freeing anything, since the arena owns the memory.
ProceduralTextureManager* g_ProceduralTextures = nullptr;

namespace {

// Every path of CreateTextureAnimObject returns this length, whether or not a flame is made, so
// the stream always moves on by one whole record.
constexpr uint32_t kRecordLength = 32;
constexpr int kListCommands = 24;
// Record palette bytes 5 to 10 pick palettes 0 to 5; PaletteOf maps any other byte, such as 3 or
// 11, to palette 0.
constexpr int kFirstPaletteByte = 5;
// A 5-5-5-1 texel with no colour and only its lowest bit, the alpha bit, set. Each texel holds
// this until its row pair is first cleared or written.
constexpr uint16_t kStartTexel = 0x0001;
constexpr uint32_t kRgba16Format = 2;  // texel format of 5-5-5-1 colour
constexpr uint32_t kDiscRenderMode = kRenderModeFogBlender | 0x001049D8;

// The colour at heat 2 of each palette; hotter heats run from it to white at
// 48 (the heats between are this file's own ramp).
constexpr uint16_t kPaletteBase[kFlamePalettes] = {0xE3C1, 0x05BF, 0x179F, 0xC3FF, 0x94A5, 0xD55D};

// Heats 0 and 1 give 0, a texel with its alpha bit clear; heats from kFlameMaxHeat up give opaque
// white. Between, each 5-bit channel moves linearly, with integer division, from its kPaletteBase
// value to 31. With kFlameMaxHeat at 48, a channel of 10 at heat 25 becomes 10 + 21 × 23 / 46 =
// 20.
constexpr uint16_t PaletteEntry(int palette, int heat)
{
    if (heat < 2)
        return 0;
    if (heat >= kFlameMaxHeat)
        return 0xFFFF;
    const uint32_t base = kPaletteBase[palette];
    // Starting at 1 sets the alpha bit of each entry this path makes; shifts 11, 6 and 1 are the
    // red, green and blue fields.
    uint32_t out = 1;
    for (int shift : {11, 6, 1}) {
        const uint32_t from = (base >> shift) & 31;
        const uint32_t c = from + (31 - from) * static_cast<uint32_t>(heat - 2) / (kFlameMaxHeat - 2);
        out |= c << shift;
    }
    return static_cast<uint16_t>(out);
}

// Wraps the array so a constexpr function can return the whole table by value.
struct PaletteTable {
    uint16_t entries[kFlamePalettes][kFlamePaletteEntries];
};

constexpr PaletteTable MakePalettes()
{
    PaletteTable t{};
    for (int p = 0; p < kFlamePalettes; ++p)
        for (int h = 0; h < kFlamePaletteEntries; ++h)
            t.entries[p][h] = PaletteEntry(p, h);
    return t;
}

constexpr PaletteTable kPalettes = MakePalettes();

// Maps a heat to the 4-bit index stored in texels4: heats 0 and 1 give 0, heats 2 to 16 give 1 to
// 15, and anything hotter gives 15. Heat 9 gives 8.
uint8_t HeatIndex(int heat)
{
    return static_cast<uint8_t>(heat < 2 ? 0 : heat <= 16 ? heat - 1 : 15);
}

// Corners, then the centre the four triangles share; 32 × 48 texels.
CONSOLE_STATIC Vtx g_FlameQuadVertices[5];
CONSOLE_STATIC GbiCommand g_FlameQuadDL[5];
bool g_FlameListsBuilt = false;

// Builds the shared quad once. It spans x from -100 to 100 and y from 0 at the foot to 200. Vertex
// 4 sits at the centre, and the two Tri2 commands of DrawTextureAnimObject fan four triangles
// around it. The list then sets the render mode, environment colour, no TLUT and the texture
// scale.
void BuildFlameLists()
{
    if (g_FlameListsBuilt)
        return;
    // The flag is set first and the lists never change afterward, so each later call returns at
    // once.
    g_FlameListsBuilt = true;
    const int16_t corners[5][4] = {{-100, 200, 0, 0},
                                   {100, 200, 4096, 0},
                                   {100, 0, 4096, 6144},
                                   {-100, 0, 0, 6144},
                                   {0, 100, 2048, 3072}};
    PutFlatVertices(g_FlameQuadVertices, corners, 5);
    g_FlameQuadDL[0] = dl::RenderMode(kDiscRenderMode);
    g_FlameQuadDL[1] = dl::SetEnvColor(0x000E00FF);
    g_FlameQuadDL[2] = dl::SetOtherModeH(kModeTlut, kTlutNone);
    g_FlameQuadDL[3] = dl::Texture(0x4000, 0x4000);
    g_FlameQuadDL[4] = dl::End();
}

FlameNode* Node(WorldObject* object)
{
    return reinterpret_cast<FlameNode*>(object);
}

// Allocates from the arena, so a texture lasts as long as the arena does, and null means the arena
// is full. Zeroing starts the heat, row maxima and row-clear flags at 0. Spot 0 is wide and strong
// (half width and strength 15); the others are narrower and weaker (6). Each spot starts at a
// random column.
ProceduralTexture* NewTexture(int32_t palette)
{
    auto* t = static_cast<ProceduralTexture*>(ArenaAlloc(sizeof(ProceduralTexture)));
    if (!t)
        return nullptr;
    std::memset(t, 0, sizeof *t);
    t->palette = g_FlamePalettes[palette];
    t->paletteNumber = palette;
    for (uint16_t& texel : t->texels)
        texel = kStartTexel;
    for (int i = 0; i < kFlameHotSpots; ++i) {
        t->spots[i].column = static_cast<uint16_t>(Random(kFlameWidth));
        t->spots[i].halfWidth = i == 0 ? 15 : 6;
        t->spots[i].strength = i == 0 ? 15 : 6;
    }
    // Drawn though never read: every later draw of the race depends on it.
    t->spareWord = 256 + Random(64);
    return t;
}

int32_t PaletteOf(uint8_t byte)
{
    return byte >= kFirstPaletteByte && byte < kFirstPaletteByte + kFlamePalettes ? byte - kFirstPaletteByte
                                                                                  : 0;
}

}  // namespace

const uint16_t (*const g_FlamePalettes)[kFlamePaletteEntries] = kPalettes.entries;

void ForgetProceduralTextures()
{
    g_ProceduralTextures = nullptr;
}

// Makes a new manager on each call, and replaces the pointer even when the arena is full and null
// comes back. As a world object, its update steps the heat each game tick and its draw refreshes
// the texels. lastParity starts at ~0u so the first frame's parity, 0 or 1, never matches it.
void InitProceduralTextures()
{
    auto* manager = AllocClearedNode<ProceduralTextureManager>("procedural textures");
    g_ProceduralTextures = manager;
    if (!manager)
        return;
    manager->head.update = UpdateProceduralTextures;
    manager->head.draw = RefreshProceduralTextures;
    manager->head.flags = kObjectAllViews;
    manager->count = 0;
    manager->lastParity = ~0u;
}

WorldObject* NewSceneProceduralTextures()
{
    InitProceduralTextures();
    return CurrentProceduralTextures();
}

WorldObject* CurrentProceduralTextures()
{
    return g_ProceduralTextures ? &g_ProceduralTextures->head : nullptr;
}

void SetSceneFlame(WorldObject* flame, const uint8_t tint[3], const float scale[3], const float normal[3])
{
    auto* node = reinterpret_cast<FlameNode*>(flame);
    for (int k = 0; k < 3; ++k) {
        node->tint[k] = tint[k];
        node->scale[k] = scale[k];
        node->normal[k] = normal[k];
    }
}

// Makes the manager on first need. count grows only when a texture is made, so a full arena
// returns null now and the next call tries again.
ProceduralTexture* GetProceduralTexture(int32_t palette)
{
    if (!g_ProceduralTextures)
        InitProceduralTextures();
    ProceduralTextureManager* m = g_ProceduralTextures;
    if (!m)
        return nullptr;
    // The first four quads each make a texture of their own; later ones
    // share one of the four, of their palette where one has it.
    if (m->count < kMaxProceduralTextures) {
        ProceduralTexture* t = NewTexture(palette);
        if (t)
            m->textures[m->count++] = t;
        return t;
    }
    // Once every slot is filled, the search starts at a random slot, which spreads quads of one
    // palette over the textures of that palette. With no match, the quad takes the texture at the
    // start slot, whatever its palette.
    const int start = Random(kMaxProceduralTextures);
    for (int i = 0; i < kMaxProceduralTextures; ++i) {
        ProceduralTexture* t = m->textures[(start + i) % kMaxProceduralTextures];
        if (t->paletteNumber == palette)
            return t;
    }
    return m->textures[start];
}

// The heat array holds kFlameHeight field rows plus the source row after them, and the source is
// rebuilt each step. Every spot adds a tent of strength − |column − x| over [column − halfWidth,
// column + halfWidth), clamped to 0..kFlameMaxHeat; overlapping spots add. A strength-15,
// half-width-15 spot at column 10 adds 15 there, 5 at columns 0 and 20, and 1 at column 24.
void StepFlameHeat(ProceduralTexture* t)
{
    uint8_t* source = &t->heat[kFlameHeight * kFlameWidth];
    std::memset(source, 0, kFlameWidth);
    int highest = 0;
    for (FlameHotSpot& spot : t->spots) {
        const int p = spot.column, w = spot.halfWidth;
        for (int x = p - w; x < p + w; ++x) {
            if (x < 0 || x >= kFlameWidth)
                continue;
            int v = source[x] + spot.strength - std::abs(p - x);
            v = v < 0 ? 0 : v > kFlameMaxHeat ? kFlameMaxHeat : v;
            source[x] = static_cast<uint8_t>(v);
            highest = v > highest ? v : highest;
        }
        // Random(96) / 32 is 0, 1 or 2 with equal odds, so a spot drifts one column left, stays,
        // or drifts right. With half width 6, a spot reaching column 5 wraps to kFlameWidth − 7,
        // and one reaching kFlameWidth − 6 wraps to 6.
        int column = p + Random(96) / 32 - 1;
        if (column < w)
            column += kFlameWidth - 2 * w;
        if (column >= kFlameWidth - w)
            column += 2 * w - kFlameWidth;
        spot.column = static_cast<uint16_t>(column);
    }
    // The source row's maximum seeds row maxima that rise and cool along with the heat.
    // StepProceduralTexture uses them to skip rows known to be cold.
    t->rowMax[kFlameHeight] = static_cast<uint32_t>(highest);
    // Rows go top down, so row r + 1 is read before this pass overwrites it. Run bottom up, heat
    // would climb the whole field in one step.
    for (int r = 0; r < kFlameHeight; ++r) {
        for (int x = 0; x < kFlameWidth; ++x) {
            const uint8_t h = t->heat[(r + 1) * kFlameWidth + x];
            t->heat[r * kFlameWidth + x] = h ? h - 1 : 0;
        }
        const uint32_t m = t->rowMax[r + 1];
        t->rowMax[r] = m ? m - 1 : 0;
    }
}

// Each odd heat row gives two texel rows. A row pair without heat is cleared
// once (both textures, so no stale flame is left on the quad) and then
// skipped until heat reaches it again.
void StepProceduralTexture(ProceduralTexture* t)
{
    // Each odd heat row r fills texel rows r − 1 and r, the lower one a heat hotter; even heat
    // rows are never read. The 4-bit rows take half as many bytes, hence the halved offsets.
    for (int r = 1; r < kFlameHeight; r += 2) {
        uint16_t* upper = &t->texels[(r - 1) * kFlameWidth];
        uint16_t* lower = &t->texels[r * kFlameWidth];
        uint8_t* upper4 = &t->texels4[(r - 1) * kFlameWidth / 2];
        uint8_t* lower4 = &t->texels4[r * kFlameWidth / 2];
        if (t->rowMax[r] == 0) {
            if (!t->rowCleared[r]) {
                // The two texel rows of the pair lie end to end, so one memset of two rows clears
                // both; likewise kFlameWidth bytes clear both 4-bit rows.
                std::memset(upper, 0, kFlameWidth * 2 * sizeof(uint16_t));
                std::memset(upper4, 0, kFlameWidth);
                t->rowCleared[r] = 1;
            }
            continue;
        }
        t->rowCleared[r] = 0;
        const uint8_t* heat = &t->heat[r * kFlameWidth];
        for (int x = 0; x < kFlameWidth; ++x) {
            const int h = heat[x];
            upper[x] = t->palette[h];
            lower[x] = t->palette[h + 1];
        }
        for (int x = 0; x < kFlameWidth; x += 2) {
            // The left texel of each pair goes in the high nibble: heats 9 and 20 pack as 0x8F.
            upper4[x / 2] = static_cast<uint8_t>(HeatIndex(heat[x]) << 4 | HeatIndex(heat[x + 1]));
            lower4[x / 2] = static_cast<uint8_t>(HeatIndex(heat[x] + 1) << 4 | HeatIndex(heat[x + 1] + 1));
        }
    }
}

// Runs one heat step per elapsed tick, so the flames move at game speed whatever the frame rate.
// lastStepTime keeps the OS time this took.
void UpdateProceduralTextures(WorldObject* object, WorldObject*)
{
    auto* m = reinterpret_cast<ProceduralTextureManager*>(object);
    const OSTime start = OSGetTime();
    for (int32_t step = 0; step < g_FrameTicks; ++step)
        for (int32_t i = 0; i < m->count; ++i)
            StepFlameHeat(m->textures[i]);
    m->lastStepTime = OSGetTime() - start;
}

void RefreshProceduralTextures(ViewCamera*, WorldObject* object, uint32_t parity)
{
    auto* m = reinterpret_cast<ProceduralTextureManager*>(object);
    // The manager's draw runs for each view. The parity check lets only the first view of each
    // frame rewrite and reconvert the texels.
    if (m->count == 0 || m->lastParity == parity)
        return;
    m->lastParity = parity;
    // mended: the texture cache converts texels once, at their first use,
    // and keeps them while they are drawn, so every flame showed for good the
    // heat of the first frame it was drawn in (a thin line along its foot at
    // the start of a race). The texels rewritten here are converted again
    // for the frame.
    for (int32_t i = 0; i < m->count; ++i) {
        StepProceduralTexture(m->textures[i]);
        RequestTexelsRedo(console::ToConsole(m->textures[i]->texels));
    }
}

uint32_t CreateTextureAnimObject(TrackObjectRecord* record)
{
    // Records off the route make nothing but still return their length.
    if (!TrackObjectOnRoute(record))
        return kRecordLength;
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20, 24}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(TextureAnimRecord, position), offsetof(TextureAnimRecord, direction));
    auto* node = AllocClearedNode<FlameNode>("flame texture");
    if (!node)
        return kRecordLength;
    const auto fields = TrackObjectFields<TextureAnimRecord>(record);
    node->head.flags = kObjectDeferredList;
    node->head.draw = DrawTextureAnimObject;
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->tint[k] = fields.tint[k];
    }
    // The scales are 16.16 fixed point: 0x18000 gives 1.5.
    node->scale[0] = static_cast<float>(fields.scaleX) / 65536.0f;
    node->scale[1] = static_cast<float>(fields.scaleY) / 65536.0f;
    node->scale[2] = 1.0f;
    // In scene-build mode the normal is fixed upward and never looked up. Elsewhere,
    // TextureAnimObjectInit finds it from the track on the first update.
    if (g_SceneBuildMode) {
        node->head.update = TextureAnimObjectIdle;
        Set3(node->normal, 0.0f, 1.0f, 0.0f);
    } else {
        node->head.update = TextureAnimObjectInit;
    }
    ProceduralTexture* texture = GetProceduralTexture(PaletteOf(fields.palette));
    if (texture) {
        node->texels = texture->texels;
        node->texels4 = texture->texels4;
    } else {
        DebugPrintf("flame texture: no room for the heat field\n");
        node->head.flags |= kObjectNotDrawn;
    }
    return kRecordLength;
}

// Swaps itself for the idle update first, so the track lookup runs once. With no track section
// found, up keeps (0, −1, 0) and the normal comes out as (0, 1, 0).
void TextureAnimObjectInit(WorldObject* object, WorldObject*)
{
    FlameNode* node = Node(object);
    object->update = TextureAnimObjectIdle;
    TrackTracker tracker{};
    tracker.node[0] =
        static_cast<int16_t>(FindTrackSection(object->position[0], object->position[1], object->position[2]));
    tracker.node[1] = -1;
    float up[3] = {0.0f, -1.0f, 0.0f};
    if (tracker.node[0] >= 0)
        TrackTrackerUpdate(&tracker, object->position, up);
    Set3(node->normal, -up[0], -up[1], -up[2]);
    SafeNormalise3(&node->normal[0], &node->normal[1], &node->normal[2]);
}

void TextureAnimObjectIdle(WorldObject*, WorldObject*)
{
}

// Packs the two values of the view's fog command: the high half is 128000 / span, and the low half
// is (500 − min) × 256 / span kept to 16 bits. fogStart 0 gives min 933, span 67, and values 1910
// and −1654. A fogStart that makes span ≤ 0, such as 1155, gives 0.
uint32_t ViewFogWord(int32_t fogStart)
{
    const int32_t min = 995 - (995 - fogStart) / 16;
    const int32_t span = 1000 - min;
    if (span <= 0)
        return 0;
    return static_cast<uint32_t>(128000 / span) << 16 |
           (static_cast<uint32_t>((500 - min) * 256 / span) & 0xFFFF);
}

// Draws nothing when the deferred list has no room. Outside scene-build mode, the basis aligns the
// quad with the horizontal part of the direction from the eye and with the node's normal. In
// scene-build mode, three quarter-turns come first and the two vectors swap roles. The flame's
// fixed fog is replaced by the view's fog word after the quad, whether or not the matrix went in.
void DrawTextureAnimObject(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    FlameNode* node = Node(object);
    if (!BeginDeferredList(object, kListCommands))
        return;
    BuildFlameLists();
    AppendGbi(dl::Fog(0x3200, 0xCF00));
    Mtx scale, basis, m;
    MakeScale(&scale, node->scale[0], node->scale[1], 1.0f);
    float toward[3];
    Sub3(object->position, camera->eye, toward);
    if (g_SceneBuildMode) {
        Mtx rx, ry, rz, t;
        MakeRotY(&ry, 90.0f);
        MakeRotX(&rx, 90.0f);
        MakeRotZ(&rz, 90.0f);
        MatMul(&scale, &ry, &t);
        MatMul(&t, &rx, &scale);
        MatMul(&scale, &rz, &t);
        AlignBasis(&basis, node->normal[0], node->normal[1], node->normal[2], toward[0], toward[1],
                   toward[2]);
        MatMul(&t, &basis, &m);
    } else {
        AlignBasis(&basis, toward[0], 0.0f, toward[2], node->normal[0], node->normal[1], node->normal[2]);
        MatMul(&scale, &basis, &m);
    }
    OffsetMatrix(&m, &m, object->position[0], object->position[1], object->position[2]);
    if (AppendObjectMatrix(m, camera, parity, kMtxLoad)) {
        AppendGbi(dl::Call(console::ToConsole(EffectSetupList())));
        AppendGbi(dl::Call(console::ToConsole(g_FlameQuadDL)));
        AppendGbi(dl::SetPrimColor(static_cast<uint32_t>(node->tint[0]) << 24 |
                                   static_cast<uint32_t>(node->tint[1]) << 16 |
                                   static_cast<uint32_t>(node->tint[2]) << 8 | 255u));
        AppendGbi(
            dl::SetTextureTinted(console::ToConsole(node->texels), kFlameWidth, kFlameHeight, kRgba16Format));
        for (uint32_t preset : {kPresetPremultiply, kPresetPrimColour, kPresetModulate})
            AppendGbi(dl::RenderPreset(preset, 1));
        AppendGbi(dl::Vertices(console::ToConsole(g_FlameQuadVertices), 5));
        AppendGbi(dl::Tri2(0, 4, 3, 0, 1, 4));
        AppendGbi(dl::Tri2(4, 1, 2, 3, 4, 2));
        for (uint32_t preset : {kPresetPremultiply, kPresetPrimColour, kPresetModulate})
            AppendGbi(dl::RenderPreset(preset, 0));
    }
    const uint32_t fog = ViewFogWord(camera->nearValue);
    AppendGbi(dl::Fog(fog >> 16, fog & 0xFFFF));
    EndDeferredList();
}
