// Golden frames of the text printer, the on-screen messages, the event
// caption and sprites, drawn from the synthetic data set through the real
// display-list interpreter and rasteriser at 320 x 240.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/cut_scene.h"
#include "frontend/game_data.h"
#include "frontend/menu_state.h"
#include "frontend/panels.h"
#include "frontend/series_tables.h"
#include "present/hud/hud_captions.h"
#include "present/hud/hud_elements.h"
#include "present/text/event_caption.h"
#include "present/text/overlay_matrices.h"
#include "present/text/screen_messages.h"
#include "present/text/sprites.h"
#include "race/race_thread.h"
#include "render/display_globals.h"
#include "tests/game/present/text_fixture.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/sprite_bank.h"

namespace {

class TextGoldenTest : public TextFixture {
protected:
    // A text copied into console memory, so that a message can name it.
    static const uint16_t* InRam(const std::u16string& text)
    {
        const size_t bytes = (text.size() + 1) * 2;
        auto* p = static_cast<uint16_t*>(console::RamReserve(bytes, 16, "message text"));
        std::memcpy(p, text.c_str(), bytes);
        return p;
    }

    // The rig and its device come first, because the texture capability globals are read from the
    // device before the base fixture loads the data set.
    void SetUp() override
    {
        rig_ = std::make_unique<gbi::Rig>(320, 240);
        // The texture capabilities the main loop reads from the device.
        D3DDEVICEDESC hardware{}, software{};
        hardware.dwSize = software.dwSize = sizeof(D3DDEVICEDESC);
        rig_->device()->GetCaps(&hardware, &software);
        const DWORD caps = hardware.dpcTriCaps.dwTextureCaps;
        g_TexCapsPow2 = (caps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
        g_TexCapsSquareOnly = (caps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
        g_TexCapsAlpha = (caps & D3DPTEXTURECAPS_ALPHA) ? 1 : 0;
        TextFixture::SetUp();
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "golden frame"));
        // Fills the overlay projection and view matrices, which the quad part of the text page
        // loads by their console addresses.
        InitOverlayMatrices();
    }

    // Opens a frame over a background colour; drawing goes to g_DisplayListPtr.
    void Begin(uint16_t background)
    {
        // The rig's picture is filled before the frame begins, so the reference shows the drawing
        // over a known background.
        rig_->Fill(background);
        BeginGameFrame(task_);
    }

    // Ends the list, runs it and compares the picture with the reference.
    void Finish(const char* name)
    {
        // Appends the list's end command (0xB8000000) before the length check and the run.
        AppendGbi({0xB8000000, 0});
        // The frame list holds kFrameListCommands commands; a page that fills it fails here
        // instead of being compared.
        ASSERT_LT(static_cast<size_t>(g_DisplayListPtr - task_->list),
                  static_cast<size_t>(kFrameListCommands));
        rig_->Run(task_->list);
        // A list the interpreter stopped early would leave a partial picture, so none may stop.
        EXPECT_EQ(g_DisplayListStats.stoppedLists, 0u);
        golden::Picture picture = golden::FromRgb565(320, 240, rig_->Pixels());
        golden::ExpectMatchesReference(picture, name);
    }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
};

TEST_F(TextGoldenTest, APageOfTextInSeveralSizesAndAlignments)
{
    Begin(gbi::Rgb565(40, 60, 90));
    // Drawing goes through the frame's global list pointer, so the text lands in task_->list.
    GbiCommand** out = &g_DisplayListPtr;
    BeginText(out);
    SetGlyphBatching(0);
    PrintText(out, "rzca", 8, 12, 320, 240, 8, 0xFFFFFFu,
              "Size 8: The quick brown fox jumps over the lazy dog.");
    PrintText(out, "rtca", 8, 24, 320, 240, 1, 0x40D0FFu, "Bold: 0123456789 !?#$%&*()[]{}<>+-=/\\|@^_~");
    // Mode 0 centres the line across the whole 320-pixel box.
    PrintText(out, "rtmzca", 0, 48, 320, 240, 0, 0, 16, 0x60FF60u, "Centred size 16");
    // Mode 4 aligns to the right edge of a 316-pixel box, 4 pixels in from the screen's edge.
    PrintText(out, "rmzca", 0, 66, 316, 240, 4, 12, 0xA0A0FFu, "Right-aligned size 12");
    // After the left-aligned (mode 2) prefix, the directives d, f, # and i print -42, 3.14159,
    // 255u and 7 in turn, with spaces between.
    PrintText(out, "rmzcadafa#ai", 8, 86, 320, 240, 2, 8, 0xFFFFFFu, "Numbers: ", -42, "  ", 3.14159, "  ",
              255u, "  ", 7);
    // Mode 7 justifies the wrapped lines of a 16-bit text across a 240-pixel box.
    PrintText(
        out, "rmzcs", 40, 102, 240, 100, 7, 8, 0xE0E0FFu,
        U16(u"Justified and wrapped: \u00c9lan, fa\u00e7ade, na\u00efve, \u00fcber, se\u00f1or, "
            u"cr\u00e8me br\u00fbl\u00e9e, \u00bfqu\u00e9? \u00a1s\u00ed! 25\u00b0, \u00c5ngstr\u00f6m, "
            u"Stra\u00dfe, \u00c0 LA CAF\u00c9 \u00d1 \u00dc \u00ce \u00d4 \u00c7. The last line keeps "
            u"left."));
    PrintText(out, "rmzca", 8, 170, 130, 60, 1, 8, 0x80FFFFu,
              "Centred with wrap: long lines break at the last space that fits.");
    EndText(out);

    // The quad path, under the screen state the front end draws it with: a
    // two-tone title with a drop shadow.
    AppendGbi({0x01030040, console::ToConsole(&g_OverlayProjMtx)});
    AppendGbi({0x01020040, console::ToConsole(&g_OverlayViewMtx)});
    AppendGbi({0xBB000001, 0xFFFFFFFF});  // G_TEXTURE on
    AppendGbi({0xB7000000, 0x00000204});  // G_SETGEOMETRYMODE shade, smooth
    BeginText(out);
    SetTextQuadMode(out, 0);
    PrintText(out, "/mzcgra", 2, 16, 0xFFD0B0u, 0xFF6020u, 170, 200, 150, 40, "Quad mode");
    // Quad mode is cleared before EndText.
    ClearTextQuadMode(out);
    EndText(out);
    Finish("text_page");
}

TEST_F(TextGoldenTest, AMessageBoxWithButtonIcons)
{
    static const std::u16string text = u"%a chooses, %b goes back";
    ASSERT_TRUE(OpenPanel(&g_ScreenMessageModule));
    g_MessageLevel = 255;
    // The message is named by its console address, which is why the text was copied into console
    // memory.
    PostScreenMessage(console::ToConsole(InRam(text)), 1);
    for (int frame = 0; frame < 40; ++frame)
        UpdateScreenMessages();
    Begin(gbi::Rgb565(30, 30, 40));
    DrawScreenMessages();
    Finish("message_box");
}

TEST_F(TextGoldenTest, AScrollingMessageHalfWayAcross)
{
    static const std::u16string text =
        u"A line too wide for the screen scrolls in from the right: press %cl and %cr to turn, %s to pause, "
        u"%1 and %2 mark the small icons, 100%% of it passes.";
    ASSERT_TRUE(OpenPanel(&g_ScreenMessageModule));
    g_MessageLevel = 255;
    PostScreenMessage(console::ToConsole(InRam(text)), 2);
    // 1260 updates advance the scroll before its one frame is drawn.
    for (int frame = 0; frame < 1260; ++frame)
        UpdateScreenMessages();
    // The text must be wider than 240 for the message to scroll at all.
    ASSERT_GT(ScreenMessageAt(0)->scrollWidth, 240);
    Begin(gbi::Rgb565(30, 30, 40));
    DrawScreenMessages();
    Finish("message_scroll");
}

TEST_F(TextGoldenTest, TheEventCaptionOfARecordRun)
{
    g_GameMode = 1;
    g_SelectedTrack = 6;
    g_TrackVariant = 1;
    g_RecordToBeat = RecordEntry{7530, 0, "ASH"};
    PrepareEventCaptionTexts();
    Begin(0);
    // DrawEventCaption returns 1 when it draws a caption.
    ASSERT_EQ(DrawEventCaption(150), 1);
    Finish("event_caption_record");
}

TEST_F(TextGoldenTest, TheEventCaptionOfASeriesRoundWithItsRoundIcons)
{
    g_GameMode = 8;
    g_SelectedTrack = 2;
    g_TrackVariant = 4;
    g_SeriesRound = 3;
    g_HumanCount = 1;
    g_GameData.humanProfiles[0].word0 = 22;
    // The first racer profile is pointed at the human profile whose word0 was just set.
    g_RacerProfiles[0] = &g_GameData.humanProfiles[0];
    PrepareEventCaptionTexts();
    Begin(0);
    ASSERT_EQ(DrawEventCaption(200), 1);
    Finish("event_caption_series");
}

TEST_F(TextGoldenTest, SpritesAtSeveralScales)
{
    const std::vector<uint8_t> buttons = testdata::BuildButtonIconBank();
    const std::vector<uint8_t> rounds = testdata::BuildRoundIconBank();
    const std::vector<uint8_t> picture =
        testdata::BuildCaptionPictureBank(testdata::kFirstCaptionPictureEntry + 3);
    auto inRam = [](const std::vector<uint8_t>& bytes) {
        auto* p = static_cast<uint8_t*>(console::RamReserve(bytes.size(), 16, "sprite bank"));
        std::memcpy(p, bytes.data(), bytes.size());
        return SpriteBank{p, static_cast<uint32_t>(bytes.size())};
    };
    const SpriteBank buttonBank = inRam(buttons), roundBank = inRam(rounds), pictureBank = inRam(picture);
    Begin(gbi::Rgb565(50, 50, 60));
    GbiCommand** out = &g_DisplayListPtr;
    BeginSprites(out);
    AppendGbi({0xFA000000, 0xFFFFFFFF});  // opaque white, as the screens set it
    // Sprite positions are in quarter pixels, so 4 * 8 is 8 pixels.
    DrawSprite(out, &pictureBank, 0, 4 * 8, 4 * 8, 0x10000);
    // The two scale arguments are 16.16 fixed point: 0x18000 is 1.5 and 0x8000 is 0.5.
    DrawSpriteScaled(out, &pictureBank, 0, 4 * 120, 4 * 8, 0x18000, 0x8000);
    for (uint32_t i = 0; i < 14; ++i)
        DrawSprite(out, &buttonBank, i, static_cast<int16_t>(4 * (12 + 21 * i)), 4 * 140, 0x10000);
    // Even entries of the round bank are drawn at three quarters size (0xC000), 24 pixels apart;
    // the four odd entries below are drawn at full size, 40 pixels apart.
    for (uint32_t i = 0; i < 13; ++i)
        DrawSprite(out, &roundBank, 2 * i, static_cast<int16_t>(4 * (8 + 24 * i)), 4 * 160, 0xC000);
    for (uint32_t i = 0; i < 4; ++i)
        DrawSprite(out, &roundBank, 2 * i + 1, static_cast<int16_t>(4 * (8 + 40 * i)), 4 * 190, 0x10000);
    EndSprites(out);
    Finish("sprites");
}

// The demonstration's first timed caption 30 ticks into its period: the
// first line sliding in from the left, the second, fainter, from the right.
TEST_F(TextGoldenTest, ADemonstrationCaptionPairSlidingIn)
{
    std::u16string joined;
    // Texts 88, 89 and 91 are joined into one string before SplitCaptionLines divides it into
    // caption lines.
    for (uint32_t id : {88u, 89u, 91u})
        joined += reinterpret_cast<const char16_t*>(GetText(id));
    SplitCaptionLines(reinterpret_cast<const uint16_t*>(joined.c_str()));
    g_AttractRuns = 1;
    g_FrameCounter = 780 + 30;
    Begin(gbi::Rgb565(40, 60, 90));
    DrawCaptions();
    Finish("caption_pair_sliding_in");
    // The demonstration count is reset so tests run after this one do not draw demonstration
    // captions.
    g_AttractRuns = 0;
}

}  // namespace
