// The lamps a bike carries: their colours by bike type, how they follow the
// lamp drive, their trail, their light and the textures they take from the
// common bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/vector_math.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "tests/game/race/world_object_fixture.h"
#include "tools/testdata/lamp_textures.h"
#include "tools/testdata/resource_bank.h"
#include "world/objects/bike_lights.h"

namespace {

using world_object_test::WorldObjectTest;

enum class Damage { kNone, kShort, kOddAddress, kBankEndsBefore };

// A common bank holding the builder's lamp textures, one of them damaged.
std::vector<uint8_t> LampBank(int damaged = 0, Damage damage = Damage::kNone)
{
    testdata::BankBuilder bank;
    while (bank.Count() < kLampTextureFormats[0].entry)
        bank.Add({});
    for (int i = 0; i < kLampTextures; ++i) {
        if (i == damaged && damage == Damage::kBankEndsBefore)
            return bank.Build();
        bank.Add(testdata::BuildLampTexture(i));
    }
    bank.Add(std::vector<uint8_t>(16, 0));  // room for an entry moved on a byte
    std::vector<uint8_t> out = bank.Build();
    const size_t entry = kLampTextureFormats[damaged].entry * sizeof(ResourceEntry);
    uint32_t word = 0;
    const size_t field = damage == Damage::kShort ? 4 : 0;
    std::memcpy(&word, out.data() + entry + field, 4);
    if (damage == Damage::kShort)
        --word;
    if (damage == Damage::kOddAddress)
        ++word;
    std::memcpy(out.data() + entry + field, &word, 4);
    return out;
}

class BikeLampTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        g_FrameTicks = 1;
        g_LightFade = 0.0f;
        bike_ = &g_Bikes[0];
        static BikeModelRoot model{};
        bike_->model = &model;
        Set3(bike_->frontPoint, 0, 0, 100);
        Set3(bike_->backPoint, 0, 0, 0);
        Set3(bike_->backPointPrev, 0, 0, 0);
        Set3(bike_->up, 0, 1, 0);
        world_object_test::InstallBank(kCommonBankSlot, LampBank());
    }

    // The lamps in the order they were made.
    static std::vector<WorldObject*> Lamps()
    {
        std::vector<WorldObject*> out;
        for (WorldObject* o = g_WorldObjectList ? g_WorldObjectList->next : nullptr; o != nullptr;
             o = o->next)
            out.push_back(o);
        return out;
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            for (WorldObject* o : Lamps())
                o->update(o, nullptr);
    }

    BikeRecord* bike_ = nullptr;
};

TEST_F(BikeLampTest, ColoursFollowTheBikeType)
{
    struct Case {
        int32_t type;
        uint8_t r, g, b;
    };
    const Case cases[] = {{0, 0, 32, 224}, {7, 160, 0, 160}, {8, 0, 128, 160},
                          {12, 255, 0, 0}, {13, 0, 64, 192}, {-1, 0, 64, 192}};
    for (const Case& c : cases) {
        uint8_t rgb[3];
        BikeLampColour(c.type, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.type;
        EXPECT_EQ(rgb[1], c.g) << c.type;
        EXPECT_EQ(rgb[2], c.b) << c.type;
    }
}

TEST_F(BikeLampTest, ABikeWithoutAModelHasNoLampsAndTheOthersHaveThree)
{
    g_Bikes[1].model = nullptr;
    CreateBikeLights(&g_Bikes[1]);
    EXPECT_TRUE(Lamps().empty());
    CreateBikeLights(bike_);
    EXPECT_EQ(Lamps().size(), 3u);
}

// The lights' colours carry the brightness: channel c lights as
// (c / 3 + 64) × brightness / 255.
TEST_F(BikeLampTest, LampsBrightenAndDimWithTheDriveAndLightTheTrackWhileDark)
{
    CreateBikeLights(bike_);
    ASSERT_EQ(Lamps().size(), 3u);
    const auto brightest = [](int channel) {
        int best = -1;
        for (DynamicLight* l = g_DynamicLights; l != nullptr; l = l->frameLink)
            best = std::max(best, static_cast<int>(l->colour[channel]));
        return best;
    };
    g_DynamicLights = nullptr;
    Frames(3);
    EXPECT_EQ(brightest(0), -1) << "undriven lamps give no light";

    bike_->lampDrive = 0.5f;  // the tail aims at 200, the front lamps at 100
    g_DynamicLights = nullptr;
    Frames(1);
    EXPECT_EQ(brightest(0), 149 * 24 / 255);  // the tail rises by 24 a tick
    EXPECT_EQ(brightest(2), 138 * 32 / 255);  // the front lamps by 32
    for (int i = 0; i < 10; ++i) {
        g_DynamicLights = nullptr;
        Frames(1);
    }
    EXPECT_EQ(brightest(0), 149 * 200 / 255);
    EXPECT_EQ(brightest(2), 138 * 100 / 255);

    bike_->lampDrive = 0.0f;
    g_DynamicLights = nullptr;
    Frames(1);
    EXPECT_EQ(brightest(0), 149 * 192 / 255);  // the tail falls by 8

    // The full beam lights the front lamps fully whatever the drive.
    bike_->fullBeam = 1;
    for (int i = 0; i < 6; ++i) {
        g_DynamicLights = nullptr;
        Frames(1);
    }
    EXPECT_EQ(brightest(2), 138);

    // In full darkness the lamps give no light, though they still burn.
    g_LightFade = 1.0f;
    g_DynamicLights = nullptr;
    Frames(1);
    EXPECT_EQ(brightest(0), -1);
}

// Each bike's front lamps sit at its own model's lamp points (z turned
// forward) and the tail lamp between them; a model with damaged points, or a
// rider character's record, takes the default pair.
TEST_F(BikeLampTest, LampsSitAtTheirModelsLampPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint32_t word0;
        float points[2][3];
        bool own;
    };
    const Case cases[] = {
        {"a bike model", 1, {{-20, 30, 40}, {16, 26, -8}}, true},
        {"a damaged model", 1, {{-20, nan, 40}, {16, 26, -8}}, false},
        {"a far-off point", 1, {{-20, 30, 40}, {16, 26, 5000}}, false},
        {"a rider character", 0, {{-20, 30, 40}, {16, 26, -8}}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        BikeModelRoot model{};
        model.displayLists[0] = c.word0;
        std::memcpy(model.lampPoints, c.points, sizeof c.points);
        bike_->model = &model;
        CreateBikeLights(bike_);
        Frames(1);
        const std::vector<WorldObject*> lamps = Lamps();
        ASSERT_EQ(lamps.size(), 3u) << c.what;
        const float(&l)[2][3] = c.own ? c.points : g_DefaultLampPoints;
        const float want[3][3] = {
            {l[0][0], l[0][1], -l[0][2]},
            {l[1][0], l[1][1], -l[1][2]},
            {(l[0][0] + l[1][0]) / 2, (l[0][1] + l[1][1]) / 2, -(l[0][2] + l[1][2]) / 2}};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(lamps[static_cast<size_t>(k)]->position[i], want[k][i], 1e-4f)
                    << c.what << " lamp " << k;
    }
}

// A human rider's bike of a type whose front part swings about the model's
// pivot places its lamps in that part's axes: the pivot 60 to the side turns
// them a quarter round. A pivot on the back point leaves the plain placement.
TEST_F(BikeLampTest, ASwingingFrontPartCarriesItsLampsRoundItsPivot)
{
    ProfileRecord profile{};
    profile.bikeChoice = 2;
    struct Case {
        float pivotX;
        float want[3];
    };
    const Case cases[] = {{60.0f, {40.0f, 30.0f, 20.0f}}, {0.0f, {-20.0f, 30.0f, -40.0f}}};
    for (const Case& c : cases) {
        SetUp();
        g_NumPlayers = 1;
        g_RacerProfiles[0] = &profile;
        BikeModelRoot model{};
        model.displayLists[0] = 1;
        model.pivotX = c.pivotX;
        const float points[2][3] = {{-20, 30, 40}, {20, 30, 40}};
        std::memcpy(model.lampPoints, points, sizeof points);
        bike_->model = &model;
        CreateBikeLights(bike_);
        Frames(1);
        const std::vector<WorldObject*> lamps = Lamps();
        ASSERT_EQ(lamps.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lamps[0]->position[i], c.want[i], 1e-3f) << "pivot " << c.pivotX << " axis " << i;
    }
    g_RacerProfiles[0] = nullptr;
}

// The lamps take their textures where the common bank holds them; an entry
// that is missing, short or (for 16-bit texels) at an odd address gives no
// lamps at all.
TEST_F(BikeLampTest, LampsNeedTheirTexturesWholeInTheCommonBank)
{
    struct Case {
        const char* what;
        int texture;
        Damage damage;
        bool lamps;
    };
    const Case cases[] = {
        {"a whole bank", 0, Damage::kNone, true},
        {"a short glow", kLampGlowTexture, Damage::kShort, false},
        {"a short beam", kLampBeamTexture, Damage::kShort, false},
        {"a trail at an odd address", kLampTrailTexture, Damage::kOddAddress, false},
        {"a beam (of bytes) at an odd address", kLampBeamTexture, Damage::kOddAddress, true},
        {"a bank ending before the beam", kLampBeamTexture, Damage::kBankEndsBefore, false},
    };
    for (const Case& c : cases) {
        SetUp();
        world_object_test::InstallBank(kCommonBankSlot, LampBank(c.texture, c.damage));
        CreateBikeLights(bike_);
        EXPECT_EQ(Lamps().size(), c.lamps ? 3u : 0u) << c.what;
        EXPECT_EQ(LoadBikeLightTextures(), c.lamps) << c.what;
        const uint32_t low = g_ResourceBanks[kCommonBankSlot];
        const uint32_t high = low + g_ResourceBankSizes[kCommonBankSlot];
        for (int i = 0; i < kLampTextures && c.lamps; ++i) {
            EXPECT_GE(g_BikeLightTextures[i], low) << c.what;
            EXPECT_LE(g_BikeLightTextures[i] + LampTextureBytes(kLampTextureFormats[i]), high) << c.what;
        }
    }
    g_ResourceBanks[kCommonBankSlot] = 0;
    CreateBikeLights(bike_);
    EXPECT_TRUE(Lamps().empty()) << "no bank";
}

// Seen from behind in the rider's own view, the tail lamp draws its glow
// from the bank's glow texture, its trail strip (128 x 8 colour) and its beam
// (128 x 8 grey, clamped); the glow's second colour carries a quarter of the
// beam's brightness, which rises by 6 and falls by 8 a tick. A front lamp's
// glow turns white as its intensity rises by 0.06 a tick up to the drive and
// falls by 0.1.
TEST_F(BikeLampTest, LampsDrawFromTheBankTexturesAsTheirBeamAndIntensityRiseAndFall)
{
    CreateBikeLights(bike_);
    const std::vector<WorldObject*> lamps = Lamps();
    ASSERT_EQ(lamps.size(), 3u);
    ViewCamera& camera = g_ViewCameras[0];
    Set3(camera.eye, 0, 50, -300);
    Set3(camera.target, 0, 0, 100);
    Set3(camera.up, 0, 1, 0);
    bike_->camera = &camera;
    bike_->tracker.gravity[0][1] = -1.0f;
    auto* pool = static_cast<uint8_t*>(ArenaAlloc(16384));
    auto* matrices = static_cast<MatrixSlot*>(ArenaAlloc(8 * sizeof(MatrixSlot)));

    struct Drawn {
        std::vector<uint32_t> colours;     // primitive colours in order
        std::vector<GbiCommand> textures;  // texture selections in order
        std::vector<uint32_t> calls;
    };
    const auto draw = [&](WorldObject* lamp) {
        g_FramePoolPtr = pool;
        g_MatrixPool = matrices;
        g_MatrixCount = 0;
        lamp->draw(&camera, lamp, 0);
        Drawn out;
        const auto* c = static_cast<const GbiCommand*>(console::ToHost(lamp->deferredList));
        for (; c->w0 != dl::End().w0; ++c) {
            if (c->w0 == dl::SetPrimColor(0).w0)
                out.colours.push_back(c->w1);
            if ((c->w0 >> 24) == dl::SetTextureTinted(0, 1, 1).w0 >> 24)
                out.textures.push_back(*c);
            if (c->w0 == dl::Call(0).w0)
                out.calls.push_back(c->w1);
        }
        return out;
    };
    // The glow's texture list is the one called list that selects a texture.
    const auto glowTexture = [](const Drawn& d) {
        for (uint32_t list : d.calls)
            for (const auto* c = static_cast<const GbiCommand*>(console::ToHost(list)); c->w0 != dl::End().w0;
                 ++c)
                if ((c->w0 >> 24) == dl::SetTextureTinted(0, 1, 1).w0 >> 24)
                    return c->w1;
        return 0u;
    };

    bike_->lampDrive = 0.5f;
    Frames(10);
    const Drawn tail = draw(lamps[2]);
    ASSERT_EQ(tail.textures.size(), 2u);
    EXPECT_EQ(tail.textures[0].w0, 0xA7088008u);
    EXPECT_EQ(tail.textures[0].w1, g_BikeLightTextures[kLampTrailTexture]);
    EXPECT_EQ(tail.textures[1].w0, 0xA7A48008u);
    EXPECT_EQ(tail.textures[1].w1, g_BikeLightTextures[kLampBeamTexture]);
    EXPECT_EQ(glowTexture(tail), g_BikeLightTextures[kLampGlowTexture]);
    ASSERT_GE(tail.colours.size(), 2u);
    EXPECT_EQ(tail.colours[1] & 0xFF, 60u / 4);

    uint8_t rgb[3];
    BikeLampColour(RiderType(bike_), rgb);
    const auto glowRed = [&](float intensity) {
        return std::max<uint32_t>(rgb[0], static_cast<uint32_t>(intensity * 255.0f));
    };
    const Drawn front = draw(lamps[0]);
    ASSERT_FALSE(front.colours.empty());
    EXPECT_EQ(front.colours[0] >> 24, glowRed(0.5f)) << "the intensity stops at the drive";

    bike_->lampDrive = 0.0f;
    Frames(3);
    EXPECT_EQ(draw(lamps[2]).colours[1] & 0xFF, (60u - 24) / 4);
    EXPECT_NEAR(static_cast<double>(draw(lamps[0]).colours[0] >> 24), glowRed(0.2f), 1.0);
}

}  // namespace
