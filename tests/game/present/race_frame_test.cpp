/*
 * Checks the race frame. It covers the order of each screen layout's world, object and HUD passes
 * and which matrix pool each view uses, along with the HUD fade, inset rectangle, fog and
 * group-culling helpers. It also checks what the world and object passes write for cheats, seams,
 * tints, flashes, translucent and scripted track pieces, rider lighting and rider drawing.
 * RaceFrameTest builds a fresh frame in console memory with a main and a second matrix pool and
 * one default camera per view, and gives the memory back after each test. Pass order is recorded
 * by replacing the frame's draw hooks in g_RaceFrameDraws with ones that log into g_passes;
 * TearDown restores the defaults.
 */
#include "present/frame/race_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/vector_math.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "race/viewports.h"
#include "race/world_objects.h"
#include "render/display_list.h"
#include "render/display_list_internal.h"
#include "render/gbi_builders.h"
#include "world/objects/bike_lights.h"
#include "world/objects/transform_scripts.h"

namespace {

// Log of the passes the recording hooks ran, in order; SetUp and the cases clear it.
std::vector<std::string> g_passes;

class RaceFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test's console memory is given back, so the tests never fill it.
        ramMark = console::RamMark();
        ConsoleMemorySetup(0x80000);
        SetViewportScale(320, 240);
        task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
        AllocMatrixPool();
        // A pool left by the last test lay in memory since given back, so the pointer is cleared
        // before a new pool is allocated.
        g_SecondMatrixPool = nullptr;
        AllocSecondMatrixPool(4);
        BeginGameFrame(task);
        g_MatrixCount = 0;
        g_RaceFrameDraws = kDefaultRaceFrameDraws;
        g_passes.clear();
        g_RaceCheatFlags = 0;
        g_GameMode = 0;
        g_NumBikes = 0;
        g_NumCameras = 1;
        g_TrackPieces = nullptr;
        // Every view camera starts at the origin, looking down +z with up +y, far distance 6000
        // and near value 920; later tests work their numbers from these.
        for (ViewCamera& c : g_ViewCameras) {
            c = ViewCamera{};
            c.farDistance = 6000;
            c.nearValue = 920;
            c.up[1] = 1.0f;
            c.target[2] = 1.0f;
        }
    }

    void TearDown() override
    {
        // The default hooks come back, so the recording hooks never reach another test.
        g_RaceFrameDraws = kDefaultRaceFrameDraws;
        g_SecondMatrixPool = nullptr;
        console::RamRelease(ramMark);
    }

    static void RecordingPasses()
    {
        // Each hook logs a letter and its view: W for the world pass, O for objects with the
        // matrix count after the pass, H for the HUDs, and for the two-player HUD its last
        // argument after a slash.
        g_RaceFrameDraws.viewWorld = [](int32_t v, float, float) {
            g_passes.push_back("W" + std::to_string(v));
        };
        g_RaceFrameDraws.viewObjects = [](int32_t v, float) {
            // Each object pass takes a matrix, so a pass in the second pool
            // shows as a count restarted from 0.
            TakeMatrixSlot();
            g_passes.push_back("O" + std::to_string(v) + "@" + std::to_string(g_MatrixCount));
        };
        g_RaceFrameDraws.hudOnePlayer = [] { g_passes.push_back("H"); };
        g_RaceFrameDraws.hudTwoPlayer = [](int32_t v, int32_t*, int32_t o) {
            g_passes.push_back("H" + std::to_string(v) + "/" + std::to_string(o));
        };
        g_RaceFrameDraws.hudMultiPlayer = [](int32_t v, int32_t*) {
            g_passes.push_back("H" + std::to_string(v));
        };
    }

    FrameTask* task = nullptr;
    size_t ramMark = 0;
};

TEST(HudFade, RisesAcrossTheStartCountdown)
{
    const struct {
        int32_t frame;
        uint32_t fade;
    } cases[] = {{0, 0}, {480, 0}, {481, 1}, {570, 127}, {659, 253}, {660, 255}, {100000, 255}};
    // The fade is 0 up to frame 480, then rises over 180 frames to 255 at 660 and stays there. For
    // example, 570 gives 90/180 × 255 = 127.5, so 127.
    for (const auto& c : cases)
        EXPECT_EQ(HudFadeForFrame(c.frame), c.fade) << c.frame;
}

TEST(InsetRect, GrowsFromTheCentreOfItsBoxAndStopsAtFullSize)
{
    // At a scale of 2 the box's centre is (318, 420) and its full size is 152 × 72.
    g_ScreenScaleX = 2.0f;
    g_ScreenScaleY = 2.0f;
    // At half scale the size halves to 76 × 36, and the corner moves back half of that from the
    // centre: 318 − 38 = 280 and 420 − 18 = 402.
    const struct {
        float scale, x, y, w, h;
    } cases[] = {
        {0.0f, 318, 420, 0, 0},     // empty, at the box's centre
        {0.5f, 280, 402, 76, 36},   // half size, centred
        {1.2f, 242, 384, 152, 72},  // clamped to the whole box
        {-1.0f, 318, 420, 0, 0},
    };
    for (const auto& c : cases) {
        InsetRect r = InsetRectForScale(c.scale);
        EXPECT_EQ(r.x, c.x) << c.scale;
        EXPECT_EQ(r.y, c.y) << c.scale;
        EXPECT_EQ(r.w, c.w) << c.scale;
        EXPECT_EQ(r.h, c.h) << c.scale;
    }
    // Scales go back to 1 for the tests that follow.
    g_ScreenScaleX = g_ScreenScaleY = 1.0f;
}

TEST_F(RaceFrameTest, EachLayoutDrawsItsPassesInOrderAndTheLaterViewsInTheSecondPool)
{
    RecordingPasses();
    const struct {
        int32_t layout;
        std::vector<std::string> passes;
    } cases[] = {
        {0, {"W0", "O0@1", "H"}},
        {1, {"W0", "W1", "O0@1", "H0/0", "O1@2", "H1/0"}},
        {2, {"W0", "W1", "O0@1", "H0/1", "O1@2", "H1/1"}},
        {3, {"W0", "W1", "O0@1", "H0", "O1@2", "H1", "W2", "W3", "O2@1", "H2", "O3@2", "H3"}},
        {4, {"W0", "W1", "O0@1", "H0", "O1@2", "H1", "W2", "O2@1", "H2"}},
        {5, {"W0", "O0@1", "H0/0", "W1", "W2", "O1@1", "H1", "O2@2", "H2"}},
        {6, {"W0", "O0@1", "H0/1", "W1", "W2", "O1@1", "H1", "O2@2", "H2"}},
        {7, {}},
    };
    // An object count back at 1 after an earlier object pass shows a view drawn in the second
    // pool; layouts 3 to 6 draw their later views there, and layout 7 draws no pass at all.
    for (const auto& c : cases) {
        g_passes.clear();
        g_ScreenLayout = c.layout;
        g_MatrixCount = 0;
        MatrixSlot* main = g_MatrixPool;
        RenderGameFrame();
        EXPECT_EQ(g_passes, c.passes) << "layout " << c.layout;
        // Whichever pools the views used, the main pool pointer is back in place when the frame
        // ends.
        EXPECT_EQ(g_MatrixPool, main) << "layout " << c.layout;
    }
    // The second pool's views leave the main pool's count as it was.
    g_ScreenLayout = 3;
    g_MatrixCount = 0;
    RenderGameFrame();
    EXPECT_EQ(g_MatrixCount, 2);

    // After each object pass the full screen comes back viewport first (V),
    // but after layout 4's first view its view list comes first (L).
    const auto restores = [](int32_t layout) {
        g_ScreenLayout = layout;
        g_MatrixCount = 0;
        const GbiCommand* from = g_DisplayListPtr;
        RenderGameFrame();
        std::string order;
        // Starting one past `from` keeps at[-1] inside this frame's commands; the command before
        // each viewport move tells whether a list call (L) or something else (V) came first.
        for (const GbiCommand* at = from + 1; at < g_DisplayListPtr; ++at)
            if (at->w0 == dl::MoveMem(kMoveMemViewport, 0).w0)
                order += (at[-1].w0 >> 24) == G_DL ? 'L' : 'V';
        return order;
    };
    EXPECT_EQ(restores(3), "VVVV");
    EXPECT_EQ(restores(4), "LVV");
}

TEST_F(RaceFrameTest, TheInsetViewIsDrawnOnlyWithASecondCameraAndTheHudFollowsTheCheats)
{
    RecordingPasses();
    g_ScreenLayout = 0;
    g_NumCameras = 2;
    RenderGameFrame();
    // A second camera in the full-screen layout adds the inset view's world and object passes,
    // with its objects counting on in the same pool, before the single HUD.
    EXPECT_EQ(g_passes, (std::vector<std::string>{"W0", "O0@1", "W1", "O1@2", "H"}));

    g_passes.clear();
    g_NumCameras = 1;
    // Cheat bit 0x1000 leaves the HUD out, and the object hook then sees a count of 3 instead of
    // 1.
    g_RaceCheatFlags = 0x1000;
    RenderGameFrame();
    EXPECT_EQ(g_passes, (std::vector<std::string>{"W0", "O0@3"}));

    // Game mode 14 hides the HUD of split layouts only.
    g_passes.clear();
    g_RaceCheatFlags = 0;
    g_GameMode = 14;
    RenderGameFrame();
    EXPECT_EQ(g_passes.back(), "H");
    g_ScreenLayout = 2;
    g_passes.clear();
    RenderGameFrame();
    // Layout 2 under mode 14 keeps W0, W1, O0 and O1 and drops both HUD passes: four entries.
    EXPECT_EQ(g_passes.size(), 4u);
}

TrackGroupRecord Box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    // A group record with only its two corners set and every other field zero.
    TrackGroupRecord g{};
    g.corner1[0] = x0, g.corner1[1] = y0, g.corner1[2] = z0;
    g.corner2[0] = x1, g.corner2[1] = y1, g.corner2[2] = z1;
    return g;
}

TEST(TrackGroupCulling, KeepsGroupsInTheFarCubeWithACornerInFront)
{
    const float eye[3] = {100, 0, 0};
    const float d[3] = {0, 0, 1};
    const struct {
        const char* what;
        TrackGroupRecord box;
        bool drawn;
    } cases[] = {
        {"ahead", Box(0, 0, 500, 200, 10, 600), true},
        {"close behind", Box(0, 0, -600, 200, 10, -1), false},
        {"one corner on the eye plane", Box(0, 0, -600, 200, 10, 0), true},
        {"beside, reaching forward", Box(-1500, 0, -500, -600, 10, 10), true},
        {"min at the far distance", Box(1100, 0, 10, 1200, 10, 20), false},
        {"just inside", Box(1099, 0, 10, 1200, 10, 20), true},
        {"max at minus far", Box(-2000, 0, 10, -900, 10, 20), false},
        {"just inside behind", Box(-2000, 0, 10, -899, 10, 20), true},
    };
    // With the eye at x = 100 and far distance 1000, a box is kept when some corner lies on or in
    // front of the eye plane and it reaches within 1000 of the eye on each axis. So a minimum at
    // 1100 (1000 away) is dropped while 1099 is kept, and a maximum at −900 is dropped while −899
    // is kept.
    for (const auto& c : cases)
        EXPECT_EQ(TrackGroupVisible(c.box, eye, d, 1000), c.drawn) << c.what;
}

TEST(Fog, WhiteningMovesTheColourTowardsWhite)
{
    ViewCamera cam{};
    cam.fogColour[0] = 0;
    cam.fogColour[1] = 100;
    cam.fogColour[2] = 255;
    const struct {
        int32_t whitening;
        uint8_t r, g, b;
    } cases[] = {{0, 0, 100, 255}, {128, 128, 177, 255}, {255, 255, 255, 255}, {400, 255, 255, 255}};
    // Each channel moves from the fog colour towards 255 by whitening/255, and whitening past 255
    // gives white. For example, green at 128 gives 100 + 155 × 128/255 ≈ 177.8, so 177.
    for (const auto& c : cases) {
        cam.fogWhitening = c.whitening;
        uint8_t out[3];
        FogColourOfCamera(cam, out);
        EXPECT_EQ(out[0], c.r) << c.whitening;
        EXPECT_EQ(out[1], c.g) << c.whitening;
        EXPECT_EQ(out[2], c.b) << c.whitening;
    }
}

TEST(Fog, AFollowedFlashLeavesTheFogToTheCameraWhitening)
{
    ViewCamera cam{};
    cam.farDistance = 1000;
    cam.fogColour[2] = 255;
    const struct {
        int32_t intensity;
        float distanceSq;
        int32_t own;  // the camera's own whitening
    } cases[] = {{255, 0.0f, 0}, {200, 475000.0f, 0}, {100, 0.0f, 180}};
    // Whatever the flash's strength or distance, the red channel equals the camera's own
    // whitening, and blue keeps the fog colour's 255.
    for (const auto& c : cases) {
        cam.flashIntensity = c.intensity;
        cam.flashDistanceSq = c.distanceSq;
        cam.fogWhitening = c.own;
        uint8_t out[3];
        FogColourOfCamera(cam, out);
        EXPECT_EQ(out[0], c.own) << c.intensity << " " << c.distanceSq;
        EXPECT_EQ(out[2], 255);
    }
}

TEST(Fog, TheFogWordNeverDividesByZero)
{
    // Each start maps to one packed word; 920 and 991 give words of their own, and every start
    // checked above 1000 gives the same fixed word.
    EXPECT_EQ(FogWordForStart(920), 0x378EC972u);
    EXPECT_EQ(FogWordForStart(991), 0x64009D00u);
    // Starts the data can hold past 1000 once gave a zero or negative divisor.
    for (int32_t start : {1075, 1090, 1091, 2550, 65535})
        EXPECT_EQ(FogWordForStart(start), 0x3200CF00u) << start;
}

TEST_F(RaceFrameTest, ADenseViewStopsDrawingGroupsAtTheMatrixBudget)
{
    // One piece with more groups in view than the pool can hold.
    constexpr uint32_t kGroups = 600;
    // 600 copies of one small box 10 to 20 ahead of the eye, so every group is in view.
    auto* groups = static_cast<TrackGroupRecord*>(
        console::RamReserve(sizeof(TrackGroupRecord) * kGroups, 16, "test groups"));
    for (uint32_t i = 0; i < kGroups; ++i)
        groups[i] = Box(-10, -10, 10, 10, 10, 20);
    auto* piece = static_cast<TrackPieceRecord*>(console::RamReserve(sizeof(TrackPieceRecord), 16, "piece"));
    *piece = TrackPieceRecord{};
    piece->groups.set(groups);
    piece->groupCount = kGroups;
    auto* node = static_cast<TrackPieceNode*>(console::RamReserve(sizeof(TrackPieceNode), 16, "node"));
    *node = TrackPieceNode{};
    node->record.set(piece);
    // A one-node piece list whose only record is this piece.
    g_TrackPieces = node;

    RenderViewWorld(0, 1.0f, 60.0f);
    // The world pass stops at kObjectMatrixBudget slots although every group is in view, and the
    // object pass after it must not go past the pool's end.
    EXPECT_EQ(g_MatrixCount, kObjectMatrixBudget);
    RenderViewObjects(0, 1.0f);
    EXPECT_LE(g_MatrixCount, kMatrixPoolSlots);

    // A list nearly full takes no more groups than fit.
    g_MatrixCount = 0;
    // With only 100 commands left, the pass must still leave the frame's closing commands free.
    g_DisplayListPtr = g_FrameListEnd - 100;
    RenderViewWorld(0, 1.0f, 60.0f);
    EXPECT_LE(g_DisplayListPtr, g_FrameListEnd - kFrameCloseCommands);
    // The piece list is cleared because its records lie in memory that TearDown gives back.
    g_TrackPieces = nullptr;
}

// Under cheat bit 0x10 the picture rolls: the up vector turns about the view
// direction by minus the tick count in degrees, so the world's direction that
// shows straight up on the screen goes round with the ticks.
TEST_F(RaceFrameTest, TheRollingCheatTurnsTheUpVectorBackByOneDegreeATick)
{
    const struct {
        uint32_t cheats;
        int32_t tick;
        float up[3];  // the world direction shown straight up
    } cases[] = {
        {0x00, 90, {0, 1, 0}},   {0x10, 0, {0, 1, 0}},    {0x10, 90, {1, 0, 0}},
        {0x10, 180, {0, -1, 0}}, {0x10, 270, {-1, 0, 0}},
    };
    // The tick counter is saved here and put back after the cases.
    const int32_t tick = g_FrameCounter;
    for (const auto& c : cases) {
        g_RaceCheatFlags = c.cheats;
        g_FrameCounter = c.tick;
        g_DisplayListPtr = task->list;
        g_MatrixCount = 0;
        RenderViewWorld(0, 1.0f, 60.0f);
        const ViewCamera& cam = g_ViewCameras[0];
        // A point 100 along the expected up direction from a point 1000 ahead must project onto
        // the screen's vertical centre line, above the centre.
        const float point[3] = {100.0f * c.up[0], 100.0f * c.up[1], 1000.0f + 100.0f * c.up[2]};
        float p[3];
        ProjectPoint(&cam.viewProjection[g_FrameParity], point, p);
        EXPECT_NEAR(p[0], 0.0f, 1e-3) << c.cheats << " at " << c.tick;
        EXPECT_GT(p[1], 0.05f) << c.cheats << " at " << c.tick;
    }
    g_FrameCounter = tick;
    g_RaceCheatFlags = 0;
}

// Under cheat bit 0x1 the world is drawn coarse: point-sampled, with a flat
// blend and alpha compare, its far plane at half the distance and only the
// groups within a quarter of it.
TEST_F(RaceFrameTest, TheCoarseLookHalvesTheFarPlaneAndQuartersTheGroupCube)
{
    constexpr uint32_t kNearList = 0x100, kMiddleList = 0x200;
    auto* groups =
        static_cast<TrackGroupRecord*>(console::RamReserve(sizeof(TrackGroupRecord) * 2, 16, "test groups"));
    groups[0] = Box(-10, -10, 1000, 10, 10, 1100);  // within a quarter of the far distance 6000
    groups[0].displayList = kNearList;
    groups[1] = Box(-10, -10, 2000, 10, 10, 2100);  // beyond it, within half of it
    groups[1].displayList = kMiddleList;
    auto* piece = static_cast<TrackPieceRecord*>(console::RamReserve(sizeof(TrackPieceRecord), 16, "piece"));
    *piece = TrackPieceRecord{};
    piece->groups.set(groups);
    piece->groupCount = 2;
    auto* node = static_cast<TrackPieceNode*>(console::RamReserve(sizeof(TrackPieceNode), 16, "node"));
    *node = TrackPieceNode{};
    node->record.set(piece);
    g_TrackPieces = node;

    // The commands the coarse look writes, which must appear as one unbroken run.
    const std::vector<GbiCommand> coarse = {{0xE7000000, 0},
                                            {0xBA000C02, 0},
                                            {0xB900031D, 0x0C193078},
                                            {0xF9000000, 0x10101010},
                                            {0xB9000002, 1}};
    const struct {
        uint32_t cheats;
        bool coarse, middleDrawn, farPointInside;
    } cases[] = {{0x0, false, true, true}, {0x1, true, false, false}};
    // Without the cheat both groups are drawn and the far plane holds 6000. With it, only the
    // group at 1000 to 1100 (under a quarter, 1500) is drawn, and the far plane drops to half,
    // 3000.
    for (const auto& c : cases) {
        g_RaceCheatFlags = c.cheats;
        g_DisplayListPtr = task->list;
        g_MatrixCount = 0;
        RenderViewWorld(0, 1.0f, 60.0f);
        const std::vector<GbiCommand> written(task->list, g_DisplayListPtr);
        const bool hasCoarse = std::search(written.begin(), written.end(), coarse.begin(), coarse.end(),
                                           [](const GbiCommand& a, const GbiCommand& b) {
                                               return a.w0 == b.w0 && a.w1 == b.w1;
                                           }) != written.end();
        EXPECT_EQ(hasCoarse, c.coarse) << c.cheats;
        auto called = [&](uint32_t list) {
            return std::any_of(written.begin(), written.end(), [list](const GbiCommand& g) {
                // A group counts as drawn when a list call carries its marker address.
                return GbiCommandOpcode(g) == G_DL && g.w1 == list;
            });
        };
        EXPECT_TRUE(called(kNearList)) << c.cheats;
        EXPECT_EQ(called(kMiddleList), c.middleDrawn) << c.cheats;
        // A point 4000 ahead lies inside the far plane at 6000, beyond it at 3000.
        const float ahead[3] = {0.0f, 0.0f, 4000.0f};
        float p[3];
        ProjectPoint(&g_ViewCameras[0].viewProjection[g_FrameParity], ahead, p);
        // A projected depth below 1 means the point lies inside the far plane.
        EXPECT_EQ(p[2] < 1.0f, c.farPointInside) << c.cheats;
    }
    g_RaceCheatFlags = 0;
    g_TrackPieces = nullptr;
}

// The black seams of the split layouts, as console fill rectangles
// (inclusive corners, the lower right in the first word, 10.2 pixels) after
// the fill set-up, at the design size and at twice it.
TEST_F(RaceFrameTest, EachSplitLayoutFillsItsSeamsTwoPixelsWide)
{
    struct Rect {
        uint32_t ulx, uly, lrx, lry;
    };
    // Each corner is packed as two 10-bit coordinates shifted left by 2 for the fraction bits, x
    // at bit 14 and y at bit 2.
    auto word0 = [](const Rect& r) { return 0xF6000000u | (r.lrx & 0x3FF) << 14 | (r.lry & 0x3FF) << 2; };
    auto word1 = [](const Rect& r) { return (r.ulx & 0x3FF) << 14 | (r.uly & 0x3FF) << 2; };
    const std::vector<GbiCommand> setup = {{0xE7000000, 0},
                                           {0xBA001402, 0x00300000},
                                           {0xB900031D, 0x0F0A4000},
                                           {0xE7000000, 0},
                                           {0xF7000000, 0x00010001}};
    // The stacked seam at 320 × 240 runs from (0, 119) to (320, 120), rows 119 and 120 inclusive,
    // two pixels; at 640 × 480 the same seam lies on rows 239 and 240.
    const struct {
        const char* name;
        void (*fill)();
        int32_t width, height;
        std::vector<Rect> rects;
    } cases[] = {
        {"stacked", FillBordersStacked, 320, 240, {{0, 119, 320, 120}}},
        {"stacked", FillBordersStacked, 640, 480, {{0, 239, 640, 240}}},
        {"side by side", FillBordersSideBySide, 320, 240, {{159, 0, 160, 240}}},
        {"side by side", FillBordersSideBySide, 640, 480, {{319, 0, 320, 480}}},
        {"quarters", FillBordersQuarters, 320, 240, {{0, 119, 320, 120}, {159, 0, 160, 240}}},
        {"quarters", FillBordersQuarters, 640, 480, {{0, 239, 640, 240}, {319, 0, 320, 480}}},
        {"three quarters",
         FillBordersThreeQuarters,
         320,
         240,
         {{0, 119, 160, 120}, {159, 0, 160, 120}, {159, 119, 320, 240}}},
        {"three quarters",
         FillBordersThreeQuarters,
         640,
         480,
         {{0, 239, 320, 240}, {319, 0, 320, 240}, {319, 239, 640, 480}}},
        {"top half", FillBordersTopHalf, 320, 240, {{0, 119, 320, 120}, {159, 120, 160, 240}}},
        {"top half", FillBordersTopHalf, 640, 480, {{0, 239, 640, 240}, {319, 240, 320, 480}}},
        {"left half", FillBordersLeftHalf, 320, 240, {{160, 119, 320, 120}, {159, 0, 160, 240}}},
        {"left half", FillBordersLeftHalf, 640, 480, {{320, 239, 640, 240}, {319, 0, 320, 480}}},
    };
    for (const auto& c : cases) {
        SetViewportScale(c.width, c.height);
        g_DisplayListPtr = task->list;
        c.fill();
        const std::vector<GbiCommand> written(task->list, g_DisplayListPtr);
        // ASSERT stops the case on a wrong count, so the indexed checks below never read past the
        // written commands.
        ASSERT_EQ(written.size(), setup.size() + c.rects.size()) << c.name << " at " << c.width;
        for (size_t i = 0; i < setup.size(); ++i) {
            EXPECT_EQ(written[i].w0, setup[i].w0) << c.name << " at " << c.width << ", set-up " << i;
            EXPECT_EQ(written[i].w1, setup[i].w1) << c.name << " at " << c.width << ", set-up " << i;
        }
        for (size_t i = 0; i < c.rects.size(); ++i) {
            const GbiCommand& w = written[setup.size() + i];
            EXPECT_EQ(w.w0, word0(c.rects[i]))
                << std::hex << c.name << " at " << std::dec << c.width << ", " << i;
            EXPECT_EQ(w.w1, word1(c.rects[i]))
                << std::hex << c.name << " at " << std::dec << c.width << ", " << i;
        }
    }
    // Back to the fixture's design size.
    SetViewportScale(320, 240);
}

TEST_F(RaceFrameTest, AViewTintWashesItsViewOnceAndTheNextWorldPassClearsIt)
{
    g_ScreenLayout = 1;
    SetViewLayout();
    auto tintRects = [this] {
        std::vector<GbiCommand> rects;
        // A tint rectangle is a texture-rectangle command right after a primitive colour. That
        // colour must be 0x10203040: the three channels, then 0x40, the low byte of 0x140.
        for (GbiCommand* c = task->list; c < g_DisplayListPtr; ++c)
            if (c->w0 >> 24 == (dl::TexRect(0, 0, 0, 0).w0 >> 24) && c[-1].w0 == dl::SetPrimColor(0).w0) {
                EXPECT_EQ(c[-1].w1, 0x10203040u);
                rects.push_back(*c);
            }
        return rects;
    };
    SetViewTint(0x10, 0x20, 0x30, 0x140);  // only the low byte is the alpha
    RenderViewObjects(1, 1.0f);
    const std::vector<GbiCommand> rects = tintRects();
    ASSERT_EQ(rects.size(), 1u);
    // The lower half of the screen, in quarter pixels.
    const ViewLayout& l = g_ViewLayouts[1];
    // Multiplying by 4 turns pixel corners into quarter pixels; the upper left goes in the second
    // word and the lower right in the first.
    EXPECT_EQ(rects[0].w1, dl::TexRect(l.x * 4, l.y * 4, 0, 0).w1);
    EXPECT_EQ(rects[0].w0, dl::TexRect(0, 0, (l.x + l.width) * 4, (l.y + l.height) * 4).w0);

    g_DisplayListPtr = task->list;
    // The tint is used up: after a world pass of the same view, the next object pass draws none.
    RenderViewWorld(1, 1.0f, 60.0f);
    RenderViewObjects(1, 1.0f);
    EXPECT_TRUE(tintRects().empty());
    g_ScreenLayout = 0;
}

// The objects cull by their camera's range scale; the world pass sets it to
// the far factor it draws the view with, so an object within that share of
// the far distance is seen, and one beyond it is not.
TEST_F(RaceFrameTest, TheWorldPassGivesItsFarFactorToTheObjectsReach)
{
    g_ScreenLayout = 1;
    SetViewLayout();
    ViewCamera& cam = g_ViewCameras[1];
    // Reach is the far distance plus 500; each case places the object a share of it along x from
    // the eye.
    const float reach = static_cast<float>(cam.farDistance) + 500.0f;
    WorldObject object{};
    object.flags = kObjectNoFacingTest;
    const int32_t cameras = g_NumCameras;
    g_NumCameras = 2;
    const struct {
        float farScale, distance;
        bool seen;
    } cases[] = {{1.0f, 0.9f, true}, {0.5f, 0.4f, true}, {0.5f, 0.6f, false}};
    // With far factor 0.5, an object at 0.4 of the reach is seen and one at 0.6 is not; with
    // factor 1.0, one at 0.9 is seen.
    for (const auto& c : cases) {
        // Zeroed first, so only the world pass can set the range scale the view mask reads.
        cam.rangeScale = 0.0f;
        g_DisplayListPtr = task->list;
        RenderViewWorld(1, c.farScale, 60.0f);
        Copy3(cam.eye, object.position);
        object.position[0] += c.distance * reach;
        object.viewMask = 0;
        ComputeObjectViewMask(&object);
        // Bit 1 of the view mask belongs to view 1.
        EXPECT_EQ((object.viewMask & 2) != 0, c.seen) << c.farScale << " " << c.distance;
    }
    g_NumCameras = cameras;
    g_ScreenLayout = 0;
}

// The HUD of the view before leaves its colour modes on, the environment
// colour among them, which darkened every rider of the next view: the object
// pass starts with none, before it places anything.
TEST_F(RaceFrameTest, TheObjectPassStartsWithTheColourModesOff)
{
    g_ScreenLayout = 1;
    SetViewLayout();
    g_DisplayListPtr = task->list;
    RenderViewObjects(1, 1.0f);
    std::vector<GbiCommand> presets;
    // Collects the render presets the pass writes before its first matrix command, that is before
    // it places anything, and replays only those.
    for (const GbiCommand* c = task->list; c < g_DisplayListPtr && GbiCommandOpcode(*c) != G_MTX; ++c)
        if (GbiCommandOpcode(*c) == GbiCommandOpcode(dl::RenderPreset(0, 0)))
            presets.push_back(*c);
    presets.push_back(dl::End());
    GbiCommand* run = g_DisplayListPtr;
    std::copy(presets.begin(), presets.end(), run);
    // All three colour modes start on, as a HUD can leave them, and replaying the presets must
    // turn each one off.
    g_Presets = PresetState{};
    g_Presets.envColourMode = g_Presets.primColourMode = g_Presets.modulateMode = true;
    RunDisplayList(run);
    EXPECT_FALSE(g_Presets.envColourMode);
    EXPECT_FALSE(g_Presets.primColourMode);
    EXPECT_FALSE(g_Presets.modulateMode);
    g_ScreenLayout = 0;
}

TEST_F(RaceFrameTest, AViewFlashVeilsTheFollowedRidersViewInItsColourUntilItFades)
{
    g_ScreenLayout = 1;
    SetViewLayout();
    // Two views are on screen, so view 1's camera and its followed bike take part.
    g_NumViews = 2;
    BikeRecord& bike = g_Bikes[1];
    bike = BikeRecord{};
    bike.camera = &g_ViewCameras[1];
    g_ViewCameras[1].followedBike = &bike;
    auto flashRects = [this] {
        std::vector<std::pair<uint32_t, GbiCommand>> rects;  // colour, rectangle
        // Starting at list + 2 keeps c[-2] inside the list; a flash rectangle has its primitive
        // colour two commands before it.
        for (GbiCommand* c = task->list + 2; c < g_DisplayListPtr; ++c)
            if (c->w0 >> 24 == (dl::TexRect(0, 0, 0, 0).w0 >> 24) && c[-2].w0 == dl::SetPrimColor(0).w0)
                rects.emplace_back(c[-2].w1, *c);
        return rects;
    };
    // A strength of 0.5 gives alpha 255 × 0.5 = 127.5, rounded down to 0x7F.
    SetBikeViewFlash(&bike, 0.5f, 0.0f, 3);
    RenderViewObjects(1, 1.0f);
    auto rects = flashRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].first, 0xFF00007Fu);  // red at half strength
    const ViewLayout& l = g_ViewLayouts[1];
    EXPECT_EQ(rects[0].second.w1, dl::TexRect(l.x * 4, l.y * 4, 0, 0).w1);
    EXPECT_EQ(rects[0].second.w0, dl::TexRect(0, 0, (l.x + l.width) * 4, (l.y + l.height) * 4).w0);

    // A flash of a bike whose view is not on screen, or one faded out, veils nothing.
    g_DisplayListPtr = task->list;
    // With a single view, view 1 is off screen and its flash is not drawn.
    g_NumViews = 1;
    RenderViewObjects(1, 1.0f);
    EXPECT_TRUE(flashRects().empty());
    g_DisplayListPtr = task->list;
    g_NumViews = 2;
    bike.viewFlashStrength = 0.0f;
    RenderViewObjects(1, 1.0f);
    EXPECT_TRUE(flashRects().empty());
    // The camera's link to the bike is cleared before the bike record is reset.
    g_ViewCameras[1].followedBike = nullptr;
    bike = BikeRecord{};
    g_ScreenLayout = 0;
}

// A piece of one opaque group and two translucent ones (the second behind
// the eye), each group's list a marker word the frame list calls.
struct TestPiece {
    TrackPieceNode* node;
    TrackPieceRecord* piece;
    TrackGroupRecord* groups;
};

// The groups lie 100 to 200 and 300 to 400 ahead and 300 to 400 behind, with origins at z 150, 250
// and 350. The piece counts one opaque group followed by two translucent ones in the same array.
TestPiece MakePiece()
{
    auto* groups =
        static_cast<TrackGroupRecord*>(console::RamReserve(sizeof(TrackGroupRecord) * 3, 16, "test groups"));
    groups[0] = Box(-10, -10, 100, 10, 10, 200);
    groups[1] = Box(-10, -10, 300, 10, 10, 400);
    groups[2] = Box(-10, -10, -400, 10, 10, -300);
    for (uint32_t i = 0; i < 3; ++i) {
        groups[i].displayList = 0x1000 + i;
        groups[i].origin[2] = 150 + 100 * static_cast<int32_t>(i);
    }
    auto* piece = static_cast<TrackPieceRecord*>(console::RamReserve(sizeof(TrackPieceRecord), 16, "piece"));
    *piece = TrackPieceRecord{};
    piece->groups.set(groups);
    piece->groupCount = 1;
    piece->translucentCount = 2;
    auto* node = static_cast<TrackPieceNode*>(console::RamReserve(sizeof(TrackPieceNode), 16, "node"));
    *node = TrackPieceNode{};
    node->record.set(piece);
    g_TrackPieces = node;
    return {node, piece, groups};
}

// The group lists the frame list calls from `from` on, each with the matrix
// loaded just before it.
struct Call {
    uint32_t list;
    const Mtx* matrix;
};
// Keeps calls of the marker lists 0x1000 to 0x1002 and reads the matrix address from the command
// just before each one.
std::vector<Call> GroupCalls(const GbiCommand* from, const GbiCommand* to)
{
    std::vector<Call> calls;
    for (const GbiCommand* c = from; c < to; ++c)
        if (c->w0 == dl::Call(0).w0 && c->w1 >= 0x1000 && c->w1 < 0x1003)
            calls.push_back({c->w1, console::ToHostAs<Mtx>(c[-1].w1)});
    return calls;
}

// True when some command in [from, to) matches both words exactly.
bool HasCommand(const GbiCommand* from, const GbiCommand* to, GbiCommand wanted)
{
    for (const GbiCommand* c = from; c < to; ++c)
        if (c->w0 == wanted.w0 && c->w1 == wanted.w1)
            return true;
    return false;
}

TEST_F(RaceFrameTest, TranslucentGroupsAreDrawnBlendedInTheObjectPassOnly)
{
    TestPiece t = MakePiece();
    GbiCommand* start = g_DisplayListPtr;
    RenderViewWorld(0, 1.0f, 60.0f);
    std::vector<Call> world = GroupCalls(start, g_DisplayListPtr);
    ASSERT_EQ(world.size(), 1u);
    EXPECT_EQ(world[0].list, 0x1000u);
    // A still group is placed at its origin, seen from the eye.
    EXPECT_FLOAT_EQ(world[0].matrix->m[14], 150.0f);

    // Moving the eye to z = 50, still looking down +z, leaves group 2 (z −400 to −300) behind it
    // and puts the translucent group's origin at 250 − 50 = 200 from the eye.
    g_ViewCameras[0].eye[2] = 50.0f;
    g_ViewCameras[0].target[2] = 51.0f;
    GbiCommand* objects = g_DisplayListPtr;
    RenderViewObjects(0, 1.0f);
    std::vector<Call> blended = GroupCalls(objects, g_DisplayListPtr);
    ASSERT_EQ(blended.size(), 1u);  // the one behind the eye is left out
    EXPECT_EQ(blended[0].list, 0x1001u);
    EXPECT_FLOAT_EQ(blended[0].matrix->m[14], 200.0f);
    EXPECT_TRUE(HasCommand(objects, g_DisplayListPtr, dl::RenderMode(0xC81049D8)));
    EXPECT_FALSE(HasCommand(objects, g_DisplayListPtr, dl::RenderPreset(kPresetDebugTint, 1)));

    // Fog far away and the high-resolution screen pick the other blends; a
    // piece marked 99 is tinted, and its tint is switched off after it.
    struct {
        int32_t fogStart;
        uint32_t hiRes;
        uint32_t mode;
    } cases[] = {{920, 1, 0xC8104A50}, {995, 0, 0x0C1849D8}, {995, 1, 0x0C184A50}};
    // Marker 99 tints the piece. Each case checks the blend picked for a fog start and screen
    // mode, and that the last command written is the auto-reset preset.
    t.piece->marker = 99;
    for (const auto& c : cases) {
        g_ViewCameras[0].nearValue = c.fogStart;
        g_HiResMode = c.hiRes;
        GbiCommand* from = g_DisplayListPtr;
        RenderViewTranslucentTrack(0, 1.0f);
        EXPECT_TRUE(HasCommand(from, g_DisplayListPtr, dl::RenderMode(c.mode)))
            << c.fogStart << " " << c.hiRes;
        EXPECT_TRUE(HasCommand(from, g_DisplayListPtr, dl::RenderPreset(kPresetDebugTint, 1)));
        EXPECT_EQ(g_DisplayListPtr[-1].w0, dl::RenderPreset(kPresetAutoReset, 1).w0);
    }
    g_HiResMode = 0;
    g_TrackPieces = nullptr;
}

TEST_F(RaceFrameTest, AMovingPieceIsDrawnWhereItsScriptPutsItAtTheTickClock)
{
    TestPiece t = MakePiece();
    // With no translucent groups, only group 0 is drawn.
    t.piece->translucentCount = 0;
    // Swing by up to 60 degrees about the x axis through (0, 0, 150).
    auto* mesh = static_cast<CollisionMesh*>(console::RamReserve(sizeof(CollisionMesh), 16, "mesh"));
    *mesh = CollisionMesh{};
    auto* words = static_cast<int32_t*>(console::RamReserve(9 * 4, 16, "script"));
    const int32_t script[9] = {kScriptSwing, 60, 0, 0, 0, 150, 1, 0, 0};
    std::copy(script, script + 9, words);
    mesh->script = console::ToConsole(words);
    t.piece->mesh.set(mesh);
    t.piece->scriptWords = 9;
    // The scripted list is built from g_TrackPieces, so it is built after the mesh and script are
    // attached.
    InitScriptedPieces();
    ASSERT_EQ(g_ScriptedPieceCount, 1);

    for (int32_t tick : {0, 90, 200}) {
        g_RaceTickCount = tick;
        GbiCommand* from = g_DisplayListPtr;
        RenderViewWorld(0, 1.0f, 60.0f);
        std::vector<Call> calls = GroupCalls(from, g_DisplayListPtr);
        ASSERT_EQ(calls.size(), 1u);
        Mtx expected;
        // The expected matrix comes from the same script, evaluated for the group's origin and the
        // eye at that tick.
        EvalTransformScriptView(&expected, t.groups[0].origin, g_ViewCameras[0].eye, {words, 9}, tick);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(calls[0].matrix->m[i], expected.m[i]) << tick << " " << i;
    }
    // The piece turns: at tick 90 its swing is at its widest.
    EXPECT_NE(GroupCalls(g_FrameListStart, g_DisplayListPtr)[0].matrix->m[5],
              GroupCalls(g_FrameListStart, g_DisplayListPtr)[1].matrix->m[5]);
    g_TrackPieces = nullptr;
    // With the piece list cleared, rebuilding leaves no scripted piece for later tests.
    InitScriptedPieces();
    EXPECT_EQ(g_ScriptedPieceCount, 0);
    g_RaceTickCount = 0;
}

TEST_F(RaceFrameTest, EachRiderTakesTheAmbientOfTheTrackUnderItBeforeItsLights)
{
    auto* mesh = static_cast<CollisionMesh*>(console::RamReserve(sizeof(CollisionMesh), 16, "mesh"));
    *mesh = CollisionMesh{};
    auto* sections =
        static_cast<TrackSection*>(console::RamReserve(3 * sizeof(TrackSection), 16, "sections"));
    for (int i = 0; i < 3; ++i)
        sections[i] = TrackSection{};
    const uint8_t from[3] = {200, 100, 50}, to[3] = {100, 200, 50};
    std::copy(from, from + 3, sections[0].lightColour);
    std::copy(to, to + 3, sections[1].lightColour);
    mesh->sections = console::ToConsole(sections);
    mesh->sectionCount = 3;
    auto* record = static_cast<TrackPieceRecord*>(console::RamReserve(sizeof(TrackPieceRecord), 16, "piece"));
    *record = TrackPieceRecord{};
    record->mesh.set(mesh);
    BikeModelRoot model{};
    g_Bikes[0] = BikeRecord{};
    g_Bikes[0].model = &model;
    // The tracker sits halfway from section 0 to section 1: (200 + 100) / 2 = 150 for red and
    // green, 50 for blue.
    g_Bikes[0].tracker.node[0] = 0;
    g_Bikes[0].tracker.fraction[0] = 0.5f;
    g_NumBikes = 1;
    g_ScreenLayout = 7;  // no views: only the lighting runs
    const struct {
        bool track;
        float fade;
        uint8_t ambient[3];
    } cases[] = {
        {true, 1.0f, {150, 150, 50}},  // halfway between the two sections
        {true, 0.5f, {75, 75, 25}},    // the start's fade darkens it
        {false, 1.0f, {128, 128, 128}},
    };
    for (const auto& c : cases) {
        // Without a track the ambient is 128 on each channel.
        g_Track = c.track ? record : nullptr;
        g_LightFade = c.fade;
        // The counter steps on each case, and the ambient read is the one for the current parity.
        ++g_FrameCounter;
        AmbientLight& ambient = g_Bikes[0].lights.parity[g_FrameParity].ambient;
        // Filled with 7 first, so a channel the frame did not write would show.
        std::fill(ambient.colour, ambient.colour + 3, 7);
        RenderGameFrame();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ambient.colour[i], c.ambient[i]) << c.track << " " << c.fade << " " << i;
            // The colour's copy must carry the same values.
            EXPECT_EQ(ambient.colourCopy[i], c.ambient[i]) << c.track << " " << c.fade << " " << i;
        }
    }
    g_Track = nullptr;
    g_LightFade = 1.0f;
    g_NumBikes = 0;
    g_Bikes[0] = BikeRecord{};
}

TEST_F(RaceFrameTest, ARiderIsDrawnByItsModelKindAndFainterWhereTheKindAsks)
{
    // Static, so the captureless hooks can write to it.
    static std::string drawn;
    g_RaceFrameDraws.bikeModel = [](BikeRecord*, ViewCamera*, int32_t fade, Lights7*, int32_t) {
        drawn = "bike " + std::to_string(fade);
    };
    g_RaceFrameDraws.riderModel = [](BikeRecord*, ViewCamera*, int32_t fade, Lights7*, int32_t) {
        drawn = "character " + std::to_string(fade);
    };
    g_RaceFrameDraws.vehicleRider = [](BikeRecord*, ViewCamera*, int32_t fade, Lights7*, int32_t) {
        drawn = "vehicle " + std::to_string(fade);
    };
    g_RaceFrameDraws.ownBikeFlames = [](BikeRecord*, ViewCamera*) {};
    BikeModelRoot bikeModel{}, character{};
    bikeModel.displayLists[0] = 0x100;
    const struct {
        uint32_t kind;
        bool character, own;
        const char* drawn;
        int32_t hideLevel = 0;
    } cases[] = {
        {0, false, false, "bike 100"},      {0, false, true, "bike 75"},
        {0, true, false, "character 100"},  {1, true, false, "character 75"},
        {1, false, false, "vehicle 100"},   {1, false, true, "vehicle 75"},
        {0, false, false, "bike 100", 255},  // the hide level of a re-placement is not read here
    };
    g_NumBikes = 1;
    // Kind 0 with a bike model draws a bike, a character model draws a character for either kind,
    // and kind 1 otherwise draws a vehicle rider. The bike the view follows is drawn at 75 instead
    // of its fade level of 100.
    for (const auto& c : cases) {
        BikeRecord& bike = g_Bikes[0];
        bike = BikeRecord{};
        bike.model = c.character ? &character : &bikeModel;
        bike.modelKind = c.kind;
        bike.fadeLevel = 100;
        bike.hideLevel = c.hideLevel;
        // 500 ahead, well inside the far distance.
        Set3(bike.position, 0, 0, 500);
        g_ViewCameras[0].followedBike = c.own ? &bike : nullptr;
        drawn.clear();
        RenderViewObjects(0, 1.0f);
        EXPECT_EQ(drawn, c.drawn) << c.kind << " " << c.character << " " << c.own;
    }
    g_NumBikes = 0;
    g_Bikes[0] = BikeRecord{};
}

// A rider is drawn while its front point, where its draw distance is
// measured from, lies nearer than the far distance (6000 here), wherever the
// rest of the bike is.
TEST_F(RaceFrameTest, ARiderIsDrawnWhileItsFrontPointIsWithinTheFarDistance)
{
    static int32_t draws;
    g_RaceFrameDraws.bikeModel = [](BikeRecord*, ViewCamera*, int32_t, Lights7*, int32_t) { ++draws; };
    g_RaceFrameDraws.ownBikeFlames = [](BikeRecord*, ViewCamera*) {};
    BikeModelRoot bikeModel{};
    bikeModel.displayLists[0] = 0x100;
    const struct {
        float position, front;
        int32_t draws;
    } cases[] = {{5900.0f, 6000.0f, 0}, {5900.0f, 5999.0f, 1}, {6100.0f, 5990.0f, 1}};
    g_NumBikes = 1;
    // Only the front point's z decides: 6000 is not drawn, 5999 is, and a bike positioned at 6100
    // is drawn while its front is at 5990.
    for (const auto& c : cases) {
        BikeRecord& bike = g_Bikes[0];
        bike = BikeRecord{};
        bike.model = &bikeModel;
        Set3(bike.position, 0, 0, c.position);
        Set3(bike.frontPoint, 0, 0, c.front);
        g_ViewCameras[0].followedBike = nullptr;
        draws = 0;
        RenderViewObjects(0, 1.0f);
        EXPECT_EQ(draws, c.draws) << c.position << " " << c.front;
    }
    g_NumBikes = 0;
    g_Bikes[0] = BikeRecord{};
}

TEST_F(RaceFrameTest, APlacedRiderIsDrawnFromItsChassisRecordOrAsItsBikeWithoutARiderModel)
{
    auto* model = static_cast<BikeModelRoot*>(console::RamReserve(sizeof(BikeModelRoot), 16, "rider model"));
    *model = BikeModelRoot{};
    for (uint32_t i = 0; i < 7; ++i)
        model->displayLists[i] = 0x100 * (i + 1);
    model->words7[3] = 0x9000;  // the palette
    model->words7[4] = 0xA000;  // the texture frames
    auto* bikeModel =
        static_cast<BikeModelRoot*>(console::RamReserve(sizeof(BikeModelRoot), 16, "bike model"));
    *bikeModel = BikeModelRoot{};
    for (uint32_t i = 0; i < 7; ++i)
        bikeModel->displayLists[i] = 0x1000 * (i + 1);
    BikeRecord& bike = g_Bikes[2];
    bike = BikeRecord{};
    bike.model = bikeModel;
    bike.modelKind = 1;
    bike.playerIndex = 2;
    BikeChassis& chassis = g_BikeChassis[2];
    chassis = BikeChassis{};
    for (int i = 0; i < 6; ++i)
        Set3(chassis.points[i], 10.0f * i, 5.0f, 100.0f + 20.0f * i);
    Set3(chassis.up, 0, 1, 0);
    chassis.frontRoll = 20;  // the second frame band
    chassis.rearRoll = 50;   // the fourth
    chassis.riderModel = model;
    ViewCamera& cam = g_ViewCameras[0];
    Set3(cam.eye, 0, 50, 400);
    Lights7 lights{};

    // Each part's matrix load and the list it calls; and the two texture lists.
    auto drawn = [this](std::vector<std::pair<uint32_t, uint32_t>>* parts, uint32_t frames[2]) {
        for (GbiCommand* c = task->list; c + 1 < g_DisplayListPtr; ++c) {
            if (c->w0 == dl::Matrix(0, kMtxLoad).w0 && c[1].w0 == dl::Call(0).w0)
                parts->emplace_back(c->w1, c[1].w1);
            // Segment 6's and 8's commands point at the two texture lists, and the second command
            // of each holds the frame address, kept in frames[0] and frames[1].
            if (c->w0 == 0xBC001806u || c->w0 == 0xBC002006u)
                frames[c->w0 == 0xBC002006u] = console::ToHostAs<GbiCommand>(c->w1)[1].w1;
        }
    };
    g_MatrixCount = 0;
    g_DisplayListPtr = task->list;
    // The default vehicle-rider hook, run on its own, draws from the chassis set up above.
    kDefaultRaceFrameDraws.vehicleRider(&bike, &cam, 0, &lights, 0);
    std::vector<std::pair<uint32_t, uint32_t>> parts;
    uint32_t frames[2] = {};
    drawn(&parts, frames);
    ASSERT_EQ(parts.size(), 3u);
    // The body stands on the rear axle, the two sides on their rear wheel points.
    const int placedAt[3] = {kChassisA1, kChassisP1, kChassisP3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].second, 0x100u * (i + 1)) << i;
        // Each part's translation must equal its chassis point less the eye.
        const Mtx* m = console::ToHostAs<Mtx>(parts[i].first);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(m->m[12 + k], chassis.points[placedAt[i]][k] - cam.eye[k]) << i << " " << k;
    }
    // The front wheel's roll picks the first texture's frame, the rear's the second's.
    EXPECT_EQ(frames[0], 0xA000u + 0x100);
    EXPECT_EQ(frames[1], 0xA000u + 0x300);

    // No rider model (its file is missing): the bike it rides is drawn.
    chassis.riderModel = nullptr;
    g_MatrixCount = 0;
    g_DisplayListPtr = task->list;
    kDefaultRaceFrameDraws.vehicleRider(&bike, &cam, 0, &lights, 0);
    parts.clear();
    drawn(&parts, frames);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts[0].second, 0x1000u);
    // The bike and chassis records are reset so later tests find them empty.
    bike = BikeRecord{};
    chassis = BikeChassis{};
}

}  // namespace
