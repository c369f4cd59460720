/*
 * Drives the keyframe player through the recording fixture, which notes each constructor's create
 * flag, each non-zero cue with the key it fired on, and the channel types handed to the renderer.
 * Each test binds built animation data, then calls AnimAdvance, AnimSeek or AnimEvaluate and
 * checks the key, the fraction, the slots and those records. Path gives a one-channel animation
 * along x from 0 to 30 whose only cue, 5, sits on key 3; most tests use it, and the damaged-data
 * cases patch its bytes.
 */
#include "world/scenes/keyframe_player.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/world/scenes/anim_fixture.h"
#include "tools/testdata/scene_anims.h"

namespace {

using testdata::AnimStateSpec;
using testdata::PathChannel;
using testdata::StaticChannel;

// One channel along a straight path over `keys` keys; its state cues sound 5
// at key 3.
std::vector<uint8_t> Path(uint32_t keys, uint16_t type = 40)
{
    // The state cues on key 3 with sound 5, so exactly one cue is expected as key 3 is passed.
    AnimStateSpec cued;
    cued.cueKey = 3;
    cued.soundCue = 5;
    return testdata::BuildAnimData(keys, {PathChannel(type, {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
                                                      {1, 0, 0}, keys, cued, {})});
}

using KeyframePlayerTest = AnimFixture;

TEST_F(KeyframePlayerTest, EachCallMovesAtMostOneKeyAndCuesFireOnTheLandingCall)
{
    struct Case {
        float dt;
        int callsPerKey;
    };
    // Each call moves at most one key, so a dt of 2.0 still needs one call per key, just as 1.0
    // does, while 0.25 needs four.
    for (const Case c : {Case{0.25f, 4}, Case{0.5f, 2}, Case{1.0f, 1}, Case{2.0f, 1}}) {
        SCOPED_TRACE(c.dt);
        cues_.clear();
        AnimInit(&anim_);
        Bind(Path(6));
        int calls = 0;
        // Key 5 is the last of six keys; the 100-call cap ends the loop if the player stops
        // moving.
        while (anim_.key < 5 && calls < 100) {
            AnimAdvance(&anim_, c.dt);
            ++calls;
            // Landing exactly on key 3 means the cue has already fired on that same call, not one
            // call later.
            if (anim_.key == 3 && anim_.fraction == 0.0f) {
                EXPECT_EQ(cues_.size(), 1u);
            }
        }
        // Five key steps from 0 to 5: for example 5 × 4 = 20 calls at dt 0.25.
        EXPECT_EQ(calls, 5 * c.callsPerKey);
        ASSERT_EQ(cues_.size(), 1u);
        EXPECT_EQ(cues_[0].cue, 5u);
        EXPECT_EQ(cues_[0].key, 3u);
        // Frozen on the last key.
        const float x = anim_.slots[0].position[0];
        // Advancing on the last key leaves the key and the position unchanged.
        AnimAdvance(&anim_, 1.0f);
        EXPECT_EQ(anim_.key, 5u);
        EXPECT_FLOAT_EQ(anim_.slots[0].position[0], x);
        EXPECT_NEAR(x, 30.0f, 0.01f);
    }
}

TEST_F(KeyframePlayerTest, RebindingKeepsSlotsAndTheTwentyFifthChannelIsDropped)
{
    std::vector<testdata::AnimChannelSpec> channels;
    for (uint16_t t = 0; t < 25; ++t)
        channels.push_back(StaticChannel(static_cast<uint16_t>(40 + t), {float(t), 0, 0}, {0, 1, 0}, {}));
    const std::vector<uint8_t> many = testdata::BuildAnimData(2, channels);
    Bind(many);
    // Only 24 slots exist: types 40 to 63 are created, and type 64 gets no slot.
    EXPECT_EQ(creates_, std::vector<uint32_t>(24, 1u));
    EXPECT_EQ(anim_.slots[23].type, 63);

    // The same data again: every channel finds its old slot and keeps its
    // object (create 0).
    creates_.clear();
    // Rebinding identical data reuses each slot, so every create flag is 0.
    Bind(many);
    EXPECT_EQ(creates_, std::vector<uint32_t>(24, 0u));

    // Data with other types: the old slots stay typed until idle for more
    // than 8 advances, then a new type takes them.
    const std::vector<uint8_t> other = testdata::BuildAnimData(
        40, {StaticChannel(90, {}, {0, 1, 0}, {}), StaticChannel(91, {}, {0, 1, 0}, {})});
    creates_.clear();
    // All 24 slots still hold the old types, so neither new channel finds a slot.
    Bind(other);
    EXPECT_TRUE(creates_.empty());  // no free slot: both dropped
    // Nine advances leave the slots idle for more than 8, so the next bind can retype them.
    for (int i = 0; i < 9; ++i)
        AnimAdvance(&anim_, 1.0f);
    Bind(other);
    EXPECT_EQ(creates_, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(anim_.slots[0].type, 90);
    EXPECT_EQ(anim_.slots[1].type, 91);
}

TEST_F(KeyframePlayerTest, VisibleChannelsAreDrawnInTypeOrderAndStaticOnesAimAlongTheirValues)
{
    AnimStateSpec hidden;
    hidden.flags = 0;
    // The channel of type 30 has state flags 0 and is not drawn; the others come out sorted by
    // type, 13 before 50.
    Bind(testdata::BuildAnimData(
        3, {StaticChannel(50, {0, 0, 0}, {0, 0, 2}, {}), StaticChannel(13, {1, 2, 3}, {4, 0, 0}, {}),
            StaticChannel(50, {5, 0, 0}, {0, 1, 0}, {}), StaticChannel(30, {0, 0, 0}, {0, 1, 0}, hidden)}));
    AnimEvaluate(&anim_);
    EXPECT_EQ(drawn_, (std::vector<int32_t>{13, 50, 50}));
    // Slot 1 holds the second channel (type 13); its aim (4, 0, 0) comes out as a unit direction
    // along x.
    const AnimChannel& bike = anim_.slots[1];
    EXPECT_FLOAT_EQ(bike.position[2], 3.0f);
    EXPECT_FLOAT_EQ(bike.direction[0], 1.0f);
    // The up vector is perpendicular to the direction.
    EXPECT_NEAR(bike.up[0] * bike.direction[0] + bike.up[1] * bike.direction[1] +
                    bike.up[2] * bike.direction[2],
                0.0f, 1e-5f);
}

TEST_F(KeyframePlayerTest, DamagedAnimationsAreRefusedAndNeverMove)
{
    const std::vector<uint8_t> good = Path(6);
    // Overwrites one 4-byte word of a copy of the good data at byte offset `at`.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[at], &value, 4);
        return bad;
    };
    uint32_t keyTable;
    // The key table's offset is read from the header word at 28, so that the segment case can
    // write 7 into the table's first word.
    std::memcpy(&keyTable, &good[16 + 12], 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"no keys", patched(12, 0)},
        {"channel records past the end", patched(8, 0x10000000)},
        {"state table past the end", patched(16 + 4, static_cast<uint32_t>(good.size()) - 12)},
        {"key table past the end", patched(16 + 12, static_cast<uint32_t>(good.size()) - 8)},
        {"segment index past the segments", patched(keyTable, 7)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
    };
    EXPECT_TRUE(AnimDataValid(good.data(), static_cast<uint32_t>(good.size())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every damaged case must fail validation; binding and driving it must then leave key 0
        // and draw nothing.
        EXPECT_FALSE(AnimDataValid(c.data.data(), static_cast<uint32_t>(c.data.size())));
        AnimInit(&anim_);
        Bind(c.data);
        AnimAdvance(&anim_, 1.0f);
        AnimSeek(&anim_, 3, 0);
        AnimEvaluate(&anim_);
        EXPECT_EQ(anim_.key, 0u);
        EXPECT_TRUE(drawn_.empty());
    }
}

TEST_F(KeyframePlayerTest, SeekingJumpsToAKeyOrRestartsForKeyZero)
{
    Bind(Path(10));
    AnimSeek(&anim_, 4, 0);
    EXPECT_EQ(anim_.key, 4u);
    // Seeking past the end clamps to key 9, the last of ten.
    AnimSeek(&anim_, 50, 0);
    EXPECT_EQ(anim_.key, 9u);
    AnimSeek(&anim_, 0, 0);
    EXPECT_EQ(anim_.key, 0u);
    EXPECT_EQ(anim_.fraction, 0.0f);
    cues_.clear();
    // With 1 as the third argument, the seek fires the cues it passes, here key 3's.
    AnimSeek(&anim_, 5, 1);
    EXPECT_EQ(anim_.key, 5u);
    EXPECT_EQ(cues_.size(), 1u);  // the cue on the way fired
}

TEST_F(KeyframePlayerTest, AnAnimationOfOneKeyStaysWhereItStarts)
{
    // With a single key there is nothing to move to, so advancing keeps key 0 and the position.
    Bind(Path(1));
    const float x = anim_.slots[0].position[0];
    AnimAdvance(&anim_, 1.0f);
    AnimEvaluate(&anim_);
    EXPECT_EQ(anim_.key, 0u);
    EXPECT_FLOAT_EQ(anim_.slots[0].position[0], x);
}

}  // namespace
