#include "race/race_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "console/os/cont_pad.h"
#include "data/arena.h"
#include "data/relocatable_file.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_geometry.h"
#include "race/track_section.h"
#include "tests/data/data_dir.h"
#include "tests/game/race/race_globals.h"
#include "tools/testdata/bike_model.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/packed_file.h"

namespace {

TEST(FirstControllerTest, TheFirstReportedPortWinsAndThePortsBeforeItAreCleared)
{
    struct {
        uint8_t connected;
        int32_t first;
    } cases[] = {{0x01, 0}, {0x0C, 2}, {0x08, 3}, {0x00, -1}};
    for (auto c : cases) {
        for (OSContPad& pad : g_ContPads)
            pad = OSContPad{0x8000, 10, -10, 1, 0};
        g_ConnectedControllers = c.connected;
        EXPECT_EQ(FindFirstController(), c.first) << int(c.connected);
        int cleared = c.first < 0 ? kNumContPads : c.first;
        for (int i = 0; i < kNumContPads; ++i) {
            bool isClear = g_ContPads[i].button == 0 && g_ContPads[i].stickX == 0 &&
                           g_ContPads[i].stickY == 0 && g_ContPads[i].error == 0;
            EXPECT_EQ(isClear, i < cleared) << int(c.connected) << " pad " << i;
        }
    }
    g_ConnectedControllers = 0x01;
}

TEST(ObjectLightsTest, SetUpThenResetForLighting)
{
    ObjectLights lights;
    std::memset(&lights, 0x5A, sizeof lights);
    InitObjectLights(&lights);
    for (const Lights7& block : lights.parity) {
        EXPECT_EQ(block.ambient.colour[0], 0);
        EXPECT_EQ(block.ambient.colourCopy[2], 0);
        for (const ConsoleLight& light : block.light) {
            EXPECT_EQ(light.colour[1], 0);
            EXPECT_EQ(light.colourCopy[1], 0);
            EXPECT_EQ(light.direction[0], 73);
            EXPECT_EQ(light.direction[2], 73);
        }
    }
    EXPECT_EQ(lights.flag, 1u);
    EXPECT_EQ(lights.word, 0u);
    EXPECT_EQ(lights.lightCount[0], 7);
    EXPECT_EQ(lights.lightCount[1], 7);

    g_FrameParity = 1;
    ResetObjectLights(&lights);
    EXPECT_EQ(lights.flag, 0u);
    EXPECT_EQ(lights.parity[1].ambient.colour[0], 128);
    EXPECT_EQ(lights.parity[1].ambient.colourCopy[2], 128);
    // Both halves: an object lit only by the ambient must not go black on
    // the frames of the other parity.
    EXPECT_EQ(lights.parity[0].ambient.colour[0], 128);
    g_FrameParity = 0;

    float down[3] = {1, 2, 3};
    InitVector3Down(down);
    EXPECT_FLOAT_EQ(down[1], -0.7f);
    EXPECT_FLOAT_EQ(down[0], 0.0f);
}

// A loaded track of the test data: track 0's course, whose first straight
// runs along +z at x = 8000.
class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadRomImage());
        InitArenas();
        ResetRaceGlobals();
        g_GameMode = 6;
        ASSERT_TRUE(LoadTrackGeometry(0));
    }
    void TearDown() override
    {
        g_Track = nullptr;
        g_TrackPieces = nullptr;
    }

    TempDataDir dir_{testdata::BuildDataSet()};
};

TEST_F(PlacementTest, ATrackerStartsAtTheNearestSectionOrKeepsItsOwn)
{
    TrackTracker tracker;
    std::memset(&tracker, 0x33, sizeof tracker);
    float nearSection2[3] = {3980, 0, -7153};  // section 2 lies at (4000, 0, -7165)
    TrackTrackerInit(nearSection2, &tracker, 1);
    EXPECT_EQ(tracker.node[0], 2);
    EXPECT_EQ(tracker.node[1], -1);
    EXPECT_EQ(tracker.marker, -1);
    EXPECT_EQ(tracker.lane, 0);
    EXPECT_EQ(tracker.progress, 0);
    EXPECT_FLOAT_EQ(tracker.forward[0][2], 1.0f);
    EXPECT_FLOAT_EQ(tracker.forward[0][0], 0.0f);
    EXPECT_FLOAT_EQ(tracker.side[0][0], -1.0f);
    EXPECT_FLOAT_EQ(tracker.side[0][1], 0.0f);

    tracker.node[0] = 5;
    TrackTrackerInit(nearSection2, &tracker, 0);
    EXPECT_EQ(tracker.node[0], 5);

    TrackerLink link;
    std::memset(&link, 0x33, sizeof link);
    InitTrackerLink(&link);
    EXPECT_EQ(link.words[0], 0);
    EXPECT_EQ(link.words[5], 0);
    EXPECT_EQ(link.words[6], -1);
    EXPECT_EQ(link.words[7], 0);
    EXPECT_EQ(link.words[8], -1);
}

TEST_F(PlacementTest, APlacedBikeStandsOnItsTwoWheelPoints)
{
    PreloadBikeModels();
    BikeRecord& bike = g_Bikes[0];
    bike.model = GetBikeModel(0);
    ASSERT_NE(bike.model, nullptr);
    g_GameMode = 4;
    g_PlacedStartMode = 1;
    const float direction[3] = {1, 0, 0};
    const float position[3] = {4000, 10, -7165};  // beside the first course's second section
    bike.lampDrive = 0.1f;                        // left lit by a flame of an earlier race
    PlaceRider(&bike, direction, position, 1);

    // The model's points lie 60 either side of its centre.
    EXPECT_NEAR(bike.wheelbase, 120.0f, 1e-3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(bike.position[k], position[k], 1e-3) << k;
    float dot =
        bike.heading[0] * direction[0] + bike.heading[1] * direction[1] + bike.heading[2] * direction[2];
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5);
    EXPECT_NEAR(bike.side[1], 0.0f, 1e-5);
    EXPECT_NEAR(bike.side[0] * bike.heading[0] + bike.side[2] * bike.heading[2], 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(bike.frontPointPrev[0], bike.frontPoint[0]);
    EXPECT_FLOAT_EQ(bike.up[1], 1.0f);
    EXPECT_NEAR(bike.gravity[1], -0.7f, 1e-3);  // the track's, from the tracker at the back point
    EXPECT_EQ(bike.tracker.node[0], 2);         // found from the back point
    EXPECT_EQ(bike.modelKind, 1u);              // a placed start's rider

    EXPECT_EQ(bike.chassisMode, 1);
    EXPECT_EQ(bike.timer, 10800);
    EXPECT_EQ(bike.counterPair[0], 3);
    EXPECT_EQ(bike.heldWeapon, 60);
    EXPECT_EQ(bike.weaponRequest, -1);
    EXPECT_FLOAT_EQ(bike.chargeEnergy, 100.0f);
    EXPECT_EQ(bike.slots[6], -1);
    EXPECT_EQ(bike.sectionList[0], 0xFFFF);
    EXPECT_EQ(bike.trackerLinks[3].words[8], -1);
    EXPECT_EQ(bike.restartHold, 1020);
    EXPECT_EQ(bike.lampDrive, 0.0f) << "the lamps stay lit from an earlier race";
    EXPECT_EQ(bike.lights.flag, 0u);  // set up, then reset for lighting
    EXPECT_EQ(bike.weaponObjectsMade, 1);

    // A bike without a model is left alone.
    BikeRecord& empty = g_Bikes[1];
    PlaceRider(&empty, direction, position, 1);
    EXPECT_EQ(empty.weaponObjectsMade, 0);
    EXPECT_FLOAT_EQ(empty.position[0], 0.0f);

    // Outside a placed start the rider is drawn by its bike model.
    g_PlacedStartMode = 0;
    PlaceRider(&bike, direction, position, 1);
    EXPECT_EQ(bike.modelKind, 0u);
}

TEST_F(PlacementTest, AViewCameraFollowsItsBikeInTheRidersMode)
{
    ProfileRecord profiles[2] = {};
    profiles[0].cameraZoom = 0.15f;
    profiles[1].cameraZoom = -0.5f;
    g_RacerProfiles[0] = &profiles[0];
    g_RacerProfiles[1] = &profiles[1];

    struct {
        int32_t gameMode;
        uint32_t cheats;
        uint32_t raceCounter;
        int bike;
        uint32_t mode;
        float zoom;
    } cases[] = {
        {6, 0, 0, 0, 0, 0.15f}, {6, 0, 0, 1, 1, -0.5f},  {6, 8, 0, 0, 5, 0.15f}, {14, 0, 2, 0, 0, 0.5f},
        {14, 0, 6, 0, 0, 0.1f}, {14, 0, 17, 0, 0, 1.0f}, {14, 8, 3, 0, 4, 0.5f},
    };
    for (auto c : cases) {
        g_GameMode = c.gameMode;
        g_RaceCheatFlags = c.cheats;
        g_RaceCounter = c.raceCounter;
        ViewCamera camera;
        std::memset(&camera, 0x44, sizeof camera);
        InitViewCamera(&camera, &g_Bikes[c.bike]);
        EXPECT_EQ(camera.mode, c.mode) << c.gameMode << "/" << c.raceCounter;
        EXPECT_FLOAT_EQ(camera.zoom, c.zoom) << c.gameMode << "/" << c.raceCounter;
        EXPECT_EQ(camera.followedBike, &g_Bikes[c.bike]);
        EXPECT_EQ(g_Bikes[c.bike].camera, &camera);
    }

    ViewCamera camera;
    std::memset(&camera, 0x44, sizeof camera);
    g_GameMode = 6;
    g_RaceCheatFlags = 0;
    // A bike on the first section: the set-up's update starts the chase
    // camera from its fixed start point towards it.
    const int32_t* at = TrackSections()[1].position;
    for (int i = 0; i < 3; ++i) {
        g_Bikes[0].backPoint[i] = static_cast<float>(at[i]);
        g_Bikes[0].frontPoint[i] = static_cast<float>(at[i]);
    }
    g_Bikes[0].frontPoint[2] += 100.0f;
    InitViewCamera(&camera, &g_Bikes[0]);
    EXPECT_FLOAT_EQ(camera.target[1], static_cast<float>(at[1]) + 70.0f);
    EXPECT_NE(camera.eye[0], -23270.0f);
    // The update took the fog and draw distance of the sections around it.
    EXPECT_EQ(camera.farDistance, 12000);
    EXPECT_EQ(camera.nearValue, 940);
    EXPECT_EQ(camera.markerShownTicks[7], 0xFFFF);
    EXPECT_EQ(camera.markerFade[3], 0);
    EXPECT_EQ(camera.flashObjectId, -1);
    EXPECT_FLOAT_EQ(camera.flashDistanceSq, 2147483648.0f);
    EXPECT_EQ(camera.markerWord3, 0x44444444);  // kept
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60.0f);
    EXPECT_EQ(camera.fogWord, 255u);
    EXPECT_FLOAT_EQ(camera.clearance, 500.0f);
    EXPECT_FLOAT_EQ(camera.forward[2], 1.0f);
    EXPECT_GE(camera.tracker.node[0], 1);  // placed on the track from the eye
    g_RacerProfiles[0] = g_RacerProfiles[1] = nullptr;
}

TEST_F(PlacementTest, BikeModelsComeFromTheirSlots)
{
    PreloadBikeModels();
    for (int slot = 0; slot < kBikeModelSlots; ++slot) {
        BikeModelRoot* root = GetBikeModel(slot);
        ASSERT_NE(root, nullptr) << slot;
        EXPECT_FLOAT_EQ(root->rearReference[2], 60.0f) << slot;
    }
    EXPECT_EQ(GetBikeModel(15), nullptr);
    EXPECT_EQ(GetNullBikeModel(), nullptr);

    // Slots 9 and 12 repeat their first lists; the others keep their own.
    for (int slot : {9, 3}) {
        BikeRecord bike{};
        bike.chassisMode = 1;
        bike.modelKind = 1;
        LoadBikeModel(slot, &bike);
        ASSERT_NE(bike.model, nullptr);
        EXPECT_NE(bike.model, GetBikeModel(slot));  // a copy in the main arena
        EXPECT_EQ(bike.chassisMode, 0);
        EXPECT_EQ(bike.modelKind, 0u);
        const uint32_t* lists = bike.model->displayLists;
        bool repeated =
            lists[3] == lists[0] && lists[4] == lists[1] && lists[5] == lists[2] && lists[6] == lists[0];
        EXPECT_EQ(repeated, slot == 9) << slot;
    }

    // An empty rider slot, or one past the table, leaves the bike as it was.
    BikeRecord bike{};
    console::Addr character = 0;
    const RomFileRef kept = g_RiderModelRefs[0];
    g_RiderModelRefs[0] = {};
    LoadRiderModel(0, &bike, &character);
    g_RiderModelRefs[0] = kept;
    LoadRiderModel(99, &bike, &character);
    EXPECT_EQ(bike.model, nullptr);
    EXPECT_EQ(character, 0u);
    LoadBikeModel(15, &bike);
    EXPECT_EQ(bike.model, nullptr);

    // The data set's rider model: its root has the three parts and, at word
    // 12, the bike record the rider rides, whose wheels are the chassis's axles.
    LoadRiderModel(4, &bike, &character);
    ASSERT_NE(character, 0u);
    ASSERT_NE(bike.model, nullptr);
    const auto* riderRoot = console::ToHostAs<BikeModelRoot>(character);
    EXPECT_NE(console::ToConsole(bike.model), character);
    EXPECT_EQ(bike.model->displayLists[0], riderRoot->displayLists[0]);
    EXPECT_NE(riderRoot->displayLists[1], 0u);
    EXPECT_NE(riderRoot->displayLists[2], 0u);
    EXPECT_FLOAT_EQ(bike.model->frontReference[2], -50.0f);
    EXPECT_FLOAT_EQ(bike.model->rearReference[2], 50.0f);
    EXPECT_EQ(bike.modelKind, 1u);
    EXPECT_EQ(bike.chassisMode, 1);
    // Its animated textures: the palette (word 10) and frames (word 11).
    EXPECT_NE(riderRoot->words7[3], 0u);
    EXPECT_NE(riderRoot->words7[4], 0u);
    // The bike record's three shield shapes (words 27 to 29), checked with
    // its parts, one for each level of detail of the shimmer and bubble.
    const uint32_t* shapes = bike.model->shieldShapes;
    EXPECT_TRUE(shapes[0] != 0 && shapes[1] != 0 && shapes[2] != 0);
    EXPECT_TRUE(shapes[0] != shapes[1] && shapes[1] != shapes[2] && shapes[0] != shapes[2]);
    bike = BikeRecord{};

    g_SlotTable[17] = 5;
    g_SlotTableWord = 3;
    ClearSlotTable();
    EXPECT_EQ(g_SlotTable[17], 0u);
    EXPECT_EQ(g_SlotTableWord, 0u);
}

// A rider model whose palette or frames (all four bands) do not lie inside
// its file, on word boundaries, keeps its parts but draws without them.
TEST_F(PlacementTest, RiderModelTexturesOutsideTheFileAreDropped)
{
    const std::vector<uint8_t> good = testdata::BuildRiderModelBlock();
    uint32_t root = 0, palette = 0, frames = 0;
    std::memcpy(&root, good.data(), 4);
    std::memcpy(&palette, good.data() + root + 40, 4);
    std::memcpy(&frames, good.data() + root + 44, 4);
    const auto size = static_cast<uint32_t>(good.size());
    const struct {
        const char* name;
        uint32_t palette, frames;
        bool kept;
    } cases[] = {
        {"inside", palette, frames, true},
        {"palette past the end", size - 8, frames, false},
        {"palette off a word boundary", palette + 2, frames, false},
        {"last frame band past the end", palette, size - 0x300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> block = good;
        std::memcpy(block.data() + root + 40, &c.palette, 4);
        std::memcpy(block.data() + root + 44, &c.frames, 4);
        // The file goes into the image's free space, named by slot 1.
        const std::vector<uint8_t> file = testdata::BuildPackedRomFile(block);
        ASSERT_LE(g_RomImage.used + file.size(), kRomImageSize);
        std::memcpy(g_RomImage.bytes + g_RomImage.used, file.data(), file.size());
        g_RiderModelRefs[1] = {console::kImageBase + g_RomImage.used, static_cast<uint32_t>(file.size()), 0,
                               kModelSegment};
        BikeRecord bike{};
        console::Addr character = 0;
        LoadRiderModel(1, &bike, &character);
        ASSERT_NE(character, 0u);
        EXPECT_NE(bike.model, nullptr);
        const auto* loaded = console::ToHostAs<BikeModelRoot>(character);
        EXPECT_EQ(loaded->words7[3] != 0, c.kept);
        EXPECT_NE(loaded->displayLists[1], 0u);
    }
}

// A model whose root record would run past its file, or would lie off the
// word boundary its fields need, is refused.
TEST(BikeModelTest, ARootOutsideItsFileOrOffItsWordsIsRefused)
{
    std::vector<uint8_t> good = testdata::BuildBikeModelBlock();
    uint32_t root = 0;
    std::memcpy(&root, good.data(), 4);
    const struct {
        const char* name;
        uint32_t root;
    } cases[] = {
        {"past the end", static_cast<uint32_t>(good.size()) - 8},
        {"off a word boundary", root + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InitArenas();
        std::vector<uint8_t> block = good;
        std::memcpy(block.data(), &c.root, 4);
        testdata::DataSet set = testdata::BuildDataSet();
        set.files["bikes/bike4.cmp"] = testdata::BuildPackedRomFile(block);
        TempDataDir dir(set);
        ASSERT_TRUE(LoadRomImage());
        PreloadBikeModels();
        EXPECT_EQ(GetBikeModel(3), nullptr);
        EXPECT_NE(GetBikeModel(4), nullptr);
        BikeRecord bike{};
        LoadBikeModel(3, &bike);
        EXPECT_EQ(bike.model, nullptr);
    }
}

// A model whose display list or shield shape runs off its end, or whose
// reference point is not a number, is refused by name; the other models
// still load.
TEST(BikeModelTest, AModelWhoseListLeavesItOrWhoseNumbersAreNotNumbersIsRefused)
{
    const std::vector<uint8_t> good = testdata::BuildBikeModelBlock();
    uint32_t root = 0;
    std::memcpy(&root, good.data(), 4);
    const uint32_t unended = static_cast<uint32_t>(good.size()) - 8, notANumber = 0x7FC00000;
    const struct {
        const char* name;
        uint32_t at, word;
    } cases[] = {
        {"the second part's list in the last command, unended", root + 4, unended},
        {"the shield's finest shape in the last command, unended",
         root + static_cast<uint32_t>(offsetof(BikeModelRoot, shieldShapes)), unended},
        {"the front reference point not a number",
         root + static_cast<uint32_t>(offsetof(BikeModelRoot, frontReference)), notANumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InitArenas();
        std::vector<uint8_t> block = good;
        std::memcpy(block.data() + c.at, &c.word, 4);
        testdata::DataSet set = testdata::BuildDataSet();
        set.files["bikes/bike4.cmp"] = testdata::BuildPackedRomFile(block);
        TempDataDir dir(set);
        ASSERT_TRUE(LoadRomImage());
        testing::internal::CaptureStderr();
        PreloadBikeModels();
        BikeRecord bike{};
        LoadBikeModel(3, &bike);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(GetBikeModel(3), nullptr);
        EXPECT_NE(GetBikeModel(4), nullptr);
        EXPECT_EQ(bike.model, nullptr);
        EXPECT_NE(said.find("\"bikes/bike4.cmp\" is damaged"), std::string::npos) << said;
    }
}

// Models of odd sizes keep the next one aligned; one too large for the model
// memory is refused by name and the others still load.
TEST(BikeModelTest, ModelsStayAlignedAndAnOversizedOneIsRefusedByName)
{
    InitArenas();
    std::vector<uint8_t> odd = testdata::BuildBikeModelBlock();
    odd.insert(odd.end(), {0, 0, 0});
    std::vector<uint8_t> huge = testdata::BuildPackedRomFile(testdata::BuildBikeModelBlock());
    const uint32_t announced = kHighArenaSize + 4;
    std::memcpy(huge.data(), &announced, 4);
    testdata::DataSet set = testdata::BuildDataSet();
    set.files["bikes/bike1.cmp"] = testdata::BuildPackedRomFile(odd);
    set.files["bikes/bike3.cmp"] = huge;
    TempDataDir dir(set);
    ASSERT_TRUE(LoadRomImage());
    testing::internal::CaptureStderr();
    PreloadBikeModels();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("\"bikes/bike3.cmp\" is too large"), std::string::npos) << errors;
    EXPECT_EQ(GetBikeModel(2), nullptr);
    for (int slot : {0, 1, 3, 14}) {
        ASSERT_NE(GetBikeModel(slot), nullptr) << slot;
        EXPECT_EQ(console::ToConsole(GetBikeModel(slot)) % 4, 0u) << slot;
    }
    EXPECT_EQ(g_HighArena % kArenaAlign, 0u);
}

}  // namespace
