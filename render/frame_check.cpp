// The frame check of frame_check.h.
#include "render/frame_check.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/debug_print.h"
#include "host/env_setting.h"
#include "render/d3d_device.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/texture_cache.h"

namespace {

// Render states 1 to 48 are the ones taken and restored; `states` is indexed by the state number
// itself, so slot 0 is never read or written by the loops.
constexpr uint32_t kFirstState = 1, kLastState = 48;

// The modes a list may leave behind for the next.
struct Modes {
    PresetState presets;
    DWORD states[kLastState + 1];
};

// Copies the presets and then asks the device for each state in the range, one call per state;
// `m{}` starts every slot at zero.
Modes TakeModes()
{
    Modes m{};
    m.presets = g_Presets;
    for (uint32_t s = kFirstState; s <= kLastState; ++s)
        g_D3DDevice->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &m.states[s]);
    return m;
}

// Only states that differ from what the device reports now are set, which keeps the number of
// calls down. The cache is then forgotten so that it holds no values from before these sets.
void PutModes(const Modes& m)
{
    g_Presets = m.presets;
    for (uint32_t s = kFirstState; s <= kLastState; ++s) {
        DWORD now = 0;
        g_D3DDevice->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &now);
        if (now != m.states[s])
            g_D3DDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), m.states[s]);
    }
    ForgetRenderStateCache();
}

// Everything else the interpreter keeps, so that both drawings start alike
// and the frame goes on as the first left it.
struct Registers {
    GbiState gbi;
    GeometryState geometry;
    CurrentTexture texture;
    PendingTlut pending;
    uint32_t tlutAddress;
    uint16_t convertedTlut[256];
    uint32_t tintCounter;
    DisplayListStats stats;
};

// Take and Put copy the same eight members, including the 256-entry converted palette; a member
// added to Registers has to be added to both, or the second drawing starts from stale state.
void Take(Registers& r)
{
    r.gbi = g_Gbi;
    r.geometry = g_Geometry;
    r.texture = g_CurrentTexture;
    r.pending = g_PendingTlut;
    r.tlutAddress = g_TlutAddress;
    std::memcpy(r.convertedTlut, g_ConvertedTlut, sizeof r.convertedTlut);
    r.tintCounter = g_DebugTintCounter;
    r.stats = g_DisplayListStats;
}

void Put(const Registers& r)
{
    g_Gbi = r.gbi;
    g_Geometry = r.geometry;
    g_CurrentTexture = r.texture;
    g_PendingTlut = r.pending;
    g_TlutAddress = r.tlutAddress;
    std::memcpy(g_ConvertedTlut, r.convertedTlut, sizeof r.convertedTlut);
    g_DebugTintCounter = r.tintCounter;
    g_DisplayListStats = r.stats;
}

struct Pixels {
    std::vector<std::byte> bytes;
    LONG pitch = 0;
    DWORD width = 0, bytesPerPixel = 0;
};

// Keeps pitch × height bytes, row padding included. A null surface or a failed lock gives an empty
// Pixels, which Write and Compare both skip.
Pixels Read(IDirectDrawSurface* surface)
{
    Pixels p;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    if (!surface || FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr)))
        return p;
    p.pitch = d.lPitch;
    p.width = d.dwWidth;
    p.bytesPerPixel = d.ddpfPixelFormat.dwRGBBitCount / 8;
    const auto* from = static_cast<const std::byte*>(d.lpSurface);
    p.bytes.assign(from, from + static_cast<size_t>(d.lPitch) * d.dwHeight);
    surface->Unlock(nullptr);
    return p;
}

void Write(IDirectDrawSurface* surface, const Pixels& p)
{
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    if (p.bytes.empty() || FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr)))
        return;
    // Bytes are written back only when the locked surface still has the same pitch × height as
    // when they were read; otherwise the surface is left as it is.
    if (static_cast<size_t>(d.lPitch) * d.dwHeight == p.bytes.size())
        std::memcpy(d.lpSurface, p.bytes.data(), p.bytes.size());
    surface->Unlock(nullptr);
}

// Logs the pixels of `second` that differ from `first`.
void Compare(const Pixels& first, const Pixels& second)
{
    if (first.bytes.size() != second.bytes.size() || first.bytes.empty() || first.bytesPerPixel == 0)
        return;
    // Only width × bytesPerPixel bytes of each row are compared, so row padding is ignored. For
    // example, 320 pixels of 2 bytes with a pitch of 704 compares 640 bytes per row.
    const size_t rowBytes = static_cast<size_t>(first.width) * first.bytesPerPixel;
    const size_t rows = first.bytes.size() / static_cast<size_t>(first.pitch);
    long differing = 0;
    size_t firstX = 0, firstY = 0;
    for (size_t y = 0; y < rows; ++y) {
        const std::byte* a = first.bytes.data() + y * static_cast<size_t>(first.pitch);
        const std::byte* b = second.bytes.data() + y * static_cast<size_t>(first.pitch);
        // A whole row that matches is skipped before the slower per-pixel scan.
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        for (size_t x = 0; x < first.width; ++x) {
            if (std::memcmp(a + x * first.bytesPerPixel, b + x * first.bytesPerPixel, first.bytesPerPixel) ==
                0)
                continue;
            // Every differing pixel is counted, and only the first one in row order keeps its
            // position.
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (differing > 0)
        DebugPrintf(
            "frame check: %ld pixels differ when drawn from the first frame's modes (first at %zu,%zu)\n",
            differing, firstX, firstY);
}

}  // namespace

bool FrameCheckWanted()
{
    // The switch is read on the first call only; the static keeps that answer for the rest of the
    // run.
    static const bool wanted = host::SwitchSetting("QUARNEL_TEST_FRAME_CHECK");
    return wanted;
}

void RunFrameListChecked(const GbiCommand* list, IDirectDrawSurface* colour, IDirectDrawSurface* depth)
{
    // Without a device or a colour surface there is nothing to take or compare, so the list is
    // drawn once, as normal.
    if (!g_D3DDevice || !colour) {
        RunDisplayList(list);
        return;
    }
    static std::optional<Modes> s_firstModes;
    // The modes at the first checked call become the reference for every later frame.
    if (!s_firstModes) {
        s_firstModes = TakeModes();
        DebugPrintf("frame check: every frame is drawn again from the first frame's modes\n");
    }
    static Registers s_before, s_after;
    // The state and pixels from before the list runs are what the second drawing starts from.
    const Modes before = TakeModes();
    Take(s_before);
    const Pixels colourBefore = Read(colour), depthBefore = Read(depth);

    RunDisplayList(list);
    const Modes after = TakeModes();
    // A mode on at the end of the frame is on at the start of the next, over
    // whatever draws there without setting it.
    if (const std::string left = ColourModesOn(after.presets); !left.empty())
        DebugPrintf("frame check: the frame ends with colour modes on: %s\n", left.c_str());
    Take(s_after);
    const Pixels colourAfter = Read(colour), depthAfter = Read(depth);

    // The second drawing: the same registers and pixels, the first frame's
    // modes; the bound texture is the list's own business and stays.
    Put(s_before);
    Modes start = *s_firstModes;
    // The texture handle is kept as it stood just before this frame, not as it was in the first
    // frame.
    start.states[D3DRENDERSTATE_TEXTUREHANDLE] = before.states[D3DRENDERSTATE_TEXTUREHANDLE];
    PutModes(start);
    Write(colour, colourBefore);
    Write(depth, depthBefore);
    RunDisplayList(list);
    Compare(colourAfter, Read(colour));

    // Registers, modes, colour and depth all go back to the first drawing's results. Only colour
    // was compared, but the depth left by the second drawing is overwritten too.
    Put(s_after);
    PutModes(after);
    Write(colour, colourAfter);
    Write(depth, depthAfter);
}
