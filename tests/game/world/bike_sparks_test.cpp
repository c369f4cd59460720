#include "present/frame/game_frame.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/race_thread.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/arena.h"
#include "render/gbi_builders.h"
#include "tests/game/race/race_globals.h"
#include "tests/game/race/world_object_fixture.h"
#include "tools/testdata/lamp_textures.h"
#include "tools/testdata/resource_bank.h"

namespace {

enum class SparkDamage { kNone, kShort, kOddAddress, kMissing };

// A common bank holding the builder's spark texture, damaged as asked.
std::vector<uint8_t> SparkBank(SparkDamage damage)
{
    testdata::BankBuilder bank;
    while (bank.Count() < kSparkTextureFormat.entry)
        bank.Add({});
    if (damage == SparkDamage::kMissing)
        return bank.Build();
    bank.Add(testdata::BuildSparkTexture());
    bank.Add(std::vector<uint8_t>(16, 0));  // room for the entry moved on a byte
    std::vector<uint8_t> out = bank.Build();
    // An entry's offset, then its size.
    const size_t field =
        kSparkTextureFormat.entry * sizeof(ResourceEntry) + (damage == SparkDamage::kShort ? 4 : 0);
    uint32_t word = 0;
    std::memcpy(&word, out.data() + field, 4);
    word += damage == SparkDamage::kShort ? ~0u : damage == SparkDamage::kOddAddress ? 1u : 0u;
    std::memcpy(out.data() + field, &word, 4);
    return out;
}

class BikeSparksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_FrameTicks = 1;
        bike = &g_Bikes[0];
        sparks.bike = bike;
        sparks.contactRadius = 10.0f;
        bike->frontPoint[2] = 100.0f;
    }
    void Spark(CollisionHit& hit) const
    {
        hit.typeMask = kSparkContact;
        hit.push[1] = 1.0f;  // pushed up out of the ground
    }
    BikeRecord* bike = nullptr;
    BikeSparks sparks{};
};

TEST_F(BikeSparksTest, TheContactsThatSparkChooseThePoint)
{
    float p[3];
    EXPECT_EQ(GetBikeSparkPoint(&sparks, bike, p), 0u);
    Spark(bike->frontHit);
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[1], -10.0f);
    EXPECT_FLOAT_EQ(p[2], 100.0f);
    Spark(bike->backHit);
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[2], 50.0f);
    bike->backHit.push[1] = -1.0f;  // the directions cancel
    EXPECT_EQ(GetBikeSparkPoint(&sparks, bike, p), 0u);
    // The road under the plate pushes too: only the plate's push counts.
    bike->backHit = CollisionHit{};
    bike->frontHit.push[0] = bike->frontHit.wallPush[0] = 3.0f;
    bike->frontHit.typeMask |= 1u;
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], -10.0f);
    // A road part larger than the push never throws the sparks from above.
    bike->frontHit.push[0] = 0.0f;
    bike->frontHit.wallPush[0] = 0.0f;
    bike->frontHit.wallPush[1] = 2.0f;
    ASSERT_EQ(GetBikeSparkPoint(&sparks, bike, p), 1u);
    EXPECT_FLOAT_EQ(p[1], -10.0f);
}

TEST_F(BikeSparksTest, AFrameOfThreeTicksLaysThreeSparksAfterTheLast)
{
    Spark(bike->backHit);
    bike->sparkDirection[0] = 4.0f;  // scraping sideways: the sparks fly the other way
    UpdateBikeSparks(&sparks.head, nullptr);
    EXPECT_EQ(sparks.newest, 9);
    EXPECT_EQ(sparks.timer[9], 10);
    EXPECT_FLOAT_EQ(sparks.velocity[9][0], -4.0f);
    bike->backPoint[2] = 30.0f;
    g_FrameTicks = 3;
    UpdateBikeSparks(&sparks.head, nullptr);
    EXPECT_EQ(sparks.timer[9], 7);
    EXPECT_EQ(sparks.timer[8], 8);
    EXPECT_EQ(sparks.timer[7], 9);
    EXPECT_EQ(sparks.timer[6], 10);
    EXPECT_FLOAT_EQ(sparks.position[8][2], 10.0f);
    EXPECT_FLOAT_EQ(sparks.position[6][2], 30.0f);
    // A long frame never gives a spark more than its life.
    g_FrameTicks = 14;
    UpdateBikeSparks(&sparks.head, nullptr);
    for (uint16_t t : sparks.timer)
        EXPECT_LE(t, kSparkLife);
    // Out of play while a re-placement holds the rider: every spark goes at
    // once, and no contact means no spark.
    g_FrameTicks = 1;
    bike->snapshotState = 1;
    bike->backHit = CollisionHit{};
    UpdateBikeSparks(&sparks.head, nullptr);
    for (uint16_t t : sparks.timer)
        EXPECT_EQ(t, 0);
    EXPECT_EQ(sparks.emitting, 0);
}

// A spark draws from the texture where the common bank holds it; an entry
// that is missing, short or at an odd address leaves the sparks flying but
// drawn as nothing.
TEST_F(BikeSparksTest, SparksDrawOnlyFromTheirWholeTextureInTheCommonBank)
{
    struct Case {
        const char* what;
        SparkDamage damage;
        bool drawn;
    };
    const Case cases[] = {
        {"a whole texture", SparkDamage::kNone, true},
        {"a short texture", SparkDamage::kShort, false},
        {"a texture at an odd address", SparkDamage::kOddAddress, false},
        {"a bank ending before the texture", SparkDamage::kMissing, false},
    };
    auto* pool = static_cast<GbiCommand*>(ArenaAlloc(4096));
    auto* matrices = static_cast<MatrixSlot*>(ArenaAlloc(kBikeSparks * sizeof(MatrixSlot)));
    ViewCamera camera{};
    camera.target[2] = 1.0f;
    camera.up[1] = 1.0f;
    for (const Case& c : cases) {
        world_object_test::InstallBank(kCommonBankSlot, SparkBank(c.damage));
        EXPECT_EQ(LoadSparkTexture(), c.drawn) << c.what;
        sparks.timer[0] = 5;
        sparks.position[0][2] = 100.0f;
        g_FramePoolPtr = reinterpret_cast<uint8_t*>(pool);
        g_MatrixPool = matrices;
        g_MatrixCount = 0;
        DrawBikeSparks(&camera, &sparks.head, 0);
        EXPECT_EQ(g_MatrixCount, c.drawn ? 1 : 0) << c.what;
        if (!c.drawn) {
            EXPECT_EQ(pool[0].w0, dl::End().w0) << c.what;
            continue;
        }
        const uint32_t low = g_ResourceBanks[kCommonBankSlot];
        const uint32_t high = low + g_ResourceBankSizes[kCommonBankSlot];
        EXPECT_GE(g_SparkTexture, low);
        EXPECT_LE(g_SparkTexture + LampTextureBytes(kSparkTextureFormat), high);
    }
    g_ResourceBanks[kCommonBankSlot] = 0;
    EXPECT_FALSE(LoadSparkTexture()) << "no bank";
}

}  // namespace
