/*
 * Checks how SetViewportScale rescales the global viewport table, its scissor commands and the
 * frame setup list to a screen size, how ViewportViewList builds each entry's command list from
 * them, and how SetViewLayout places views for g_ScreenLayout. The scale is global state, so each
 * fixture test restores the 320 x 240 design size afterwards.
 */
#include "race/viewports.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/view_layouts.h"
#include "present/frame/game_frame.h"

namespace {

// Values are in quarter pixels, so 1280 is 320 pixels.
struct Scissor {
    uint32_t left, top, right, bottom;  // quarter pixels
};

// The top byte of w0 must be 0xED; left and top are the two 12-bit fields of w0, and right and
// bottom those of w1.
Scissor ReadScissor(const GbiCommand& c)
{
    EXPECT_EQ(c.w0 >> 24, 0xEDu);
    return {c.w0 >> 12 & 0xFFF, c.w0 & 0xFFF, c.w1 >> 12 & 0xFFF, c.w1 & 0xFFF};
}

class ViewportTest : public ::testing::Test {
protected:
    // Puts the design size back for the tests that follow.
    void TearDown() override { SetViewportScale(320, 240); }
};

TEST_F(ViewportTest, DoubledScreenDoublesEveryDesignValue)
{
    SetViewportScale(640, 480);
    const ConsoleViewport& vp = g_FullScreenViewport;
    // At 640 x 480 the scale is half the screen in quarter pixels: 320 x 4 = 1280 and 240 x 4 =
    // 960. Depth is 511.
    EXPECT_EQ(std::vector<int16_t>(vp.scale, vp.scale + 4), (std::vector<int16_t>{1280, 960, 511, 0}));
    EXPECT_EQ(std::vector<int16_t>(vp.translate, vp.translate + 4),
              (std::vector<int16_t>{1280, 960, 511, 0}));
    // Right 2560 and bottom 1920 packed as in ReadScissor; both fit in 12 bits.
    EXPECT_EQ(g_ViewportDefs[0].scissor[0]->w1, (2560u & 0xFFF) << 12 | (1920u & 0xFFF));
    EXPECT_EQ(g_FrameRdpSetupDL[0].w1, (2560u & 0xFFF) << 12 | (1920u & 0xFFF));
    EXPECT_FLOAT_EQ(g_ScreenScaleX, 2.0f);
}

TEST_F(ViewportTest, EntriesScaleToEachScreenWidth)
{
    struct Case {
        int32_t width, height;
        int entry;
        int16_t scale[2], translate[2];
        bool mirrored;
        // For example, the bottom half at 320 x 240 has scale 160 x 4 = 640 by 60 x 4 = 240 and
        // translate y (120 + 60) x 4 = 720, with its scissor from 480 to 960.
        Scissor scissor;  // all 0: none
    } cases[] = {
        {320, 240, kViewportBottomHalf, {640, 240}, {640, 720}, true, {0, 480, 1280, 960}},
        {448, 336, kViewportRightHalf, {448, 672}, {1344, 672}, true, {896, 0, 1792, 1344}},
        {448, 336, kViewportInset0, {212, 100}, {890, 1176}, false, {}},
        {192, 144, kViewportBottomRight, {192, 144}, {576, 432}, true, {384, 288, 768, 576}},
        {192, 144, kViewportTopLeft, {192, 144}, {192, 144}, true, {0, 0, 384, 288}},
        {448, 336, kViewportFull, {896, 672}, {896, 672}, true, {0, 0, 1792, 1344}},
    };
    for (const Case& c : cases) {
        SetViewportScale(c.width, c.height);
        const ViewportDef& def = g_ViewportDefs[c.entry];
        ASSERT_TRUE(def.viewport) << c.entry;
        const ConsoleViewport& vp = *def.viewport;
        EXPECT_EQ(vp.scale[0], c.scale[0]) << c.width << " entry " << c.entry;
        EXPECT_EQ(vp.scale[1], c.scale[1]) << c.width << " entry " << c.entry;
        EXPECT_EQ(vp.scale[2], 511);
        EXPECT_EQ(vp.translate[0], c.translate[0]) << c.width << " entry " << c.entry;
        EXPECT_EQ(vp.translate[1], c.translate[1]) << c.width << " entry " << c.entry;
        EXPECT_EQ(vp.translate[2], 511);
        ASSERT_EQ(bool(def.mirrored), c.mirrored) << c.entry;
        // A mirrored viewport negates only the x scale and keeps the translate.
        if (c.mirrored) {
            EXPECT_EQ(def.mirrored->scale[0], -c.scale[0]);
            EXPECT_EQ(def.mirrored->translate[0], c.translate[0]);
        }
        bool hasScissor = c.scissor.right != 0;
        ASSERT_EQ(bool(def.scissor[0]), hasScissor) << c.entry;
        // The plain and the mirrored scissor must hold the same rectangle.
        for (const ConsolePtr<GbiCommand>& s : def.scissor) {
            if (!s)
                continue;
            Scissor got = ReadScissor(*s);
            EXPECT_EQ(got.left, c.scissor.left) << c.width << " entry " << c.entry;
            EXPECT_EQ(got.top, c.scissor.top) << c.width << " entry " << c.entry;
            EXPECT_EQ(got.right, c.scissor.right) << c.width << " entry " << c.entry;
            EXPECT_EQ(got.bottom, c.scissor.bottom) << c.width << " entry " << c.entry;
        }
    }
    // The lone scissor of entry 11 and the frame's full-screen scissor.
    SetViewportScale(192, 144);
    // This entry has a scissor but no viewport, and only its first scissor slot is set; at 192 x
    // 144 its right edge is 192 x 4 = 768.
    EXPECT_FALSE(g_ViewportDefs[kViewportScissorOnly].viewport);
    Scissor lone = ReadScissor(*g_ViewportDefs[kViewportScissorOnly].scissor[0]);
    EXPECT_EQ(lone.right, 768u);
    EXPECT_EQ(lone.bottom, 576u);
    EXPECT_FALSE(g_ViewportDefs[kViewportScissorOnly].scissor[1]);
    Scissor frame = ReadScissor(g_FrameRdpSetupDL[0]);
    EXPECT_EQ(frame.right, 768u);
    EXPECT_EQ(frame.bottom, 576u);
}

TEST_F(ViewportTest, ViewListsLoadTheirViewportAndScissor)
{
    SetViewportScale(320, 240);
    for (int entry = 0; entry < 9; ++entry) {
        for (bool mirrored : {false, true}) {
            // Every entry from 0 to 8 yields a list: list[0] loads the plain or mirrored viewport,
            // list[1] is the scissor command itself, and the later words are fixed.
            const GbiCommand* list = ViewportViewList(entry, mirrored);
            ASSERT_NE(list, nullptr);
            const ViewportDef& def = g_ViewportDefs[entry];
            EXPECT_EQ(list[0].w0, 0x03800010u);
            EXPECT_EQ(list[0].w1, mirrored ? def.mirrored.addr : def.viewport.addr);
            EXPECT_EQ(&list[1], def.scissor[mirrored ? 1 : 0].get());
            EXPECT_EQ(list[2].w0, 0xBC000404u);
            EXPECT_EQ(list[2].w1, 2u);
            EXPECT_EQ(list[5].w1, 0xFFFEu);
            EXPECT_EQ(list[6].w0, 0xB8000000u);
        }
    }
    // Entry 0 points at the full-screen viewport.
    EXPECT_EQ(console::ToHost(ViewportViewList(0, false)[0].w1), &g_FullScreenViewport);
    // Entries without a viewport give no list.
    EXPECT_EQ(ViewportViewList(kViewportInset0, false), nullptr);
    EXPECT_EQ(ViewportViewList(kViewportScissorOnly, false), nullptr);
}

TEST(ViewLayoutTest, EachLayoutPlacesItsViews)
{
    struct Case {
        int32_t layout;
        std::vector<std::vector<int32_t>> views;  // x, y, width, height
    } cases[] = {
        {0, {{0, 0, 320, 240}, {121, 192, 76, 36}}},
        {1, {{0, 0, 320, 120}, {0, 120, 320, 120}}},
        {2, {{0, 0, 160, 240}, {160, 0, 160, 240}}},
        {3, {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}}},
        {4, {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}}},
        {5, {{0, 0, 320, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}}},
        {6, {{0, 0, 160, 240}, {160, 0, 160, 120}, {160, 120, 160, 120}}},
    };
    for (const Case& c : cases) {
        g_ScreenLayout = c.layout;
        SetViewLayout();
        for (size_t v = 0; v < c.views.size(); ++v) {
            const ViewLayout& view = g_ViewLayouts[v];
            std::vector<int32_t> got = {view.x, view.y, view.width, view.height};
            EXPECT_EQ(got, c.views[v]) << "layout " << c.layout << " view " << v;
            // For example, view {0, 120, 320, 120} has a halfWidth of 160 and a centreY of 180.
            EXPECT_FLOAT_EQ(view.halfWidth, c.views[v][2] / 2.0f);
            EXPECT_FLOAT_EQ(view.centreY, c.views[v][1] + c.views[v][3] / 2.0f);
        }
    }
    // The inset's centre, and a layout number outside the table changes nothing.
    g_ScreenLayout = 0;
    SetViewLayout();
    // The inset's centre is 121 + 76 / 2 = 159.
    EXPECT_FLOAT_EQ(g_ViewLayouts[1].centreX, 159.0f);
    // Layout 7 is past the table, so the inset keeps x = 121 from layout 0.
    g_ScreenLayout = 7;
    SetViewLayout();
    EXPECT_EQ(g_ViewLayouts[1].x, 121);
    g_ScreenLayout = 0;
}

}  // namespace
