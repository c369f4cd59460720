// Golden frames of the animated scenes: the front end's scene at two keys,
// and a race on the track whose animated object is in mid-flight.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "frontend/game_data.h"
#include "frontend/quad_batch.h"
#include "present/characters/character_models.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/game_message.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/viewports.h"
#include "race/world_objects.h"
#include "render/display_globals.h"
#include "tests/data/data_dir.h"
#include "tests/game/present/text_fixture.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/character_model.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/race_thread_driver.h"
#include "tools/testdata/scene_anims.h"
#include "world/effects/blasts.h"
#include "world/objects/lens_flares.h"
#include "world/objects/track_emitters.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/front_end_scene.h"
#include "world/scenes/keyframe_player.h"
#include "world/scenes/track_anims.h"

namespace {

golden::Picture PictureOf(gbi::Rig& rig, int width, int height)
{
    golden::Picture picture{width, height, {}};
    for (uint16_t p : rig.Pixels()) {
        const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        picture.rgb.push_back(static_cast<uint8_t>((r * 255 + 15) / 31));
        picture.rgb.push_back(static_cast<uint8_t>((g * 255 + 31) / 63));
        picture.rgb.push_back(static_cast<uint8_t>((b * 255 + 15) / 31));
    }
    return picture;
}

class FrontEndSceneGoldenTest : public TextFixture {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<gbi::Rig>(320, 240);
        D3DDEVICEDESC hardware{}, software{};
        hardware.dwSize = software.dwSize = sizeof(D3DDEVICEDESC);
        rig_->device()->GetCaps(&hardware, &software);
        const DWORD caps = hardware.dpcTriCaps.dwTextureCaps;
        g_TexCapsPow2 = (caps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
        g_TexCapsSquareOnly = (caps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
        g_TexCapsAlpha = (caps & D3DPTEXTURECAPS_ALPHA) ? 1 : 0;
        TextFixture::SetUp();
        AllocMatrixPool();
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "scene frame"));
        g_NumPlayers = 2;
        g_FrameTicks = 1;
        LoadAllCharacterModels();
        PreloadBikeModels();
        FrontEndSceneSetUp();
        // The scene with a winner's title before its camera as well.
        std::vector<testdata::AnimChannelSpec> channels = testdata::FrontEndSceneChannels();
        channels.push_back(testdata::FrontEndTitleChannel());
        titled_ = testdata::BuildAnimData(testdata::kFrontEndSceneKeys, channels);
        AnimInit(&anim_);
        AnimBind(titled_.data(), static_cast<uint32_t>(titled_.size()), &anim_);
        const char16_t title[] = u"Champion";
        std::copy(std::begin(title), std::end(title), g_SceneTitleText);
    }

    // The scene as the menu screen shows it at `key`: drawn every frame for
    // a second before, so its effect objects have caught up.
    golden::Picture DrawAtKey(uint32_t key)
    {
        AnimSeek(&anim_, key - 60, 1);
        for (int frame = 0; frame < 60; ++frame) {
            AnimAdvance(&anim_, 1.0f);
            ++g_FrameCounter;
            g_MatrixCount = 0;
            BeginGameFrame(task_);
            AnimEvaluate(&anim_);
        }
        g_MatrixCount = 0;
        rig_->Fill(gbi::Rgb565(10, 10, 20));
        rig_->FillDepth(1.0f);
        BeginGameFrame(task_);
        AnimEvaluate(&anim_);
        AppendGbi({0xB8000000, 0});
        rig_->Run(task_->list);
        return PictureOf(*rig_, 320, 240);
    }

    // The channels seen by a camera at (0, -1500, 0) looking at the origin,
    // drawn once at `key` in a new frame; where their commands start (they
    // end at the display-list pointer).
    const GbiCommand* DrawChannels(std::vector<testdata::AnimChannelSpec> channels, uint32_t key = 0)
    {
        channels.push_back(testdata::StaticChannel(1, {0, -1500, 0}, {0, 1, 0}, {}));
        channels.push_back(testdata::StaticChannel(2, {0, 0, 0}, {0, 1, 0}, {}));
        const std::vector<uint8_t> data = testdata::BuildAnimData(10, channels);
        AnimInstance scene{};
        AnimInit(&scene);
        AnimBind(data.data(), static_cast<uint32_t>(data.size()), &scene);
        if (key)
            AnimSeek(&scene, key, 1);
        g_MatrixCount = 0;
        BeginGameFrame(task_);
        const GbiCommand* start = g_DisplayListPtr;
        AnimEvaluate(&scene);
        AnimRelease(&scene);
        return start;
    }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
    AnimInstance anim_{};
    std::vector<uint8_t> titled_;
};

TEST_F(FrontEndSceneGoldenTest, TheSceneMovesBetweenTwoKeys)
{
    // The scene is set up with no players, and leaves none.
    EXPECT_EQ(g_NumPlayers, 0);
    golden::ExpectMatchesReference(DrawAtKey(500), "scene_front_end_500");
    golden::ExpectMatchesReference(DrawAtKey(590), "scene_front_end_590");
}

class TrackObjectGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<gbi::Rig>(320, 240);
        ASSERT_TRUE(StartRaceThreadForTest());
        AllocMatrixPool();
        g_SecondMatrixPool = nullptr;
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "track object frame"));
    }

    void TearDown() override
    {
        rig_.reset();
        console::RamInit();
    }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(TrackObjectGoldenTest, TheAnimatedObjectFliesOverTheCourse)
{
    ASSERT_TRUE(SetUpComputerRace(0, testdata::kAnimatedTrack, 6, 1));
    ASSERT_NE(g_TrackAnimList, nullptr);
    SetViewportScale(320, 240);
    // Two ticks a frame, as the game manager paces them.
    for (int frame = 0; frame < 150; ++frame) {
        SendRaceMessage(kMsgLogicTick);
        SendRaceMessage(kMsgTickBeforeFrame);
    }
    rig_->Fill(0);
    rig_->FillDepth(1.0f);
    BeginGameFrame(task_);
    SendRaceMessage(kMsgRender);
    AppendGbi({0xB8000000, 0});
    rig_->Run(task_->list);
    golden::ExpectMatchesReference(PictureOf(*rig_, 320, 240), "scene_track_object");
}

}  // namespace

namespace {

TEST_F(FrontEndSceneGoldenTest, ACutSceneLoadsItsBanksAndDrawsTheirLists)
{
    SceneSetup(kSceneFirstCut);
    EXPECT_EQ(g_SceneResources.tower, 0u);  // taken at set-up, loaded by the rebind
    SceneRebindResources();
    ASSERT_NE(g_SceneResources.tower, 0u);
    ASSERT_NE(g_SceneResources.title, 0u);
    EXPECT_EQ(g_SceneResources.hall, 0u);  // an empty bank in the data set

    AnimInstance cut{};
    AnimInit(&cut);
    ASSERT_NE(SceneLoadAnimation(testdata::kCutSceneEntry, &cut), 0);
    AnimSeek(&cut, 100, 1);
    BeginGameFrame(task_);
    GbiCommand* start = g_DisplayListPtr;
    AnimEvaluate(&cut);
    int towers = 0, titles = 0;
    for (GbiCommand* c = start; c < g_DisplayListPtr; ++c) {
        towers += c->w0 == dl::Call(0).w0 && c->w1 == g_SceneResources.tower;
        titles += c->w0 == dl::Call(0).w0 && c->w1 == g_SceneResources.title;
    }
    EXPECT_EQ(towers, 1);
    EXPECT_EQ(titles, 1);
}

}  // namespace

namespace {

int CallsOf(const GbiCommand* from, const GbiCommand* to, uint32_t list)
{
    int calls = 0;
    for (const GbiCommand* c = from; c < to; ++c)
        calls += c->w0 == dl::Call(0).w0 && c->w1 == list;
    return calls;
}

TEST_F(FrontEndSceneGoldenTest, TheMenuScreensSceneLoopsAndDrawsItsRiders)
{
    EXPECT_FALSE(FrontEndSceneLoad(9999));
    EXPECT_EQ(FrontEndSceneInstance(), nullptr);
    FrontEndSceneDraw();  // nothing loaded: nothing drawn, no fault

    ASSERT_TRUE(FrontEndSceneLoad(testdata::kFrontEndSceneEntry));
    AnimInstance* scene = FrontEndSceneInstance();
    ASSERT_NE(scene, nullptr);
    const int32_t tick = g_FrameCounter;
    for (uint32_t i = 0; i + 1 < testdata::kFrontEndSceneKeys; ++i)
        FrontEndSceneUpdate();
    EXPECT_EQ(scene->key, testdata::kFrontEndSceneKeys - 1);  // the last key shows once
    FrontEndSceneUpdate();
    EXPECT_EQ(scene->key, 0u);
    EXPECT_EQ(g_FrameCounter - tick, static_cast<int32_t>(testdata::kFrontEndSceneKeys / 2));

    // The scene bike's rider (character 0) and riders 1 and 2 each pose
    // their own figure.
    for (int i = 0; i < 40; ++i)
        FrontEndSceneUpdate();
    BeginGameFrame(task_);
    const GbiCommand* start = g_DisplayListPtr;
    FrontEndSceneDraw();
    for (int slot : {0, 1, 2})
        EXPECT_EQ(CallsOf(start, g_DisplayListPtr, g_CharacterModels[slot].list), 1) << slot;
    FrontEndSceneRelease();
    EXPECT_EQ(FrontEndSceneInstance(), nullptr);
}

}  // namespace

namespace {

// The cut-scene's animation in the first two cut-scenes: the scene bike's
// rider, the screen picture and the glow bank in the first, the spinner in
// the second (its bank is the second's only).
TEST_F(FrontEndSceneGoldenTest, TheCutScenesDrawTheirRiderPictureAndSpinner)
{
    if (!g_QuadBatchBuffer)
        AllocQuadBatch();
    for (int32_t scene : {kSceneFirstCut, kSceneFirstCut + 1}) {
        SCOPED_TRACE(scene);
        SceneSetup(scene);
        SceneRebindResources();
        EXPECT_EQ(g_SceneResources.screenPicture != nullptr, scene == kSceneFirstCut);
        EXPECT_EQ(g_SceneResources.spinner != 0, scene == kSceneFirstCut + 1);
        AnimRelease(&anim_);
        AnimInit(&anim_);
        ASSERT_NE(SceneLoadAnimation(testdata::kCutSceneEntry, &anim_), 0);
        golden::ExpectMatchesReference(DrawAtKey(150),
                                       scene == kSceneFirstCut ? "scene_cut_20" : "scene_cut_21");
    }
}

}  // namespace

namespace {

// Track 8's scene model seen by a scene camera: the model and the two glows
// on its nose, or, when the track loaded no model (two views), nothing.
TEST_F(FrontEndSceneGoldenTest, ATrackSceneModelCarriesItsGlowsOnlyWhenLoaded)
{
    const int32_t views = g_NumViews;
    for (int32_t viewCount : {1, 2}) {
        SCOPED_TRACE(viewCount);
        g_NumViews = viewCount;
        SceneSetup(testdata::kAnimatedTrack);
        const uint32_t model = g_SceneResources.trackModel[2];
        EXPECT_EQ(model != 0, viewCount == 1);
        const GbiCommand* start = DrawChannels({testdata::StaticChannel(52, {0, 0, 0}, {0, 0, 1}, {})});
        const uint32_t glowQuad = console::ToConsole(EffectGlowQuadList());
        EXPECT_EQ(CallsOf(start, g_DisplayListPtr, glowQuad), viewCount == 1 ? 2 : 0);
        if (model) {
            EXPECT_EQ(CallsOf(start, g_DisplayListPtr, model), 1);
        }
    }
    // A cut-scene set up after the race keeps none of its track's models.
    g_NumViews = 1;
    SceneSetup(testdata::kAnimatedTrack);
    SceneSetup(kSceneFirstCut);
    EXPECT_EQ(g_SceneResources.trackModel[2], 0u);
    g_NumViews = views;
}

}  // namespace

namespace {

// The third cut-scene brings its own rider animation: a rider channel on
// event 4 poses the scene bike's rider by it, its length clocks the action.
TEST_F(FrontEndSceneGoldenTest, TheThirdCutScenesRiderMovesByItsOwnRecord)
{
    g_SceneBike = 3;
    SceneSetup(kSceneLastCut);
    SceneRebindResources();
    ASSERT_NE(g_SceneResources.riderAction, nullptr);
    const uint32_t record = SceneAnimForEvent(4);
    EXPECT_EQ(record, console::ToConsole(g_SceneResources.riderAction));
    EXPECT_EQ(g_SceneRiderHooks.animationLength(record), static_cast<int32_t>(testdata::kRiderActionFrames));

    testdata::AnimStateSpec action;
    action.eventId = 4;
    const GbiCommand* start = DrawChannels({testdata::StaticChannel(24, {0, 0, 0}, {0, -1, 0}, action)}, 5);
    EXPECT_EQ(CallsOf(start, g_DisplayListPtr, g_CharacterModels[3].list), 1);
    g_SceneBike = 0;
}

}  // namespace

namespace {

// Flames need a bike drawn before them and a value above 1: then each of the
// bike's two flame points gets a glow.
TEST_F(FrontEndSceneGoldenTest, FlamesBurnAtTheLastBikesFlamePoints)
{
    struct Case {
        bool bike;
        uint16_t value;
        int glows;
    };
    const Case cases[] = {{true, 2 * 4096, 2}, {true, 4096, 0}, {false, 2 * 4096, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bike " << c.bike << " value " << c.value);
        testdata::AnimStateSpec flame;
        flame.value = c.value;
        flame.roll = 12 * 64;
        std::vector<testdata::AnimChannelSpec> channels = {
            testdata::StaticChannel(42, {0, 0, 0}, {0, 1, 0}, flame, {255, 160, 60, 0})};
        if (c.bike)
            channels.push_back(testdata::StaticChannel(14, {0, 0, 0}, {1, 0, 0}, {}));
        const GbiCommand* start = DrawChannels(channels);
        EXPECT_EQ(CallsOf(start, g_DisplayListPtr, console::ToConsole(EffectGlowQuadList())), c.glows);
    }
}

}  // namespace

namespace {

// The emitter and flare channels hand their object the channel's colours,
// sizes, direction and fade each frame: the second emitter kind paling
// with its roll, the flare hidden below 0.95. The fixture's two players
// do not keep the flare from being made.
TEST_F(FrontEndSceneGoldenTest, EmitterAndFlareChannelsSetTheirObjectsEachFrame)
{
    struct Case {
        uint16_t type;
        uint16_t value;  // 4096 = 1.0
        int16_t roll;    // degrees
        uint8_t colour2[4];
        uint8_t occluded;
    };
    const Case cases[] = {
        {68, 2 * 4096, 0, {200, 100, 50, 255}, 0},
        {72, 2 * 4096, 45, {228, 178, 153, 127}, 0},
        {72, 2 * 4096, -120, {255, 255, 255, 0}, 0},
        {70, 4096, 0, {}, 0},
        {70, 3 * 4096 / 4, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " roll " << c.roll << " value " << c.value);
        testdata::AnimStateSpec state;
        state.value = c.value;
        state.roll = static_cast<int16_t>(c.roll * 64);
        const std::vector<uint8_t> data = testdata::BuildAnimData(
            10, {testdata::StaticChannel(1, {0, -1500, 0}, {0, 1, 0}, {}),
                 testdata::StaticChannel(2, {0, 0, 0}, {0, 1, 0}, {}),
                 testdata::StaticChannel(c.type, {10, 20, 30}, {0, 0.6f, 0.8f}, state, {200, 100, 50, 64})});
        AnimInstance scene{};
        AnimInit(&scene);
        g_NumPlayers = 2;  // as after a two-player race; the set-up's scene left 0
        AnimBind(data.data(), static_cast<uint32_t>(data.size()), &scene);
        EXPECT_EQ(g_NumPlayers, 2);
        g_MatrixCount = 0;
        BeginGameFrame(task_);
        AnimEvaluate(&scene);
        WorldObject* object = nullptr;
        for (AnimChannel& slot : scene.slots)
            if (slot.bound && slot.type == static_cast<int16_t>(c.type))
                object = slot.scene.object;
        ASSERT_NE(object, nullptr);
        if (c.type == 70) {
            const auto* flare = reinterpret_cast<const LensFlare*>(object);
            EXPECT_EQ(flare->colour[0], 200);
            EXPECT_EQ(flare->kind, 64);
            EXPECT_EQ(flare->views[0].occluded, c.occluded);
            EXPECT_FLOAT_EQ(flare->direction[0], -10.0f);
            EXPECT_FLOAT_EQ(flare->direction[1], -30.0f);
        } else {
            const auto* emitter = reinterpret_cast<const EmitterObject*>(object);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(emitter->colour2[k], c.colour2[k], 1) << k;
            EXPECT_EQ(emitter->colour1[0], 255);
            EXPECT_EQ(emitter->colour1[3], c.colour2[3]);
            EXPECT_FLOAT_EQ(emitter->heightScale, 2.0f);
            EXPECT_FLOAT_EQ(emitter->widthScale, 64.0f * 2.0f / 128.0f);
            EXPECT_NEAR(emitter->sceneDirection[1], 1.6f, 2e-3f);  // the aim's z, doubled
        }
        AnimRelease(&scene);
    }
}

}  // namespace
