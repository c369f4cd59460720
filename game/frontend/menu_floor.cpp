/*
 * Loads the menu floor's display-list bank and the menu texture bank into handles. Each floor
 * vertex's alpha is faded by its y before the bank is relocated. Each draw appends commands that
 * light, texture and scroll the floor. Load, release and draw share g_Floor: MenuFloorLoad must
 * run before DrawMenuFloorMesh draws anything, and MenuFloorRelease stops drawing by clearing the
 * list. Two fixed lights and five that circle with the front-end tick go into one of two light
 * records, chosen by frame parity.
 */
#include "frontend/menu_floor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/display_list_banks.h"
#include "frontend/frontend_thread.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "render/gbi_builders.h"
#include "render/gbi_fields.h"

namespace {

constexpr uint32_t kBankSegment = kDisplayListBankSegment;
constexpr uint32_t kMiddleRow = 360;
// The scroll runs 0, 3, ... 126, then 129 % 128 = 1; since 3 and 128 share no factor, it visits
// all 128 offsets before repeating.
constexpr uint32_t kScrollStep = 3;
constexpr uint32_t kScrollWrap = 128;
// Translucent (Z mode 0x800), with no depth test or write: the floor lies
// over the backdrop as it did.
constexpr uint32_t kFloorRenderMode = 0x00504A40;

struct FloorState {
    uint16_t textureBank;
    uint16_t floor;
    uint32_t list;    // the floor's list, 0: none
    uint32_t scroll;  // the texture's t offset, 1/127 of the texture
};
FloorState g_Floor;

// The lights of the two frame halves: the list of one frame may still be
// drawn while the next is built.
CONSOLE_STATIC Lights7 g_FloorLights[2];

struct MovingLight {
    uint8_t colour[3];
    // Radians per front-end tick; the sign sets the direction of the turn.
    float speed;
    // The first two lights share colour and speed and sit half a turn apart.
    float phase;
};
constexpr float kPi = 3.14159265f;
constexpr MovingLight kMovingLights[5] = {
    {{255, 255, 255}, 0.02f, 0.0f}, {{255, 255, 255}, 0.02f, kPi}, {{80, 0, 0}, -0.03f, 0.0f},
    {{60, 60, 0}, 0.037f, 0.0f},    {{0, 0, 80}, -0.042f, 0.0f},
};

void SetLight(ConsoleLight& l, const uint8_t colour[3], const int8_t direction[3])
{
    for (int c = 0; c < 3; ++c) {
        l.colour[c] = l.colourCopy[c] = colour[c];
        l.direction[c] = direction[c];
    }
}

uint8_t FloorAlpha(int16_t y)
{
    // y 360 gives 192, y 300 gives 192 - 126 = 66, and rows 92 or more from the middle clamp to 0;
    // the clamp's top is never reached.
    const float a = 192.0f - 2.1f * std::fabs(static_cast<float>(y) - static_cast<float>(kMiddleRow));
    return static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f));
}

void FillLights(Lights7& l, uint32_t tick)
{
    // Zeroed first, so every field not set below is 0.
    l = {};
    static constexpr uint8_t kFirst[3] = {150, 0, 150}, kSecond[3] = {50, 150, 150};
    static constexpr int8_t kFirstFrom[3] = {90, 90, 0}, kSecondFrom[3] = {0, -127, 0};
    SetLight(l.light[0], kFirst, kFirstFrom);
    SetLight(l.light[1], kSecond, kSecondFrom);
    for (uint32_t i = 0; i < 5; ++i) {
        int8_t from[3];
        MenuFloorLightDirection(i, tick, from);
        // The moving lights fill slots 2 to 6, after the two fixed ones.
        SetLight(l.light[2 + i], kMovingLights[i].colour, from);
    }
}

}  // namespace

bool FadeMenuFloor(uint8_t* bank, uint32_t size)
{
    uint32_t first = 0;
    // The list's offset is the low 24 bits of the bank's first word; a bank under 4 bytes reads as
    // 0.
    if (size >= 4)
        std::memcpy(&first, bank, 4);
    first &= 0xFFFFFF;
    if (first == 0) {
        DebugPrintf("menu floor: no list\n");
        return false;
    }
    for (uint32_t at = first;; at += 8) {
        // Written so the subtraction cannot wrap: with size 64, a command at 56 is the last
        // accepted and one at 64 fails, so an unterminated list ends here.
        if (size < 8 || at > size - 8) {
            DebugPrintf("menu floor: the list runs off its bank\n");
            return false;
        }
        uint32_t w0, w1;
        std::memcpy(&w0, bank + at, 4);
        std::memcpy(&w1, bank + at + 4, 4);
        const uint32_t opcode = w0 >> 24;
        if (opcode == G_ENDDL)
            return true;
        // Only vertex loads from the bank's own segment are faded; other commands, calls to
        // further lists included, are stepped over.
        if (opcode != G_VTX || w1 >> 24 != kBankSegment)
            continue;
        const uint32_t offset = w1 & 0xFFFFFF;
        const uint32_t count = GbiVtxCount::Get(w0);
        // The block must start 8-aligned and fit whole in what is left of the bank after its
        // offset.
        if (offset % 8 != 0 || offset > size || count * sizeof(Vtx) > size - offset) {
            DebugPrintf("menu floor: vertices at %u run off the bank\n", offset);
            return false;
        }
        for (uint32_t v = 0; v < count; ++v) {
            uint8_t* vertex = bank + offset + v * sizeof(Vtx);
            int16_t y;
            std::memcpy(&y, vertex + offsetof(Vtx, y), 2);
            // Byte 3 of the vertex colour is its alpha, and only it changes.
            vertex[offsetof(Vtx, rgba) + 3] = FloorAlpha(y);
        }
    }
}

void MenuFloorLightDirection(uint32_t i, uint32_t tick, int8_t direction[3])
{
    // An index above 4 uses the last light.
    const MovingLight& light = kMovingLights[std::min(i, 4u)];
    const float t = static_cast<float>(tick) * light.speed + light.phase;
    // x stays 0, so each light turns in the y-z plane at radius 127: at t = 0 it points along (0,
    // 0, 127).
    direction[0] = 0;
    direction[1] = static_cast<int8_t>(127.0f * std::sin(t));
    direction[2] = static_cast<int8_t>(127.0f * std::cos(t));
}

void MenuFloorLoad()
{
    // Releasing first means a second load frees the earlier handles.
    MenuFloorRelease();
    g_Floor.scroll = 0;
    g_Floor.textureBank = PackedEntryLoad(kMenuTextureBankEntry);
    // A missing texture bank only logs; the floor still loads, but DrawMenuFloorMesh will not draw
    // it.
    if (!g_Floor.textureBank)
        DebugPrintf("menu textures: bank %u not loaded\n", kMenuTextureBankEntry);
    const uint32_t size = PackedEntrySize(kMenuFloorEntry);
    g_Floor.floor = size ? HandleAlloc(size) : 0;
    auto* bank = g_Floor.floor ? static_cast<uint8_t*>(HandleToPointer(g_Floor.floor)) : nullptr;
    // Fading must precede relocation, because FadeMenuFloor finds vertex blocks by the bank's
    // segment number; after relocation, the first word is taken as the list to call.
    if (bank && PackedEntryUnpack(kMenuFloorEntry, bank) && FadeMenuFloor(bank, size) &&
        RelocateDisplayListBank(bank, size, kMenuFloorEntry)) {
        std::memcpy(&g_Floor.list, bank, 4);
        return;
    }
    // On any failure the floor handle is freed and the list stays 0 from the release, while the
    // texture bank is kept.
    DebugPrintf("menu floor: entry %u not drawn\n", kMenuFloorEntry);
    if (g_Floor.floor)
        HandleFree(g_Floor.floor);
    g_Floor.floor = 0;
}

void MenuFloorRelease()
{
    for (uint16_t* handle : {&g_Floor.textureBank, &g_Floor.floor})
        if (*handle) {
            HandleFree(*handle);
            *handle = 0;
        }
    // Clearing the list is what stops DrawMenuFloorMesh.
    g_Floor.list = 0;
}

void RestoreMenuTextureState()
{
    AppendGbi(dl::Texture(0xFFFF, 0xFFFF));
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutRgba16));
}

uint32_t MenuTextureBankAddress()
{
    return g_Floor.textureBank ? console::ToConsole(HandleToPointer(g_Floor.textureBank)) : 0;
}

void DrawMenuFloorMesh(int32_t alpha, float tilt, float brightness)
{
    constexpr uint32_t kTextureBytes = kMenuFloorTextureSize * kMenuFloorTextureSize * 2;
    // The texture bank must hold at least the floor texture: 32 x 32 texels of 2 bytes each, 2048
    // bytes.
    if (!g_Floor.list || !g_Floor.textureBank || HandleSize(g_Floor.textureBank) < kTextureBytes)
        return;
    Mtx* m = TakeMatrixSlot();
    // With no matrix slot or too little room, the whole floor is skipped before the scroll
    // advances.
    if (!m || !FrameListHasRoom(40))
        return;
    float scale[16], place[16], both[16];
    // Brightness scales the x and z axes; y stays at 1.
    MatScaleF(scale, brightness, 1.0f, brightness);
    MatPositionF(place, 0.0f, 180.0f, tilt - 120.0f, 0.3f, 140.0f, 120.0f, 0.0f);
    MatCatF(scale, place, both);
    MatF2L(both, m);
    // Refilled on every draw from the current tick.
    Lights7& lights = g_FloorLights[g_FrameParity & 1];
    FillLights(lights, g_FrontEndTick);
    g_Floor.scroll = (g_Floor.scroll + kScrollStep) % kScrollWrap;
    // The clamped alpha fills the primitive colour's low byte; the other three bytes stay white.
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));

    AppendGbi(dl::PipeSync());
    AppendGbi(dl::Matrix(console::ToConsole(m), kMtxLoad));
    // Depth test and back-face culling are off for the floor and come back on after it, with
    // lighting off again, so later drawing keeps its usual modes.
    AppendGbi(dl::ClearGeometryMode(kGeomZBuffer | kGeomCullBack));
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendLightLoads(&g_DisplayListPtr, &lights);
    // reading: a translucent mesh whose primitive alpha is the backdrop's:
    // the translucent render mode weighs each vertex by its own alpha (the
    // fade from the middle row) as it adds it to the screen, and the
    // primitive colour, white, scales that alpha by the backdrop's. The
    // constant-alpha preset it had threw the vertex alphas away.
    AppendGbi(dl::RenderMode(kFloorRenderMode));
    AppendGbi(dl::SetPrimColor(0xFFFFFF00u | a));
    AppendGbi(dl::RenderPreset(kPresetPrimColour, 1));
    AppendGbi(dl::RenderPreset(kPresetModulate, 1));
    // The floor's texels are read as 16-bit colour without a palette; RestoreMenuTextureState puts
    // the palette mode back.
    AppendGbi(dl::SetOtherModeH(kModeTlut, kTlutNone));
    AppendGbi(dl::Segment(kMenuTextureSegment, MenuTextureBankAddress()));
    AppendGbi(dl::Texture(0x8000, 0x8000));
    AppendGbi(dl::SetTexture(kMenuTextureSegment << 24, kMenuFloorTextureSize, kMenuFloorTextureSize, 2, 2));
    // The scrolled t offset covers only the floor's list and returns to 0 right after it.
    AppendGbi(dl::TexOffset(0, g_Floor.scroll));
    AppendGbi(dl::Call(g_Floor.list));
    AppendGbi(dl::TexOffset(0, 0));
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::ClearGeometryMode(kGeomLighting));
    AppendGbi(dl::SetGeometryMode(kGeomZBuffer | kGeomCullBack));
    RestoreMenuTextureState();
    // The colour modes off and the blending and depth writes as the ring
    // had them after the floor.
    AppendGbi(dl::RenderPreset(kPresetAutoReset, 1));
    AppendGbi(dl::RenderPreset(kPresetOpaque, 1));
}
