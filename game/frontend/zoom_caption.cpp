#include "frontend/zoom_caption.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/frontend_view.h"
#include "frontend/panels.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

ZoomCaptionState g_ZoomCaption;

namespace {

void Nothing()
{
}

constexpr float kStep = 0.006f;

// The printer's colour (red in the low byte) as a primitive colour (red in
// the high byte).
uint32_t PrimitiveColour(uint32_t rgb, int32_t alpha)
{
    return (rgb & 0xFF) << 24 | (rgb >> 8 & 0xFF) << 16 | (rgb >> 16 & 0xFF) << 8 |
           static_cast<uint32_t>(alpha);
}

void Pass(float p, bool second)
{
    const ZoomCaptionState& z = g_ZoomCaption;
    if (p < 0.0f)
        return;
    const int32_t a = std::max(0, 255 - static_cast<int32_t>(std::fabs(p * 512.0f - 256.0f)));
    const bool repeating = z.kind == kRepeatingCaption;
    uint32_t rgb = 0;
    const float f = second ? 1.0f - (1.0f - p) * (1.0f - p) : p;
    for (int c = 0; c < 3; ++c) {
        float v = z.first[c];
        if (repeating)
            v = z.first[c] * (1.0f - f) + z.second[c] * f;
        rgb |= static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) << (8 * c);
    }
    float depth = -256.0f;
    if (repeating)
        depth = (p - 0.4f) * 1024.0f;
    else if (p <= 0.25f)
        depth = (0.25f - p) * (0.25f - p) * 4096.0f - 256.0f;

    GbiCommand** dl = &g_DisplayListPtr;
    if (Mtx* m = TakeMatrixSlot()) {
        MatPosition(m, 0.0f, 0.0f, 0.0f, 1.0f, 160.0f, 120.0f, depth);
        // reading: the caption's matrix and the perspective are loaded with
        // no order given; a projection takes effect at the next modelview
        // load, so the perspective comes first: after the matrix, the first
        // pass of a frame stood flat under the last projection, whatever
        // its depth.
        AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndPerspective), kMtxProjection | kMtxLoad));
        AppendGbi(dl, dl::Matrix(console::ToConsole(m), kMtxLoad));
    }
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    AppendGbi(dl, dl::SetOtherModeH(kModeCycleType, kCycleTwo));
    AppendGbi(dl, dl::RenderMode(0x0C184240));
    // mended: preset 4 takes the glyphs' colour from the primitive colour,
    // which the caption never set: it came in whatever colour the last draw
    // had left there, and its own blend never showed.
    AppendGbi(dl, dl::SetPrimColor(PrimitiveColour(rgb, a)));
    // reading: as the menu titles', the caption's glyphs are drawn before its
    // presets 4, 5 and 11 go off (ClearTextFade); left for EndText they were
    // drawn opaque, whatever its alpha.
    SetTextFadeFromPrimitive(dl, static_cast<uint32_t>(a * z.alpha / 255));
    PrintText(dl, "/mrzcs", 0, 0, 0xFFFFFFFC, 1, 240, 16, rgb | static_cast<uint32_t>(a) << 24,
              GetText(z.kind));
    ClearTextFade(dl);
    EndText(dl);
    AppendGbi(dl, dl::SetOtherModeH(kModeCycleType, kCycleOne));
}

}  // namespace

const PanelDescriptor ZoomCaptionPanel = {
    .create = Nothing,
    .destroy = Nothing,
    .update = ZoomCaptionUpdate,
    .draw = ZoomCaptionDraw,
    .period = 1,
};

int32_t OpenZoomCaption(uint32_t kind, uint32_t focus, uint8_t red1, uint8_t green1, uint8_t blue1,
                        uint8_t red2, uint8_t green2, uint8_t blue2)
{
    if (IsPanelOpen(&ZoomCaptionPanel))
        return 1;
    g_ZoomCaption = {kind, 0.0f, -0.5f, 255, {red1, green1, blue1}, {red2, green2, blue2}};
    InsertPanel(&ZoomCaptionPanel, kPanelAboveRunning, focus ? kPanelFocus : 0);
    DebugPrintf("zoom caption %u\n", kind);
    return 0;
}

void EndZoomCaption()
{
    g_ZoomCaption.alpha = std::min(g_ZoomCaption.alpha, 254);
}

void ZoomCaptionUpdate()
{
    ZoomCaptionState& z = g_ZoomCaption;
    const float before2 = z.t2;
    z.t += kStep;
    z.t2 += kStep;
    if (z.kind == kRepeatingCaption) {
        if (z.t2 >= 1.0f || (before2 < 0.0f && z.t2 >= 0.0f))
            SoundPlay(14, 1.2f, 40000, 64, 0);
        if (z.t >= 1.0f) {
            SoundPlay(14, 1.2f, 40000, 64, 0);
            z.t -= 1.0f;
        }
    } else if (z.t >= 1.0f) {
        ClosePanel(&ZoomCaptionPanel);
        return;
    }
    if (z.t2 >= 1.0f)
        z.t2 -= 1.0f;
    if (z.alpha < 255) {
        z.alpha -= 24;
        if (z.alpha < 1)
            ClosePanel(&ZoomCaptionPanel);
    }
}

void ZoomCaptionDraw()
{
    Pass(g_ZoomCaption.t, false);
    if (g_ZoomCaption.kind == kRepeatingCaption)
        Pass(g_ZoomCaption.t2, true);
}
