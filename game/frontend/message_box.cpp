#include "frontend/message_box.h"

#include <algorithm>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/frontend_view.h"
#include "frontend/menu_pads.h"
#include "frontend/panels.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

MessageBoxState g_MessageBox;

namespace {

constexpr uint32_t kDismissButtons = 0xF000;  // A, B, Z, START
constexpr int32_t kLevelStep = 32;
constexpr int16_t kBoxX = 40, kBoxY = 88, kBoxWidth = 240, kBoxHeight = 64;

void MessageBoxCreate()
{
    g_MessageBox.level = 0;
    g_MessageBox.step = kLevelStep;
}

void MessageBoxDestroy()
{
    g_MessageBox.level = 0;
    g_MessageBox.step = 0;
    g_MessageBox.held = 0;
}

void MessageBoxUpdate()
{
    MessageBoxState& b = g_MessageBox;
    const MenuPadState& pad = g_MenuPadStates[g_ActiveMenuPad & 3];
    // Only a box fully shown is closed: the press that opened it (the box
    // is created in the same pass) must not close it again.
    if (!b.held && b.level >= 255 && b.step == 0 && PanelHasFocus() && (pad.pressed & kDismissButtons)) {
        SoundPlay(25, 1.0f, 0x10000, 64, 0);
        b.step = -kLevelStep;
    }
    b.level += b.step;
    if (b.level >= 255) {
        b.level = 255;
        b.step = 0;
    } else if (b.level < 1 && b.step < 0) {
        b.level = 0;
        b.step = 0;
        if (b.under && IsPanelOpen(b.under))
            FocusPanel(b.under);
        ClosePanel(&MessageBoxPanel);
    }
}

void MessageBoxDraw()
{
    const MessageBoxState& b = g_MessageBox;
    const uint16_t* text = b.text ? GetText(b.text) : nullptr;
    if (b.level <= 0)
        return;
    GbiCommand** dl = &g_DisplayListPtr;
    const auto a = static_cast<uint32_t>(b.level);
    AppendGbi(dl, dl::Call(console::ToConsole(FrontEndSetupList)));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    AppendGbi(dl, dl::RenderPreset(kPresetAutoReset, 0));
    AppendGbi(dl, dl::RenderPreset(kPresetAlphaAsFog, 0));
    // The box lies in front of whatever the screen beneath drew.
    AppendGbi(dl, dl::RenderPreset(kPresetConstantDepth, 1));
    // The design's title text leaves the environment-alpha mode on for the
    // rest of the frame ("presets 11 and 5 on ... presets off"), so the box's
    // alpha is given there as well as in its colours.
    AppendGbi(dl, dl::SetEnvColor(a));
    // The box is untextured, whatever the screen beneath left selected.
    AppendGbi(dl, dl::NoTexture(true));
    SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
    const uint32_t dark = (a * 3 / 4) << 24 | 0x100808, light = (a * 3 / 4) << 24 | 0x403030;
    const uint32_t edge = a << 24 | 0xE0E0E0;
    BatchQuad(dl, kBoxX, kBoxY, kBoxWidth, kBoxHeight, 0, 0, 0, light, light, dark, dark);
    BatchQuad(dl, kBoxX, kBoxY, kBoxWidth, 1, 0, 0, 0, edge, edge, edge, edge);
    BatchQuad(dl, kBoxX, kBoxY + kBoxHeight - 1, kBoxWidth, 1, 0, 0, 0, edge, edge, edge, edge);
    BatchQuad(dl, kBoxX, kBoxY, 1, kBoxHeight, 0, 0, 0, edge, edge, edge, edge);
    BatchQuad(dl, kBoxX + kBoxWidth - 1, kBoxY, 1, kBoxHeight, 0, 0, 0, edge, edge, edge, edge);
    FlushQuadBatch(dl);
    AppendGbi(dl, dl::NoTexture(false));
    if (text) {
        // The colour is 0xRRGGBB; the printer takes red in its low byte.
        const uint32_t rgb = (b.colour >> 16 & 0xFF) | (b.colour & 0xFF00) | (b.colour & 0xFF) << 16;
        BeginText(dl);
        SetTextQuadMode(dl, 0);
        PrintText(dl, "/mzclrs", 1, 16, rgb, a, kBoxX + 8, kBoxY + 22, kBoxWidth - 16, kBoxHeight, text);
        EndText(dl);
    }
    AppendGbi(dl, dl::SetEnvColor(0xFFFFFFFF));
    AppendGbi(dl, dl::RenderPreset(kPresetConstantDepth, 0));
}

}  // namespace

const PanelDescriptor MessageBoxPanel = {
    .create = MessageBoxCreate,
    .destroy = MessageBoxDestroy,
    .update = MessageBoxUpdate,
    .draw = MessageBoxDraw,
    .period = 1,
};

void OpenMessageBox(uintptr_t text, uint32_t colour)
{
    MessageBoxState& b = g_MessageBox;
    b.text = text;
    b.colour = colour & 0xFFFFFF;
    b.held = 0;
    DebugPrintf("message box %u\n", static_cast<uint32_t>(text));
    if (IsPanelOpen(&MessageBoxPanel)) {
        b.step = kLevelStep;
        return;
    }
    b.under = FocusedPanel();
    InsertPanel(&MessageBoxPanel, kPanelTop, 1);
}

void HoldMessageBox(uintptr_t text, uint32_t colour)
{
    MessageBoxState& b = g_MessageBox;
    if (!IsPanelOpen(&MessageBoxPanel) || b.text != text || b.step < 0)
        OpenMessageBox(text, colour);
    b.held = 1;
}

void CloseMessageBox()
{
    MessageBoxState& b = g_MessageBox;
    b.held = 0;
    if (IsPanelOpen(&MessageBoxPanel))
        b.step = -kLevelStep;
}
