// The private opcodes 0xA7 to 0xAE: texture selection through the texture
// cache, texture offsets, the depth clear, palettes and the render presets.
//
// The presets are modes of this platform that decide how vertex colour,
// alpha, fog and blending are formed; the shading and the drawing read them.
// They persist across lists and frames; only the end of a list touches them,
// and only while the auto-reset flag is set. A palette set by G_SETTLUT16 or
// G_SETTLUT256 waits until a texture has to be built, and is then converted
// into the texture pixel layout for the texel converter.
#include <algorithm>
#include <cstring>
#include <utility>

#include "console/debug_print.h"
#include "render/d3d_device.h"
#include "render/display_globals.h"
#include "render/display_list_internal.h"
#include "render/text_texels.h"
#include "render/texture_cache.h"

// Preset modes persist across lists and frames; EndOfListReset clears some of them, and only while
// autoReset is set.
PresetState g_Presets;
CurrentTexture g_CurrentTexture;
// The palette waiting for conversion: address, entry count (16, 256, or 0 when none waits) and the
// palette mode taken when it was set.
PendingTlut g_PendingTlut;
// 0 leaves the tint alone; 1 to 4 pick a tint on the next tinted texture command, and the count
// keeps rising past 4 until a preset re-arms it.
uint32_t g_DebugTintCounter;

namespace {

// While textures are suppressed the handle is not sent, but the current texture still takes this
// slot, so its size and offsets are ready for the draws. Slots marked as never expiring keep that
// mark.
void BindSlot(int32_t k)
{
    TextureCacheSlot& slot = g_TextureCache[k];
    if (g_TexCapsAlpha) {
        SetRenderStateChecked(D3DRENDERSTATE_TEXTUREADDRESSU,
                              slot.sMode ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        SetRenderStateChecked(D3DRENDERSTATE_TEXTUREADDRESSV,
                              slot.tMode ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    }
    if (!g_Presets.textureSuppressed)
        SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, slot.handle);
    g_CurrentTexture.slot = k;
    if (slot.lastUse != kTextureNeverExpires)
        slot.lastUse = g_TextureFrame;
    g_CurrentTexture.width = slot.width;
    g_CurrentTexture.height = slot.height;
    g_CurrentTexture.inverseWidth = slot.inverseWidth;
    g_CurrentTexture.inverseHeight = slot.inverseHeight;
    g_CurrentTexture.uOffset = slot.uOffset;
    g_CurrentTexture.vOffset = slot.vOffset;
}

void DropTexture()
{
    SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    DebugPrintf("Makematn64 failed.\n");
    g_CurrentTexture = CurrentTexture{};
}

// The key holds the palette address, so the same texels under another palette find or build a
// different slot.
void SelectTexels(uint32_t w0, console::Addr texels)
{
    uint32_t height = GbiTexHeight::Get(w0);
    uint32_t width = GbiTexWidth::Get(w0);
    uint32_t size = GbiTexSize::Get(w0);
    uint32_t format = GbiTexFormat::Get(w0);
    uint32_t sMode = GbiTexSMode::Get(w0);
    uint32_t tMode = GbiTexTMode::Get(w0);
    uint32_t tlutMode = g_Gbi.tlutMode;
    // Format 0 and size 0 with no palette mode are keyed and built as size 3.
    if (tlutMode == 0 && size == 0 && format == 0)
        size = 3;
    // A palette still pending is the one a build would convert and use.
    uint32_t palette = g_PendingTlut.size ? g_PendingTlut.address : g_TlutAddress;
    TextureKey key = MakeTextureKey(width, height, format, size, tlutMode, texels, sMode, tMode, palette);

    int32_t hit = FindTextureSlot(key);
    if (hit >= 0) {
        BindSlot(hit);
        return;
    }
    // A palette is converted only when a texture that may use it is built,
    // in the layout of the device's texture format.
    SelectTextureFormatOnce(g_D3DDevice);
    ConvertPendingTlut();
    // The new slot is bound only when the build succeeds and its index lies in the cache;
    // otherwise no texture is bound.
    if (MakeMatN64(width, height, format, size, tlutMode, texels, sMode, tMode) &&
        g_NewTextureSlot < static_cast<uint32_t>(kTextureCacheSlots)) {
        BindSlot(static_cast<int32_t>(g_NewTextureSlot));
        return;
    }
    DropTexture();
}

// With bytes at 0 no texel address counts as text.
uint32_t g_TextTexelsFirst = 0;
uint32_t g_TextTexelsBytes = 0;

void SelectTexture(uint32_t w0, uint32_t w1)
{
    console::Addr texels = ResolveSegmented(w1);
    SelectTexels(w0, texels);
    // The unsigned difference tests first <= texels < first + bytes in one compare: with first
    // 0x1000 and bytes 0x200, 0x0FFF wraps to 0xFFFFFFFF and is not text.
    g_CurrentTexture.text = g_CurrentTexture.slot >= 0 && texels - g_TextTexelsFirst < g_TextTexelsBytes;
}

// Counter 1 sets the primitive colour to the first, all-zero entry and moves to 2; from 5 on no
// tint is set.
void DebugTintStep()
{
    static constexpr RgbaColour kTints[4] = {
        {0, 0, 0, 0}, {127, 255, 0, 96}, {0, 255, 0, 96}, {0, 0, 255, 96}};
    if (g_DebugTintCounter >= 1 && g_DebugTintCounter <= 4)
        g_Gbi.primColour = kTints[g_DebugTintCounter - 1];
    if (g_DebugTintCounter != 0)
        ++g_DebugTintCounter;
}

// mended: presets 2, 4, 6 and 11 switch their colour modes on whatever the
// argument, and nothing else ever clears the environment-alpha mode: after
// the HUD's first "11 off" every vertex took the environment alpha, frame
// after frame. An argument of 0 switches the mode off; the draws that need
// a mode their "off" left on ask for it themselves.
void ApplyPreset(uint32_t preset, uint32_t arg)
{
    PresetState& p = g_Presets;
    // Several presets use the argument as a value rather than as on or off.
    bool on = arg != 0;
    switch (preset) {
    // The mode is switched on and the argument stored as the alpha whatever its value; blending is
    // set to source alpha and depth writes go off.
    case kPresetConstantAlpha:
        SetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        SetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 0);
        p.constantAlpha = static_cast<uint8_t>(arg);
        p.constantAlphaMode = true;
        break;
    // Only blending is switched off; the blend factors earlier presets set are left as they are.
    case kPresetOpaque:
        SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 1);
        p.constantAlphaMode = false;
        break;
    // Clearing autoReset keeps this mode across the end of the list until a preset sets autoReset
    // again.
    case kPresetEnvColour:
        p.envColourMode = on;
        p.autoReset = 0;
        break;
    case kPresetColourKey:
        SetRenderStateChecked(D3DRENDERSTATE_COLORKEYENABLE, on ? 1 : 0);
        break;
    case kPresetPrimColour:
        p.primColourMode = on;
        p.autoReset = 0;
        break;
    // Off disables blending but leaves the source-alpha, one factors in place.
    case kPresetPremultiply:
        p.autoReset = 0;
        if (on) {
            SetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            SetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
            SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        } else {
            SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        }
        p.premultiplyMode = on;
        break;
    case kPresetModulate:
        p.modulateMode = on;
        p.autoReset = 0;
        break;
    case kPresetAlphaAsFog:
        p.alphaAsFog = static_cast<uint8_t>(arg);
        break;
    case kPresetConstantDepth:
        // The argument is taken as 0 to 255ths of the depth range, 128 giving about 0.502; 255 is
        // kept just under 1.0 rather than exactly 1.0.
        p.constantDepth = arg == 255 ? 0.9999995f : static_cast<float>(arg) / 255.0f;
        break;
    // Arms the end-of-list reset and clears three modes now; the premultiply mode waits for that
    // reset.
    case kPresetAutoReset:
        p.autoReset = 1;
        p.primColourMode = false;
        p.envColourMode = false;
        p.modulateMode = false;
        break;
    // The texture handle is cleared without setting textureSuppressed, so the next texture command
    // binds its slot again.
    case kPresetPrimModulate:
        SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, 0);
        p.autoReset = 1;
        p.primColourMode = true;
        p.modulateMode = true;
        break;
    case kPresetEnvAlpha:
        p.envAlphaMode = on;
        p.autoReset = 0;
        break;
    // The fog colour is the primitive colour at this moment; a later primitive colour does not
    // reach the fog.
    case kPresetPrimFog:
        p.primFogMode = on;
        if (on)
            SetRenderStateChecked(D3DRENDERSTATE_FOGCOLOR, Rgb24(g_Gbi.primColour));
        break;
    case kPresetZWrite:
        SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, on ? 1 : 0);
        break;
    // Argument 0 gives less, any other less-or-equal, and kZCompareEqual then replaces that with
    // equal; the order matters, and the state cache drops the repeated set.
    case kPresetZCompare:
        SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, on ? D3DCMP_LESSEQUAL : D3DCMP_LESS);
        if (arg == kZCompareEqual)
            SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_EQUAL);
        break;
    // Mode 1 keeps the bound slot as the overlay; mode 2 turns 16-entry RGBA palettes into
    // inverted colours when they are converted.
    case kPresetTwoPass:
        p.twoPassMode = static_cast<uint8_t>(arg);
        if (arg == 1)
            p.overlaySlot = g_CurrentTexture.slot;
        break;
    case kPresetRectBlend:
        p.rectBlend = on ? 1 : 0;
        break;
    case kPresetDebugTint:
        g_DebugTintCounter = on ? 1 : 0;
        break;
    default:  // 16 and numbers above 18
        break;
    }
}

// Each channel must already fit its field in the layout; the channels are only shifted and
// combined.
uint16_t Place(uint32_t r, uint32_t g, uint32_t b)
{
    const TexturePixelLayout& l = g_TexturePixelLayout;
    return static_cast<uint16_t>(r << l.redShift | g << l.greenShift | b << l.blueShift);
}

// channel() saturates from intensity 64 up: with a maximum of 31, intensity 32 gives 15. A nonzero
// intensity that rounds every channel to 0, such as 1, becomes 1, so 0 stays only for intensity 0.
uint16_t ConvertIntensity(uint8_t intensity)
{
    if (intensity == 0)
        return 0;
    const TexturePixelLayout& l = g_TexturePixelLayout;
    auto channel = [intensity](uint32_t max) { return std::min(max, max * intensity >> 6); };
    uint16_t pixel = Place(channel(l.redMax), channel(l.greenMax), channel(l.blueMax));
    return pixel ? pixel : 1;
}

// The entry is 5-5-5-1: 0xF801 gives red 31, green 0, blue 0, alpha 1. Inverted 16-entry palettes
// ignore alpha and may give 0. Otherwise, a clear entry gives 0. A 16-entry black gets blue 1, and
// any other result of 0 becomes 1.
uint16_t ConvertRgba(uint16_t v, uint32_t entries)
{
    uint32_t r = v >> 11, g = (v >> 6) & 31, b = (v >> 1) & 31, alpha = v & 1;
    uint32_t widen = g_TexturePixelLayout.greenWiden;
    if (entries == 16 && g_Presets.twoPassMode == 2)
        return Place(31 - r, (31 - g) << widen, 31 - b);
    if (alpha == 0)
        return 0;
    if (entries == 16) {
        if (r == 0 && b == 0)
            b = 1;
        return Place(r, g << widen, b);
    }
    uint16_t pixel = Place(r, g << widen, b);
    return pixel ? pixel : 1;
}

// The current palette address changes even when the mode has no conversion or the range check
// fails, so later texture keys use it either way.
void ConvertTlut(uint32_t entries)
{
    g_TlutAddress = g_PendingTlut.address;
    uint32_t mode = g_PendingTlut.mode;
    if (mode != kTlutRgba16 && mode != kTlutIa16)
        return;
    const auto* source = static_cast<const uint8_t*>(ConsoleRange(g_PendingTlut.address, entries * 2));
    if (!source) {
        DebugPrintf("palette at 0x%08X is outside console memory\n", g_PendingTlut.address);
        return;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        uint16_t v;
        std::memcpy(&v, source + 2 * i, 2);
        // For intensity entries only the entry's first byte is read; v is used only by RGBA
        // entries.
        g_ConvertedTlut[i] = mode == kTlutIa16 ? ConvertIntensity(source[2 * i]) : ConvertRgba(v, entries);
    }
}

// Only records the palette; the range is checked now so a bad address stops the list at this
// command. A later palette replaces one still pending, which is then never converted.
GbiFlow SetPendingTlut(const char* command, uint32_t w1, uint32_t entries)
{
    console::Addr address = ResolveSegmented(w1);
    // mended: palette addresses of data-file lists were read unchecked.
    if (!ConsoleRange(address, entries * 2))
        return StopList(command, "palette address 0x%08X outside console memory", address);
    g_PendingTlut = {address, entries, g_Gbi.tlutMode};
    return GbiFlow::Next;
}

}  // namespace

void SetTextTextureRange(uint32_t first, uint32_t bytes)
{
    g_TextTexelsFirst = first;
    g_TextTexelsBytes = bytes;
}

// Out-of-range slots give 0, the handle other code here sends for no texture.
uint32_t SlotHandle(int32_t slot)
{
    return slot >= 0 && slot < kTextureCacheSlots ? g_TextureCache[slot].handle : 0;
}

// Clears four colour modes, premultiply among them, but not the environment-alpha mode, and leaves
// the render states premultiply set.
void EndOfListReset()
{
    if (!g_Presets.autoReset)
        return;
    g_Presets.primColourMode = false;
    g_Presets.envColourMode = false;
    g_Presets.premultiplyMode = false;
    g_Presets.modulateMode = false;
}

// Lists the four colour modes that are on, comma-separated: environment colour and modulate give
// "environment colour, modulate"; none on gives an empty string.
std::string ColourModesOn(const PresetState& p)
{
    std::string on;
    for (const auto& [mode, name] :
         {std::pair{p.envColourMode, "environment colour"}, std::pair{p.primColourMode, "primitive colour"},
          std::pair{p.modulateMode, "modulate"}, std::pair{p.envAlphaMode, "environment alpha"}})
        if (mode)
            on += std::string(on.empty() ? "" : ", ") + name;
    return on;
}

void ConvertTlut16()
{
    ConvertTlut(16);
}

void ConvertTlut256()
{
    ConvertTlut(256);
}

// Sizes other than 16 and 256 convert nothing; zeroing the size means each pending palette is
// converted at most once.
void ConvertPendingTlut()
{
    if (g_PendingTlut.size == 16)
        ConvertTlut16();
    else if (g_PendingTlut.size == 256)
        ConvertTlut256();
    g_PendingTlut.size = 0;
}

// ---- Handlers ----

GbiFlow GbiSetTexture(uint32_t w0, uint32_t w1, GbiCursor&)
{
    SelectTexture(w0, w1);
    return GbiFlow::Next;
}

GbiFlow GbiSetTextureTinted(uint32_t w0, uint32_t w1, GbiCursor&)
{
    DebugTintStep();
    // The tint is set before the texture is chosen.
    SelectTexture(w0, w1);
    return GbiFlow::Next;
}

// Offsets are in 127ths, so 64 gives about 0.504. They are written to the slot as well, so binding
// the slot again restores them; without a bound slot the command is ignored.
GbiFlow GbiTexOffset(uint32_t, uint32_t w1, GbiCursor&)
{
    int32_t slot = g_CurrentTexture.slot;
    if (slot < 0 || slot >= kTextureCacheSlots)
        return GbiFlow::Next;
    float u = static_cast<float>(GbiTexOffsetU::Get(w1)) / 127.0f;
    float v = static_cast<float>(GbiTexOffsetV::Get(w1)) / 127.0f;
    g_CurrentTexture.uOffset = u;
    g_CurrentTexture.vOffset = v;
    g_TextureCache[slot].uOffset = u;
    g_TextureCache[slot].vOffset = v;
    return GbiFlow::Next;
}

GbiFlow GbiClearZBuffer(uint32_t, uint32_t w1, GbiCursor&)
{
    if (!g_D3DDevice)
        return GbiFlow::Next;
    DebugPrintf("clearing zbuf to %d\n", static_cast<int>(w1));
    // Depth is w1 in 16384ths: 16384 gives 1.0 and 8192 gives 0.5.
    ClearZBuffer(static_cast<float>(w1) / 16384.0f);
    return GbiFlow::Next;
}

GbiFlow GbiRenderPreset(uint32_t w0, uint32_t w1, GbiCursor&)
{
    // The preset number is the whole of w1; the argument is the low byte of w0.
    ApplyPreset(w1, GbiPresetArgument::Get(w0));
    return GbiFlow::Next;
}

GbiFlow GbiNoTexture(uint32_t, uint32_t w1, GbiCursor&)
{
    // Zero lifts the suppression but binds nothing; the next texture command binds its slot.
    if (w1 != 0) {
        SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, 0);
        g_Presets.textureSuppressed = true;
    } else {
        g_Presets.textureSuppressed = false;
    }
    return GbiFlow::Next;
}

GbiFlow GbiSetTlut256(uint32_t, uint32_t w1, GbiCursor&)
{
    return SetPendingTlut("G_SETTLUT256", w1, 256);
}

GbiFlow GbiSetTlut16(uint32_t, uint32_t w1, GbiCursor&)
{
    return SetPendingTlut("G_SETTLUT16", w1, 16);
}
