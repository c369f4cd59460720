#include "race/viewports.h"
#include "present/frame/game_frame.h"

#include "render/gbi_builders.h"

int32_t g_ScreenWidth = 320;
int32_t g_ScreenHeight = 240;
float g_ScreenScaleX = 1.0f;
float g_ScreenScaleY = 1.0f;

CONSOLE_STATIC ConsoleViewport g_FullScreenViewport = {{640, 480, 511, 0}, {640, 480, 511, 0}};

// Design values; the address words are linked by the first SetViewportScale.
ViewportDef g_ViewportDefs[kViewportDefs] = {
    {{}, {}, {640, 480}, {640, 480}, {}, {0, 0, 320, 240}},      // full screen
    {{}, {}, {640, 240}, {640, 240}, {}, {0, 0, 320, 120}},      // top half
    {{}, {}, {640, 240}, {640, 720}, {}, {0, 120, 320, 240}},    // bottom half
    {{}, {}, {320, 480}, {320, 480}, {}, {0, 0, 160, 240}},      // left half
    {{}, {}, {320, 480}, {960, 480}, {}, {160, 0, 320, 240}},    // right half
    {{}, {}, {320, 240}, {320, 240}, {}, {0, 0, 160, 120}},      // top-left quarter
    {{}, {}, {320, 240}, {960, 240}, {}, {160, 0, 320, 120}},    // top-right quarter
    {{}, {}, {320, 240}, {320, 720}, {}, {0, 120, 160, 240}},    // bottom-left quarter
    {{}, {}, {320, 240}, {960, 720}, {}, {160, 120, 320, 240}},  // bottom-right quarter
    {{}, {}, {152, 72}, {636, 840}, {}, {}},                     // inset
    {{}, {}, {152, 72}, {636, 840}, {}, {}},                     // inset
    {{}, {}, {}, {}, {}, {0, 0, 320, 240}},                      // scissor only
};

namespace {

constexpr int32_t kDesignWidth = 320;
constexpr int32_t kDesignHeight = 240;
constexpr int kEntriesWithViewLists = 9;
constexpr int16_t kDepthScale = 511;

CONSOLE_STATIC ConsoleViewport g_viewports[kViewportDefs][2];  // [entry][mirrored]
CONSOLE_STATIC GbiCommand g_viewLists[kEntriesWithViewLists][2][kViewListCommands];
CONSOLE_STATIC GbiCommand g_loneScissor[2] = {dl::SetScissor(0, 0, 0, 0), dl::End()};

bool HasViewport(int entry)
{
    return entry != kViewportScissorOnly;
}

bool HasMirror(int entry)
{
    return entry < kEntriesWithViewLists;
}

void BuildViewList(GbiCommand* list, const ConsoleViewport* viewport)
{
    list[0] = dl::MoveMem(kMoveMemViewport, console::ToConsole(viewport));
    list[1] = dl::SetScissor(0, 0, 0, 0);  // scaled later
    // clip ratio 2
    list[2] = dl::ClipRatio(kClipNegX, 2);
    list[3] = dl::ClipRatio(kClipNegY, 2);
    list[4] = dl::ClipRatio(kClipPosX, 0xFFFE);
    list[5] = dl::ClipRatio(kClipPosY, 0xFFFE);
    list[6] = dl::End();
}

// The address words can be taken only once the static window is mapped.
void LinkViewportTable()
{
    static bool linked = false;
    if (linked)
        return;
    for (int entry = 0; entry < kViewportDefs; ++entry) {
        ViewportDef& def = g_ViewportDefs[entry];
        if (HasViewport(entry))
            def.viewport.set(entry == kViewportFull ? &g_FullScreenViewport : &g_viewports[entry][0]);
        if (HasMirror(entry)) {
            def.mirrored.set(&g_viewports[entry][1]);
            for (int m = 0; m < 2; ++m) {
                GbiCommand* list = g_viewLists[entry][m];
                BuildViewList(list, m ? def.mirrored.get() : def.viewport.get());
                def.scissor[m].set(&list[1]);
            }
        }
    }
    g_ViewportDefs[kViewportScissorOnly].scissor[0].set(&g_loneScissor[0]);
    linked = true;
}

// mended: the design values were multiplied by the f32 scale and truncated,
// which loses a quarter pixel at 448 wide (1.4 is not exact in f32) and left
// the full-screen scissor one pixel short; integer scaling is exact for every
// screen mode.
int32_t ScaleX(int32_t design)
{
    return design * g_ScreenWidth / kDesignWidth;
}

int32_t ScaleY(int32_t design)
{
    return design * g_ScreenHeight / kDesignHeight;
}

void ScaleViewport(ConsoleViewport* vp, const ViewportDef& def, bool mirrored)
{
    int32_t scaleX = ScaleX(def.designScale[0]);
    vp->scale[0] = static_cast<int16_t>(mirrored ? -scaleX : scaleX);
    vp->scale[1] = static_cast<int16_t>(ScaleY(def.designScale[1]));
    vp->scale[2] = kDepthScale;
    vp->scale[3] = 0;
    vp->translate[0] = static_cast<int16_t>(ScaleX(def.designTranslate[0]));
    vp->translate[1] = static_cast<int16_t>(ScaleY(def.designTranslate[1]));
    vp->translate[2] = kDepthScale;
    vp->translate[3] = 0;
}

// A design corner in 10.2 pixels of the screen.
uint32_t ScaledX(int32_t x)
{
    return static_cast<uint32_t>(ScaleX(x * 4));
}

uint32_t ScaledY(int32_t y)
{
    return static_cast<uint32_t>(ScaleY(y * 4));
}

void ScaleScissor(GbiCommand* scissor, const ViewportDef& def)
{
    const int16_t* s = def.designScissor;
    *scissor = dl::SetScissor(ScaledX(s[0]), ScaledY(s[1]), ScaledX(s[2]), ScaledY(s[3]));
}

}  // namespace

void SetViewportScale(int32_t width, int32_t height)
{
    LinkViewportTable();
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    g_ScreenScaleX = static_cast<float>(width) / kDesignWidth;
    g_ScreenScaleY = static_cast<float>(height) / kDesignHeight;

    for (const ViewportDef& def : g_ViewportDefs) {
        if (def.viewport)
            ScaleViewport(def.viewport.get(), def, false);
        if (def.mirrored)
            ScaleViewport(def.mirrored.get(), def, true);
        for (const ConsolePtr<GbiCommand>& scissor : def.scissor) {
            if (scissor)
                ScaleScissor(scissor.get(), def);
        }
    }

    g_FrameRdpSetupDL[0] = dl::SetScissor(0, 0, ScaledX(kDesignWidth), ScaledY(kDesignHeight));
}

GbiCommand* ViewportViewList(int entry, bool mirrored)
{
    LinkViewportTable();
    if (entry < 0 || entry >= kEntriesWithViewLists)
        return nullptr;
    return g_viewLists[entry][mirrored ? 1 : 0];
}
