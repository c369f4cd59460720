/*
 * Keeps the front end's panel stack: up to kPanelStackSize entries, each a descriptor, flags and a
 * counter, with g_PanelRunning marking the entry whose callback is running and g_PanelFocus the
 * entry that reads the pads. InsertPanel and OpenPanel add entries, and ClosePanel marks them
 * closing or removes overlays at once. TickClosingPanels counts the closing ones down, and
 * RunPanels then creates, destroys and updates entries; DrawPanels draws the live ones from the
 * bottom up. Every shift of the array moves the running and focus indices with it, so callbacks
 * may insert or close entries while the stack is being walked. The screen fade is a panel built on
 * these same calls.
 */
#include "frontend/panels.h"

#include <algorithm>
#include <iterator>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/pak_dialogs.h"
#include "frontend/text_bank.h"
#include "present/frame/clear_screen.h"
#include "present/frame/game_frame.h"
#include "race/viewports.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

PanelStack g_PanelStack;
uint32_t g_PanelCount;
// kNoPanel (-5) lies below every position code, so each ">= 0" test on the running or focus index
// rejects it.
int32_t g_PanelRunning = kNoPanel;
int32_t g_PanelFocus = kNoPanel;
uint32_t g_FrontEndClearScreen;

namespace {

constexpr int32_t kRaceStartSound = 15;

// With nothing but the fade on the stack no page holds a text: the bank of
// the language a loaded save names comes in here. Every tag loads the one
// bank, which then calls itself English; the save's tag is taken as
// switched to, or a save naming another language would reload the bank on
// every fade.
void SwitchToLoadedLanguage()
{
    HandleHeapNop();
    if (g_LoadedLanguageTag == 0 || g_LoadedLanguageTag == TextBankLanguage())
        return;
    LoadTextBank(g_LoadedLanguageTag);
    g_LoadedLanguageTag = TextBankLanguage();
}

// Turns a position code into an index. With no panel running, the running index falls back to the
// bottom and "above running" falls back to the top: with a count of 3 and nothing running, these
// give 0 and 3. Indices of 0 and above pass through unchanged, and callers bound them.
int32_t ResolvePanelPosition(int32_t position)
{
    switch (position) {
    case kPanelBottom:
        return 0;
    case kPanelRunningIndex:
        return g_PanelRunning >= 0 ? g_PanelRunning : 0;
    case kPanelAboveRunning:
        return g_PanelRunning >= 0 ? g_PanelRunning + 1 : static_cast<int32_t>(g_PanelCount);
    case kPanelTop:
        return static_cast<int32_t>(g_PanelCount);
    default:
        return position;
    }
}

// Shifts the entries above index down by one and zeroes the freed top slot. It leaves the running
// and focus indices alone, so callers adjust them before calling.
void RemoveEntry(int32_t index)
{
    for (int32_t i = index; i + 1 < static_cast<int32_t>(g_PanelCount); ++i)
        g_PanelStack[i] = g_PanelStack[i + 1];
    --g_PanelCount;
    g_PanelStack[g_PanelCount] = {};
}

// Runs one callback with the running index set, and returns the index the
// entry has afterwards (the callback may insert beneath it).
int32_t RunCallback(int32_t index, void (*callback)())
{
    const int32_t outer = g_PanelRunning;  // an overlay opened from inside a callback
    g_PanelRunning = index;
    if (callback)
        callback();
    // Reading the running index back picks up any shift made while the callback ran: an insertion
    // beneath entry 2 moves that entry to 3, and the caller continues from 3.
    index = g_PanelRunning;
    g_PanelRunning = outer < 0 ? kNoPanel : outer;
    return index;
}

}  // namespace

void ResetPanels()
{
    std::fill(std::begin(g_PanelStack), std::end(g_PanelStack), PanelEntry{});
    g_PanelCount = 0;
    g_PanelRunning = kNoPanel;
    g_PanelFocus = kNoPanel;
}

bool InsertPanel(const PanelDescriptor* descriptor, int32_t position, uint32_t options)
{
    // mended: an insertion into a full stack wrote past its eighth entry; it is
    // refused and reported instead.
    if (g_PanelCount >= kPanelStackSize) {
        DebugPrintf("PANEL STACK FULL!\n");
        return false;
    }
    // The clamp keeps the stack free of gaps: with 2 entries, position 5 inserts at 2.
    const int32_t index = std::clamp(ResolvePanelPosition(position), 0, static_cast<int32_t>(g_PanelCount));
    // Indices at or above the insertion point move up with their entries, so the focused and
    // running indices still name the same descriptors.
    if (g_PanelFocus >= index)
        ++g_PanelFocus;
    if (g_PanelRunning >= index)
        ++g_PanelRunning;
    for (int32_t i = static_cast<int32_t>(g_PanelCount); i > index; --i)
        g_PanelStack[i] = g_PanelStack[i - 1];
    ++g_PanelCount;
    // The new entry waits for RunPanels to call create, which also sets its counter.
    g_PanelStack[index] = {descriptor, kPanelNeedsCreate, 0};
    if (options & 1)
        g_PanelFocus = index;
    return true;
}

void ClosePanel(const PanelDescriptor* descriptor)
{
    for (int32_t i = 0; i < static_cast<int32_t>(g_PanelCount); ++i) {
        if (g_PanelStack[i].descriptor != descriptor)
            continue;
        // Overlays are destroyed and removed at once. The focus index drops when it is at or above
        // i, and the running index only when it is above i.
        if (g_PanelStack[i].flags & kPanelOverlay) {
            if (descriptor && descriptor->destroy)
                descriptor->destroy();
            if (g_PanelFocus >= i)
                --g_PanelFocus;
            if (g_PanelRunning > i)
                --g_PanelRunning;
            RemoveEntry(i);
            // Re-examines slot i, which RemoveEntry has just filled with the next entry.
            --i;
        } else {
            // The entry stays on the stack while TickClosingPanels counts 3, 2, 1, 0 and then
            // marks it for destruction on the fifth tick. Until then the update and draw passes
            // skip it.
            g_PanelStack[i].flags |= kPanelClosing;
            g_PanelStack[i].counter = 3;
        }
    }
}

void FocusPanel(const PanelDescriptor* descriptor)
{
    // The first match from the bottom wins, and an absent descriptor leaves no panel focused. The
    // entry's focus flag only changes at the end of the next RunPanels.
    g_PanelFocus = kNoPanel;
    for (uint32_t i = 0; i < g_PanelCount; ++i) {
        if (g_PanelStack[i].descriptor == descriptor) {
            g_PanelFocus = static_cast<int32_t>(i);
            return;
        }
    }
}

bool IsPanelOpen(const PanelDescriptor* descriptor)
{
    if (!descriptor)
        return false;
    // Closing entries count as open until RunPanels destroys them.
    for (uint32_t i = 0; i < g_PanelCount; ++i)
        if (g_PanelStack[i].descriptor == descriptor)
            return true;
    return false;
}

uint32_t PanelCount()
{
    return g_PanelCount;
}

const PanelDescriptor* PanelAt(int32_t position, uint32_t* flagsOut)
{
    const int32_t index = ResolvePanelPosition(position);
    if (index < 0 || index >= static_cast<int32_t>(g_PanelCount))
        return nullptr;
    // flagsOut is written only when an entry is found.
    if (flagsOut)
        *flagsOut = g_PanelStack[index].flags;
    return g_PanelStack[index].descriptor;
}

const PanelDescriptor* CurrentPanel()
{
    if (g_PanelRunning < 0 || g_PanelRunning >= static_cast<int32_t>(g_PanelCount))
        return nullptr;
    return g_PanelStack[g_PanelRunning].descriptor;
}

const PanelDescriptor* FocusedPanel()
{
    if (g_PanelFocus < 0 || g_PanelFocus >= static_cast<int32_t>(g_PanelCount))
        return nullptr;
    return g_PanelStack[g_PanelFocus].descriptor;
}

bool PanelHasFocus()
{
    // Tests the entry's flag rather than g_PanelFocus, so a focus change made during a run takes
    // effect from the next run.
    return g_PanelRunning >= 0 && g_PanelRunning < static_cast<int32_t>(g_PanelCount) &&
           (g_PanelStack[g_PanelRunning].flags & kPanelFocus);
}

bool RunPanels()
{
    // First pass: creates new entries and destroys marked ones. i advances only after a create,
    // because RemoveEntry pulls the next entry into slot i.
    for (int32_t i = 0; i < static_cast<int32_t>(g_PanelCount);) {
        PanelEntry& entry = g_PanelStack[i];
        if (entry.flags & kPanelNeedsCreate) {
            i = RunCallback(i, entry.descriptor ? entry.descriptor->create : nullptr);
            g_PanelStack[i].flags &= ~kPanelNeedsCreate;
            // The counter starts at the period's low byte, so the update pass below runs a new
            // panel in this same run. With a period of 4, the counter becomes 5, which is at least
            // 4, and the update runs; the counter resets to 0, the next three runs leave it at 1,
            // 2 and 3, and the fourth run updates again.
            g_PanelStack[i].counter = g_PanelStack[i].descriptor
                                          ? static_cast<int32_t>(g_PanelStack[i].descriptor->period & 0xFF)
                                          : 0;
            ++i;
        } else if (entry.flags & kPanelDestroyNow) {
            RunCallback(i, entry.descriptor ? entry.descriptor->destroy : nullptr);
            if (g_PanelFocus >= i)
                --g_PanelFocus;
            RemoveEntry(i);
        } else {
            ++i;
        }
    }
    // Second pass: updates each live entry whose counter reaches its period. The pads are read
    // just before a focused entry's update.
    for (int32_t i = 0; i < static_cast<int32_t>(g_PanelCount); ++i) {
        PanelEntry& entry = g_PanelStack[i];
        if (entry.flags & (kPanelNeedsCreate | kPanelClosing))
            continue;
        // An entry with no descriptor counts as period 1, so it is due on every run.
        const int32_t period = entry.descriptor ? static_cast<int32_t>(entry.descriptor->period) : 1;
        if (++entry.counter < period)
            continue;
        entry.counter = 0;
        if (entry.flags & kPanelFocus)
            ReadMenuPads();
        i = RunCallback(i, entry.descriptor ? entry.descriptor->update : nullptr);
    }
    // Third pass: moves the focus flag to the entry at g_PanelFocus, where PanelHasFocus sees it
    // during the next run.
    for (int32_t i = 0; i < static_cast<int32_t>(g_PanelCount); ++i) {
        if (i == g_PanelFocus)
            g_PanelStack[i].flags |= kPanelFocus;
        else
            g_PanelStack[i].flags &= ~kPanelFocus;
    }
    return g_PanelCount > 0;
}

namespace {

// The pak dialogs draw their vertices from the front end's own pool of the
// frame parity; the frame's pool is handed back after the pass.
struct PoolSwitch {
    // Set by the first pak dialog entry of a draw pass. Entries drawn after it keep using the
    // front-end pool until the destructor runs at the end of DrawPanels.
    bool made = false;
    uint8_t* ptr = nullptr;
    uint8_t* end = nullptr;

    // Swaps only for the two pak dialog descriptors, and only when the pool for the current parity
    // exists. The frame's pointers are saved for the destructor.
    void For(const PanelDescriptor* panel)
    {
        auto* pool = static_cast<uint8_t*>(g_FrontEndFramePools[g_FrameParity & 1]);
        if (made || !pool || (panel != &PakQuestionPanel && panel != &PakNotesPanel))
            return;
        made = true;
        ptr = g_FramePoolPtr;
        end = g_FramePoolEnd;
        g_FramePoolPtr = pool;
        g_FramePoolEnd = pool + kFrontEndPoolBytes;
    }
    ~PoolSwitch()
    {
        if (!made)
            return;
        g_FramePoolPtr = ptr;
        g_FramePoolEnd = end;
    }
};

}  // namespace

void DrawPanels(bool clearIfNone)
{
    bool drawn = false;
    PoolSwitch pool;
    for (int32_t i = 0; i < static_cast<int32_t>(g_PanelCount); ++i) {
        if (g_PanelStack[i].flags & (kPanelNeedsCreate | kPanelClosing))
            continue;
        pool.For(g_PanelStack[i].descriptor);
        // Each entry starts from the front end's projection and view, both loaded fresh, so one
        // panel's matrices do not carry into the next.
        AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
        AppendGbi(dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
        i = RunCallback(i, g_PanelStack[i].descriptor ? g_PanelStack[i].descriptor->draw : nullptr);
        AppendGbi(dl::PipeSync());
        drawn = true;
    }
    // With no live entry drawn, clearIfNone fills the screen with white.
    if (!drawn && clearIfNone)
        ClearScreenDL(255, 255, 255);
}

void TickClosingPanels()
{
    for (uint32_t i = 0; i < g_PanelCount; ++i) {
        PanelEntry& entry = g_PanelStack[i];
        if (!(entry.flags & kPanelClosing))
            continue;
        if (entry.counter > 0)
            --entry.counter;
        else
            entry.flags |= kPanelDestroyNow;
    }
}

bool OpenPanel(const PanelDescriptor* panel)
{
    if (!panel)
        return false;
    for (int32_t i = 0; i < static_cast<int32_t>(g_PanelCount); ++i) {
        if (g_PanelStack[i].descriptor != panel)
            continue;
        // A live copy refuses the open. A closing copy is destroyed and removed at once, so the
        // new copy starts fresh.
        if (!(g_PanelStack[i].flags & kPanelClosing))
            return false;
        RunCallback(i, panel->destroy);
        if (g_PanelFocus >= i)
            --g_PanelFocus;
        RemoveEntry(i);
        --i;
    }
    if (!InsertPanel(panel, kPanelTop, 0))
        return false;
    // Created at once instead of waiting for RunPanels. The returned index follows the entry if
    // create inserted beneath it.
    const int32_t index = RunCallback(static_cast<int32_t>(g_PanelCount) - 1, panel->create);
    // Marked as an overlay so that ClosePanel removes it without the countdown. Its counter starts
    // as in RunPanels' create path, so its first update comes in the next RunPanels.
    g_PanelStack[index].flags = (g_PanelStack[index].flags & ~kPanelNeedsCreate) | kPanelOverlay;
    g_PanelStack[index].counter = static_cast<int32_t>(panel->period & 0xFF);
    return true;
}

// ---- The screen fade ----

namespace {

struct FadeParams {
    uint32_t a;
    uint32_t outStep;
    uint32_t b;
    uint32_t inStep;
    // Packs red in bits 0-7, green in 8-15 and blue in 16-23, as FadeDraw unpacks it.
    uint32_t colour;
};
// With a step of 4, darkening from 0 passes 255 on the 64th update (252 after 63).
constexpr FadeParams kDefaultFade = {6, 4, 2, 4, 0xFFFFFF};

const PanelDescriptor* g_FadeTarget;
int32_t g_FadePhase;
int32_t g_FadeLevel;
FadeParams g_FadeNow = kDefaultFade;
// SetFadeParams fills g_FadeNext; FadeToPanel moves it into g_FadeNow and resets it, so custom
// parameters last for one fade only.
FadeParams g_FadeNext = kDefaultFade;

void FadeCreate()
{
    g_FadePhase = 0;
    g_FadeLevel = 0;
}

void FadeUpdate()
{
    switch (g_FadePhase) {
    case 0: {
        g_FadeLevel += static_cast<int32_t>(g_FadeNow.outStep);
        // A step of 0, or of 255 or more, ends the darkening on the first update.
        if (g_FadeLevel < 255 && g_FadeNow.outStep != 0 && g_FadeNow.outStep < 255)
            return;
        // mended: closing "up to the fade panel's own entry" closed the fade
        // itself, so it never showed its target; only the panels beneath it close.
        const int32_t own = g_PanelRunning;
        // The entries beneath go through the closing countdown; phase 1 waits until they are gone
        // and the fade sits at the bottom.
        for (int32_t i = 0; i < own; ++i)
            ClosePanel(g_PanelStack[i].descriptor);
        g_FadeLevel = 255;
        g_FadePhase = 1;
        return;
    }
    case 1:
        if (PanelAt(kPanelBottom, nullptr) != &FadePanel)
            return;
        g_FrontEndClearScreen = 1;
        // A count of one means the fade alone remains.
        if (PanelCount() == 1)
            SwitchToLoadedLanguage();
        if (g_FadeTarget)
            InsertPanel(g_FadeTarget, kPanelRunningIndex, 1);
        else
            ClosePanel(&FadePanel);
        g_FadeLevel = 255;
        g_FadePhase = 2;
        return;
    default:
        // Lightening from 255 in steps of 4 leaves 3 after 63 updates and reaches -1 on the 64th,
        // which closes the fade; FadeDraw clamps the level to 0.
        g_FadeLevel -= static_cast<int32_t>(g_FadeNow.inStep);
        if (g_FadeLevel >= 1 && g_FadeNow.inStep != 0 && g_FadeNow.inStep < 255)
            return;
        ClosePanel(&FadePanel);
        return;
    }
}

void FadeDraw()
{
    const int32_t red = g_FadeNow.colour & 0xFF;
    const int32_t green = (g_FadeNow.colour >> 8) & 0xFF;
    const int32_t blue = (g_FadeNow.colour >> 16) & 0xFF;
    // A zero step draws nothing in its phase. Phase 1 always covers the screen fully while the
    // panels beneath are swapped.
    if ((g_FadePhase == 0 && g_FadeNow.outStep) || (g_FadePhase == 2 && g_FadeNow.inStep)) {
        DrawFadeOverlay(std::clamp(g_FadeLevel, 0, 255), red, green, blue);
    } else if (g_FadePhase == 1) {
        DebugPrintf("FADING.............\n");
        DrawFadeOverlay(255, red, green, blue);
    }
}

void NoDestroy()
{
}

}  // namespace

const PanelDescriptor FadePanel = {
    .create = FadeCreate,
    .destroy = NoDestroy,
    .update = FadeUpdate,
    .draw = FadeDraw,
    .period = 1,
};

int32_t FadePhase()
{
    return g_FadePhase;
}

int32_t FadeLevel()
{
    return g_FadeLevel;
}

void SetFadeParams(uint32_t a, uint32_t outStep, uint32_t b, uint32_t inStep, uint32_t colour)
{
    g_FadeNext = {a, outStep, b, inStep, colour};
}

void FadeToPanel(const PanelDescriptor* target, const PanelDescriptor* before)
{
    // An open menu screen with no change of its own pending makes the change
    // itself: its ring flies out and darkens (to a race with its start
    // sound), then it fades to the target through here again.
    MenuScreenState& menu = g_MenuScreen;
    if (IsPanelOpen(&MenuScreenPanel) && menu.exitTarget == nullptr) {
        menu.exitTarget = target;
        menu.exitToRace = target == &RaceStartPanel;
        if (menu.exitToRace)
            SoundPlay(kRaceStartSound, 0.9f, 50000, 64, 0);
        return;
    }
    // An older fade is not an overlay, so it counts down and vanishes while the new fade is
    // inserted.
    if (IsPanelOpen(&FadePanel))
        ClosePanel(&FadePanel);
    g_FadeTarget = target;
    g_FadeNow = g_FadeNext;
    g_FadeNext = kDefaultFade;
    // The fade goes at before's index, beneath that panel, or at the top when before is null or
    // not found.
    int32_t index = static_cast<int32_t>(g_PanelCount);
    for (uint32_t i = 0; i < g_PanelCount; ++i) {
        if (before && g_PanelStack[i].descriptor == before) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    InsertPanel(&FadePanel, index, 1);
}

void DrawFadeOverlay(int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    // Only the low byte of alpha is kept, so callers clamp first, as FadeDraw does.
    const uint32_t a = static_cast<uint32_t>(alpha) & 0xFF;
    const uint32_t rgba = (static_cast<uint32_t>(red) & 0xFF) << 24 |
                          (static_cast<uint32_t>(green) & 0xFF) << 16 |
                          (static_cast<uint32_t>(blue) & 0xFF) << 8 | a;
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeL(kModeRenderMode, alpha >= 255 ? 0x0F0A4000u : 0x005041C8u));
    AppendGbi(dl::SetPrimColor(rgba));
    AppendGbi(dl::SetPrimColor(a));
    AppendGbi(dl::NoTexture(true));
    AppendGbi(dl::RenderPreset(0, a));
    AppendGbi(dl::RenderPreset(8, 1));
    AppendGbi(dl::SetOtherModeH(kModeTexturePersp, 0));
    AppendGbi(dl::SetOtherModeH(kModeColourDither, kColourDitherNoise));
    // The rectangle's corner is the screen size scaled by 4 (quarter pixels) and masked to 12
    // bits.
    AppendGbi(dl::TexRect(0, 0, static_cast<uint32_t>(g_ScreenWidth * 4) & 0xFFF,
                          static_cast<uint32_t>(g_ScreenHeight * 4) & 0xFFF));
    AppendGbi(dl::TexRectOrigin(0, 0));
    AppendGbi(dl::TexRectStep(0, 0));
    // After a sync, perspective, dither, texturing and the presets go back to the values the next
    // draw starts from.
    AppendGbi(dl::PipeSync());
    AppendGbi(dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn));
    AppendGbi(dl::SetOtherModeH(kModeColourDither, 0));
    AppendGbi(dl::RenderPreset(8, 0));
    AppendGbi(dl::NoTexture(false));
    AppendGbi(dl::RenderPreset(1, 1));
}
