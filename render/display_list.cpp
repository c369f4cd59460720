// The command loop, the command table and the commands that only set state.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/debug_print.h"
#include "render/d3d_device.h"
#include "render/display_globals.h"
#include "render/display_list_internal.h"

GbiState g_Gbi;
DisplayListStats g_DisplayListStats;

namespace {

int s_listDepth;   // lists running, the outermost included
bool s_unwinding;  // a call went too deep: the lists it ran in are ending

// A frame's lists run some tens of thousands of commands. Lists that call
// each other many times over at every level (damaged data, checked for
// bounds but not for cost) could run for minutes; a run that reaches this
// many commands is ended, every list in it.
constexpr uint32_t kMaxRunCommands = 1u << 20;
uint32_t s_runStart;  // the command count when the outermost list started
bool s_exhausted;     // the run reached kMaxRunCommands: every list ends

// One entry per command the interpreter knows; every other opcode is skipped.
constexpr GbiCommandInfo kGbiCommands[] = {
    // w0[16:23] 1 projection, 2 load, 4 push; w1 Mtx address
    {G_MTX, "G_MTX", GbiMtx},
    // w0[16:23] index (viewport, look-at, light); w1 record address
    {G_MOVEMEM, "G_MOVEMEM", GbiMoveMem},
    // w0[10:15] count, w0[17:23] first buffer entry; w1 Vtx address
    {G_VTX, "G_VTX", GbiVtx},
    // w1 list address; always a call
    {G_DL, "G_DL", GbiDl},
    // as G_SETTEXTURE after the debug tint step
    {G_SETTEXTURE_TINTED, "G_SETTEXTURE_TINTED", GbiSetTextureTinted},
    // w1[0:15] U offset, w1[16:31] V offset, in 1/127 of the texture
    {G_TEXOFFSET, "G_TEXOFFSET", GbiTexOffset},
    // w1 depth x 16384
    {G_CLEARZBUFFER, "G_CLEARZBUFFER", GbiClearZBuffer},
    // w1 preset number, w0[0:7] argument
    {G_RENDERPRESET, "G_RENDERPRESET", GbiRenderPreset},
    // w1 non-zero: textures off until a zero
    {G_NOTEXTURE, "G_NOTEXTURE", GbiNoTexture},
    // w1 address of a 256-entry palette
    {G_SETTLUT256, "G_SETTLUT256", GbiSetTlut256},
    // w1 address of a 16-entry palette
    {G_SETTLUT16, "G_SETTLUT16", GbiSetTlut16},
    // w0[0:7] height, [8:15] width, [16:17] size, [18:19] format, [20:23] S, T modes; w1 texels
    {G_SETTEXTURE, "G_SETTEXTURE", GbiSetTexture},
    // vertex entries x 2 in the low three bytes of w0 and of w1
    {G_TRI2, "G_TRI2", GbiTri2},
    // w0[0:15] vertex entry x 2, w0[16:23] what; w1 value
    {G_MODIFYVTX, "G_MODIFYVTX", GbiModifyVtx},
    // companions of G_TEXRECT, consumed by it
    {G_RDPHALF_2, "G_RDPHALF_2", GbiSkip},
    {G_RDPHALF_1, "G_RDPHALF_1", GbiSkip},
    // w1 geometry-mode bits to clear
    {G_CLEARGEOMETRYMODE, "G_CLEARGEOMETRYMODE", GbiClearGeometryMode},
    // w1 geometry-mode bits to set
    {G_SETGEOMETRYMODE, "G_SETGEOMETRYMODE", GbiSetGeometryMode},
    // end of list
    {G_ENDDL, "G_ENDDL", GbiEndDl},
    // w0[8:15] shift (3 render mode); w1 value
    {G_SETOTHERMODE_L, "G_SETOTHERMODE_L", GbiSetOtherModeL},
    // w0[8:15] shift (14 TLUT mode); w1 value
    {G_SETOTHERMODE_H, "G_SETOTHERMODE_H", GbiSetOtherModeH},
    // w1[0:15] S scale, w1[16:31] T scale
    {G_TEXTURE, "G_TEXTURE", GbiTexture},
    // w0[0:7] index (2 light count, 6 segment), w0[8:15] offset; w1 value
    {G_MOVEWORD, "G_MOVEWORD", GbiMoveWord},
    // pop one modelview level
    {G_POPMTX, "G_POPMTX", GbiPopMtx},
    // end the list when vertex entries 0 to 7 share an outside bit
    {G_CULLDL, "G_CULLDL", GbiCullDl},
    // vertex entries x 2 in w1[16:23], [8:15], [0:7]
    {G_TRI1, "G_TRI1", GbiTri1},
    // rectangle corners here, texture origin and steps in the next two commands
    {G_TEXRECT, "G_TEXRECT", GbiTexRect},
    // w0[14:23] x0, w0[2:11] y0, w1[14:23] x1, w1[2:11] y1 (10.2 pixels of the console frame)
    {G_SETSCISSOR, "G_SETSCISSOR", GbiSetScissor},
    // accepted, no effect
    {G_SETFILLCOLOR, "G_SETFILLCOLOR", GbiSetFillColor},
    // w1 0xRRGGBBAA
    {G_SETFOGCOLOR, "G_SETFOGCOLOR", GbiSetFogColor},
    // w1 0xRRGGBBAA
    {G_SETPRIMCOLOR, "G_SETPRIMCOLOR", GbiSetPrimColor},
    // w1 0xRRGGBBAA
    {G_SETENVCOLOR, "G_SETENVCOLOR", GbiSetEnvColor},
    // w0[0:11] frame width - 1; w1 frame buffer (nothing is drawn there)
    {G_SETCIMG, "G_SETCIMG", GbiSetColourImage},
    // written for the console's rasteriser; the device has no use for them
    {G_RDPPIPESYNC, "G_RDPPIPESYNC", GbiSkip},
    {G_RDPFULLSYNC, "G_RDPFULLSYNC", GbiSkip},
    {G_SETPRIMDEPTH, "G_SETPRIMDEPTH", GbiSkip},
    {G_SETTILESIZE, "G_SETTILESIZE", GbiSkip},
    {G_SETTILE, "G_SETTILE", GbiSkip},
    {G_FILLRECT, "G_FILLRECT", GbiSkip},
    {G_SETBLENDCOLOR, "G_SETBLENDCOLOR", GbiSkip},
    {G_SETZIMG, "G_SETZIMG", GbiSkip},
};

constexpr std::array<GbiCommandInfo, 256> BuildDispatch()
{
    std::array<GbiCommandInfo, 256> table{};
    for (size_t op = 0; op < table.size(); ++op)
        table[op] = {static_cast<uint8_t>(op), nullptr, GbiSkip};
    for (const GbiCommandInfo& entry : kGbiCommands)
        table[entry.opcode] = entry;
    return table;
}

constexpr std::array<GbiCommandInfo, 256> kDispatch = BuildDispatch();

// The memory a list at `address` may run through: up to the end of its
// window.
bool ListCursor(console::Addr address, GbiCursor& cursor)
{
    const auto* start = static_cast<const uint8_t*>(ConsoleRange(address, sizeof(GbiCommand)));
    if (!start)
        return false;
    unsigned window = console::WindowOf(address);
    cursor.next = start;
    cursor.end = static_cast<const uint8_t*>(console::WindowBase(window)) + console::WindowSize(window);
    return true;
}

void RunCommands(GbiCursor& cursor)
{
    uint32_t w0, w1;
    while (TakeCommand(cursor, w0, w1)) {
        if (++g_DisplayListStats.commands - s_runStart > kMaxRunCommands) {
            // mended: nothing bounded a run's cost, so a damaged list
            // calling a long list over and over at each level of nesting
            // held the frame for as long as that took.
            if (!s_exhausted)
                StopList("list", "ran %u commands without ending", kMaxRunCommands);
            s_exhausted = true;
            return;
        }
        if (kDispatch[GbiOpcodeOf(w0)].handler(w0, w1, cursor) != GbiFlow::Next)
            return;
    }
    // mended: a list without G_ENDDL used to run on through whatever memory
    // followed it; it now ends at the end of its memory.
    StopList("list", "runs past the end of its memory");
}

// False when the list address lies outside console memory.
bool RunListAt(console::Addr address)
{
    GbiCursor cursor;
    if (!ListCursor(address, cursor))
        return false;
    ++s_listDepth;
    RunCommands(cursor);
    --s_listDepth;
    return true;
}

// Applies a set or clear of geometry-mode bits; the four flags follow only
// the bits that changed.
void ChangeGeometryMode(uint32_t bits, bool set)
{
    bits &= kGeomKeptBits;
    uint32_t old = g_Gbi.geometryMode;
    uint32_t mode = set ? (old | bits) : (old & ~bits);
    if (mode == old)
        return;
    g_Gbi.geometryMode = mode;
    uint32_t changed = mode ^ old;
    uint32_t value = set ? 1 : 0;
    if (changed & kGeomCullBack)
        g_Gbi.cullBack = value;
    if (changed & kGeomCullFront)
        g_Gbi.cullFront = value;
    if (changed & kGeomLighting)
        g_Gbi.lighting = value;
    if (changed & kGeomFog)
        g_Gbi.fog = value;
}

void SetRenderMode(uint32_t mode)
{
    if ((mode & kRenderModeFogBlender) == kRenderModeFogBlender) {
        g_Gbi.fog = 1;
        SetRenderStateChecked(D3DRENDERSTATE_FOGCOLOR, Rgb24(g_Gbi.fogColour));
    } else {
        g_Gbi.fog = 0;
        SetRenderStateChecked(D3DRENDERSTATE_FOGCOLOR, 0xFFFFFF);
    }

    uint32_t zMode = mode & kRenderModeZModeMask;
    bool blendFree = !g_Presets.constantAlphaMode;
    switch (zMode) {
    case kZModeTranslucent:
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 0);
        SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
        if (blendFree) {
            SetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            SetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
            SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        }
        break;
    case kZModeDecal:
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 1);
        SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
        if (blendFree)
            SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        break;
    default:  // opaque, interpenetrating
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 1);
        SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
        if (blendFree)
            SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        break;
    }
    if (!(mode & kRenderModeZCompare))
        SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    if (!(mode & kRenderModeZUpdate))
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 0);
    g_Gbi.decalDepthBias = zMode == kZModeDecal ? 0.3f : 0.0f;
}

RgbaColour ColourOf(uint32_t rgba)
{
    return {RedOf(rgba), GreenOf(rgba), BlueOf(rgba), AlphaOf(rgba)};
}

// A display coordinate truncated to a whole pixel.
// mended: a scissor whose corners are swapped gave a negative extent, which
// does not convert to an unsigned pixel count; it now gives 0.
DWORD WholePixels(float value)
{
    return value > 0.0f ? static_cast<DWORD>(value) : 0;
}

}  // namespace

// ---- Loop and operands ----

const char* GbiCommandName(uint8_t opcode)
{
    return kDispatch[opcode].name;
}

bool TakeCommand(GbiCursor& cursor, uint32_t& w0, uint32_t& w1)
{
    if (cursor.end - cursor.next < static_cast<ptrdiff_t>(sizeof(GbiCommand)))
        return false;
    // Lists reached through segments need not be word aligned.
    std::memcpy(&w0, cursor.next, 4);
    std::memcpy(&w1, cursor.next + 4, 4);
    cursor.next += sizeof(GbiCommand);
    return true;
}

GbiFlow StopList(const char* command, const char* format, ...)
{
    char detail[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    DebugPrintf("display list stopped at %s: %s\n", command, detail);
    ++g_DisplayListStats.stoppedLists;
    return GbiFlow::Stop;
}

console::Addr ResolveSegmented(uint32_t address)
{
    uint32_t segment = Bits<24, 27>(address);
    if (segment == 0)
        return address;
    return g_Gbi.segments[segment] + Bits<0, 23>(address);
}

const void* ConsoleRange(console::Addr address, size_t bytes)
{
    if (address == 0 || (address & console::kSegmentMask) != 0)
        return nullptr;
    unsigned window = console::WindowOf(address);
    if (window >= console::kWindowCount)
        return nullptr;
    const auto* base = static_cast<const uint8_t*>(console::WindowBase(window));
    size_t size = console::WindowSize(window);
    uint32_t offset = console::OffsetOf(address);
    if (!base || offset > size || bytes > size - offset)
        return nullptr;
    if (window == console::kRamWindow && offset < console::kPageSize)
        return nullptr;
    return base + offset;
}

float DisplayWidthF()
{
    return static_cast<float>(g_DisplayWidth);
}

float DisplayHeightF()
{
    return static_cast<float>(g_DisplayHeight);
}

float FrameToDisplayX()
{
    return ConsoleToDisplayScale(g_Gbi.frame, g_DisplayWidth, g_DisplayHeight).x;
}

float FrameToDisplayY()
{
    return ConsoleToDisplayScale(g_Gbi.frame, g_DisplayWidth, g_DisplayHeight).y;
}

void RunDisplayList(const GbiCommand* list)
{
    g_Geometry.depth = 0;
    ExecuteDisplayList(list);
}

void ExecuteDisplayList(const GbiCommand* list)
{
    if (!list)
        return;
    if (!console::IsAddressable(list)) {
        StopList("list", "list is not in console memory");
        return;
    }
    console::Addr address = console::ToConsole(list);
    s_unwinding = false;
    if (s_listDepth == 0) {
        s_runStart = g_DisplayListStats.commands;
        s_exhausted = false;
    }
    if (!RunListAt(address))
        StopList("list", "list address 0x%08X is outside console memory", address);
    s_unwinding = false;
}

void SetSegmentBase(uint32_t segment, uint32_t base)
{
    g_Gbi.segments[segment & 15] = base;
}

// ---- Handlers ----

GbiFlow GbiSkip(uint32_t, uint32_t, GbiCursor&)
{
    return GbiFlow::Next;
}

GbiFlow GbiDl(uint32_t, uint32_t w1, GbiCursor&)
{
    // mended: nesting was unbounded, so a list that called itself never
    // ended; a call beyond the deepest level ends the calling list.
    if (s_listDepth >= kMaxListDepth) {
        s_unwinding = true;
        return StopList("G_DL", "lists nested deeper than %d", kMaxListDepth);
    }
    console::Addr address = ResolveSegmented(w1);
    if (!RunListAt(address))
        return StopList("G_DL", "list address 0x%08X outside console memory", address);
    if (s_exhausted)
        return GbiFlow::Stop;
    // mended: a list calling itself more than once ran every branch down to
    // the deepest level, twice as often per level (minutes a frame); once a
    // call goes too deep every list in that chain ends, up to the outermost,
    // which goes on.
    if (s_unwinding) {
        if (s_listDepth > 1)
            return GbiFlow::Stop;
        s_unwinding = false;
    }
    return GbiFlow::Next;
}

GbiFlow GbiEndDl(uint32_t, uint32_t, GbiCursor&)
{
    EndOfListReset();
    return GbiFlow::EndList;
}

GbiFlow GbiCullDl(uint32_t, uint32_t, GbiCursor&)
{
    // The operands are not read: the game fills entries 0 to 7 with a
    // bounding box just before.
    uint32_t all = ~0u;
    for (int i = 0; i < 8; ++i)
        all &= g_Geometry.vertices[i].state;
    if (all == 0)
        return GbiFlow::Next;
    ++g_DisplayListStats.culledLists;
    return GbiFlow::EndList;
}

GbiFlow GbiMoveWord(uint32_t w0, uint32_t w1, GbiCursor&)
{
    switch (GbiMoveWordIndex::Get(w0)) {
    case kMoveWordNumLights: {
        int32_t count = static_cast<int32_t>(GbiLightCount::Get(w1)) - 1;
        // mended: a count outside 0 to 7 put the ambient light outside the
        // eight light records.
        if (count < 0 || count >= kLightRecords)
            return StopList("G_MOVEWORD", "light count %d outside 0 to 7", count);
        g_Geometry.lightCount = count;
        break;
    }
    case kMoveWordSegment: {
        int32_t segment = GbiMoveWordOffset::GetSigned(w0) / 4;
        // mended: a segment number outside 0 to 15 wrote outside the table.
        if (segment < 0 || segment > 15)
            return StopList("G_MOVEWORD", "segment %d outside 0 to 15", segment);
        g_Gbi.segments[segment] = w1;
        break;
    }
    default:
        break;
    }
    return GbiFlow::Next;
}

GbiFlow GbiSetGeometryMode(uint32_t, uint32_t w1, GbiCursor&)
{
    ChangeGeometryMode(w1, true);
    return GbiFlow::Next;
}

GbiFlow GbiClearGeometryMode(uint32_t, uint32_t w1, GbiCursor&)
{
    ChangeGeometryMode(w1, false);
    return GbiFlow::Next;
}

GbiFlow GbiSetOtherModeL(uint32_t w0, uint32_t w1, GbiCursor&)
{
    uint32_t shift = GbiModeShift::Get(w0);
    if (shift != kModeDepthSource.shift)
        g_Presets.constantDepth = 0.0f;
    if (shift == kModeRenderMode.shift)
        SetRenderMode(w1);
    return GbiFlow::Next;
}

GbiFlow GbiSetOtherModeH(uint32_t w0, uint32_t w1, GbiCursor&)
{
    if (GbiModeShift::Get(w0) == kModeTlut.shift)
        g_Gbi.tlutMode = w1;
    return GbiFlow::Next;
}

GbiFlow GbiTexture(uint32_t, uint32_t w1, GbiCursor&)
{
    constexpr float kScaleUnit = 1.0f / (1 << 21);
    g_Gbi.textureScaleS = static_cast<float>(GbiTextureScaleS::Get(w1)) * kScaleUnit;
    g_Gbi.textureScaleT = static_cast<float>(GbiTextureScaleT::Get(w1)) * kScaleUnit;
    // quirk: the game's usual scale 0x80008000 has a zero low byte, so it
    // unbinds the texture (0xFFFFFFFF does not); lists select their texture
    // after it.
    if (Bits<0, 7>(w1) == 0 && !g_Presets.textureSuppressed)
        SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    return GbiFlow::Next;
}

GbiFlow GbiSetScissor(uint32_t w0, uint32_t w1, GbiCursor&)
{
    float x0 = static_cast<float>(ScreenCoordinate<GbiRectX>(w0)) * FrameToDisplayX();
    float y0 = static_cast<float>(ScreenCoordinate<GbiRectY>(w0)) * FrameToDisplayY();
    float x1 = static_cast<float>(ScreenCoordinate<GbiRectX>(w1)) * FrameToDisplayX();
    float y1 = static_cast<float>(ScreenCoordinate<GbiRectY>(w1)) * FrameToDisplayY();
    if (x0 == g_Gbi.clipX0 && x1 == g_Gbi.clipX1 && y0 == g_Gbi.clipY0 && y1 == g_Gbi.clipY1)
        return GbiFlow::Next;
    g_Gbi.clipX0 = x0;
    g_Gbi.clipX1 = x1;
    g_Gbi.clipY0 = y0;
    g_Gbi.clipY1 = y1;

    D3DVIEWPORT2 viewport{};
    viewport.dwSize = sizeof viewport;
    viewport.dwX = WholePixels(x0);
    viewport.dwY = WholePixels(y0);
    viewport.dwWidth = WholePixels(x1 - x0);
    viewport.dwHeight = WholePixels(y1 - y0);
    viewport.dvClipX = x0;
    viewport.dvClipY = y0;
    viewport.dvClipWidth = x1 - x0;
    viewport.dvClipHeight = y1 - y0;
    viewport.dvMinZ = 0.0f;
    viewport.dvMaxZ = 1.0f;
    if (g_D3DViewport)
        g_D3DViewport->SetViewport2(&viewport);
    return GbiFlow::Next;
}

GbiFlow GbiSetFillColor(uint32_t, uint32_t, GbiCursor&)
{
    return GbiFlow::Next;
}

GbiFlow GbiSetFogColor(uint32_t, uint32_t w1, GbiCursor&)
{
    g_Gbi.fogColour = ColourOf(w1);
    SetRenderStateChecked(D3DRENDERSTATE_FOGCOLOR, w1 >> 8);
    return GbiFlow::Next;
}

GbiFlow GbiSetPrimColor(uint32_t, uint32_t w1, GbiCursor&)
{
    g_Gbi.primColour = ColourOf(w1);
    return GbiFlow::Next;
}

GbiFlow GbiSetEnvColor(uint32_t, uint32_t w1, GbiCursor&)
{
    g_Gbi.envColour = ColourOf(w1);
    return GbiFlow::Next;
}

GbiFlow GbiSetColourImage(uint32_t w0, uint32_t w1, GbiCursor&)
{
    // Every pixel coordinate that follows is a pixel of this frame; the
    // frame buffer itself is the device's back buffer.
    g_Gbi.frame = ConsoleFrameFromColourImage(GbiCommand{w0, w1});
    return GbiFlow::Next;
}

GbiFlow GbiModifyVtx(uint32_t w0, uint32_t w1, GbiCursor&)
{
    uint32_t entry = GbiModifyEntry::Get(w0) / 2;
    // mended: the vertex entry was not checked against the buffer.
    if (entry >= kVertexBufferSize)
        return StopList("G_MODIFYVTX", "vertex %u outside the buffer", entry);
    VertexRecord& v = g_Geometry.vertices[entry];
    switch (GbiModifyWhat::Get(w0)) {
    case kModifyTexCoords:
        v.s = static_cast<float>(GbiModifyS::GetSigned(w1)) / 32.0f;
        v.t = static_cast<float>(GbiModifyT::GetSigned(w1)) / 32.0f;
        break;
    case kModifyScreen:
        DebugPrintf("Warning: G_MWO_POINT_SCREEN  not implemented.\n");
        break;
    case kModifyZScreen:
        DebugPrintf("Warning: G_MWO_POINT_ZSCREEN  not implemented.\n");
        break;
    default:
        // The colour form (0x10) is not used by the game and is ignored.
        break;
    }
    return GbiFlow::Next;
}
