/*
 * Tests the character model loader and renderer: ParseCharacterModel on a model copied into
 * console memory, the per-frame skinning cache behind RenderCharacter, how SkinCharacter blends
 * its weight groups, and the refusal of damaged models. The fixture prepares console memory, a
 * frame task, the matrix pool and a game frame. It then parses slots 0 and 1 from generated test
 * data and installs an animation bank; TearDown clears the bank pointer and every slot. Cost
 * measures a call by how far it advances g_DisplayListPtr and g_FramePoolPtr.
 */
#include "present/characters/character_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common/byte_order.h"
#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "render/gbi_builders.h"
#include "tools/testdata/character_model.h"

namespace {

// Reads the little-endian 32-bit word at index `word` and keeps its low 24 bits. The damaged-model
// test uses words 0, 1, 2 and 7 as the byte offsets of the list, vertex count, vertex map and
// skin.
uint32_t Word(const std::vector<uint8_t>& model, int word)
{
    return LoadLe32(model.data() + 4 * word) & 0xFFFFFF;
}

// A model copied into console memory and parsed there.
bool Parse(const std::vector<uint8_t>& bytes, CharacterModelSlot* out)
{
    // The bytes go into 16-byte aligned console RAM so the parser works on them in place there;
    // `out` may keep pointers into this copy.
    auto* base = static_cast<uint8_t*>(console::RamReserve(static_cast<uint32_t>(bytes.size()), 16, "model"));
    std::memcpy(base, bytes.data(), bytes.size());
    return ParseCharacterModel(base, static_cast<uint32_t>(bytes.size()), out);
}

class CharacterModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Console memory must exist before any RamReserve. BeginGameFrame sets g_DisplayListPtr,
        // and `start` records it so tests can read the commands later calls emit.
        ConsoleMemorySetup(0x80000);
        task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "test frame"));
        AllocMatrixPool();
        BeginGameFrame(task);
        start = g_DisplayListPtr;
        BuildCharacterBaseMatrix();
        // The cache is cleared so each test starts with nothing skinned this frame.
        ClearCharacterDLCache();
        for (int slot : {0, 1})
            ASSERT_TRUE(Parse(testdata::BuildCharacterModel(slot), &g_CharacterModels[slot]));
        bank = testdata::BuildAnimationBank();
        // The fixture keeps `bank` alive because only its data pointer and size are handed over.
        g_AnimationBank = bank.data();
        g_AnimationBankSize = static_cast<uint32_t>(bank.size());
    }
    void TearDown() override
    {
        g_AnimationBank = nullptr;
        for (CharacterModelSlot& m : g_CharacterModels)
            m = CharacterModelSlot{};
    }

    // Commands and pool bytes one call takes.
    std::pair<long, long> Cost(const std::function<void()>& call)
    {
        GbiCommand* list = g_DisplayListPtr;
        uint8_t* pool = g_FramePoolPtr;
        call();
        return {g_DisplayListPtr - list, g_FramePoolPtr - pool};
    }

    FrameTask* task = nullptr;
    GbiCommand* start = nullptr;
    std::vector<uint8_t> bank;
};

TEST_F(CharacterModels, TheLoaderPointsSegmentFiveAtTheModel)
{
    const CharacterModelSlot& m = g_CharacterModels[0];
    // Slot 0 holds 9 * 24 = 216 vertices.
    EXPECT_EQ(m.vertices, 9 * 24);
    const auto* list = static_cast<const GbiCommand*>(console::ToHost(m.list));
    // The list's second command sets segment 5 to the console address of the parsed model's base.
    EXPECT_EQ(list[1].w0, dl::Segment(5, 0).w0);
    EXPECT_EQ(list[1].w1, console::ToConsole(m.base));
}

TEST_F(CharacterModels, TheCacheSkinsARiderOncePerFrameAndModel)
{
    // A skin costs 216 vertices * 16 bytes = 3456 pool bytes, and every drawn render costs two
    // commands.
    const long bytes = 9 * 24 * 16;
    EXPECT_EQ(Cost([] { RenderCharacter(0, 1, 300, 2); }), std::make_pair(2L, bytes));
    // Whatever the animation or time: the same vertices, nothing skinned.
    EXPECT_EQ(Cost([] { RenderCharacter(0, 4, 0, 2); }), std::make_pair(2L, 0L));
    // The first and second renders put the same word in their first command, so the cached
    // vertices are reused.
    EXPECT_EQ(start[0].w1, start[2].w1);
    // Another model under the same index is skinned for itself.
    EXPECT_EQ(Cost([] { RenderCharacter(1, 1, 300, 2); }), std::make_pair(2L, bytes));
    // Indices -1, 4 and 99 skin on every call, so only indices like 2 are cached in these checks.
    for (int32_t index : {-1, 4, 99})
        EXPECT_EQ(Cost([index] { RenderCharacter(0, 1, 300, index); }).second, bytes) << index;
    // After a clear, a slot that was cached is skinned again.
    ClearCharacterDLCache();
    EXPECT_EQ(Cost([] { RenderCharacter(1, 1, 300, 2); }).second, bytes);
    // Slots that hold nothing draw nothing.
    for (int32_t slot : {-1, 5, 13})
        EXPECT_EQ(Cost([slot] { RenderCharacter(slot, 1, 0, -1); }), std::make_pair(0L, 0L)) << slot;
}

TEST_F(CharacterModels, SkinningBlendsOverWhatEarlierGroupsWrote)
{
    // Position 0 rigid on bone 1, then blended towards bone 2 by w.
    struct Case {
        uint16_t weight;
        int16_t x, y;
    };
    // Weights 0 and 65535 are the two ends of the blend, and 32768 lands near their mean: (-110 +
    // 108) / 2 = -1 and (20 + 0) / 2 = 10.
    for (const Case c : {Case{0, -110, 20}, Case{32768, -1, 10}, Case{65535, 108, 0}}) {
        // The 28 bytes form an 8-byte header whose last byte is the group count, two 8-byte group
        // entries, and a blend record whose last two bytes hold the weight, high byte first.
        std::vector<uint8_t> skin = {0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     2,  // two groups
                                     0,
                                     1,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,  // rigid 0 on bone 0 (entry 1)
                                     0,
                                     0,
                                     0,
                                     1,
                                     0,
                                     1,
                                     0,
                                     0,  // blends only, bone 1 (entry 2)
                                     0,
                                     0,
                                     uint8_t(c.weight >> 8),
                                     uint8_t(c.weight)};
        // One vertex, with map entry 0 naming position 0. Its texture coordinates (-3, 4) come out
        // doubled as s = -6 and t = 8 in every case.
        const int16_t positions[3] = {-10, 20, 30};
        const int8_t normals[3] = {127, 0, 0};
        const int16_t map[1] = {0};
        const int16_t coords[2] = {-3, 4};
        CharacterModelSlot m;
        m.vertices = 1;
        m.vertexMap = reinterpret_cast<const uint8_t*>(map);
        m.positions = reinterpret_cast<const uint8_t*>(positions);
        m.texCoords = reinterpret_cast<const uint8_t*>(coords);
        m.normals = reinterpret_cast<const uint8_t*>(normals);
        m.skin = skin.data();
        // Bone 0 carries the rider's scale (120 / 4096), bone 1 none.
        BoneMatrix bones[3] = {InitBoneMatrix(0, 0, 0), InitBoneMatrix(16 * 110, 0, 0),
                               InitBoneMatrix(-16 * 100, 0, 0)};
        // This sets the diagonal of bones[1] to 120 and keeps the translation that InitBoneMatrix
        // gave it.
        bones[1].r[0][0] = bones[1].r[1][1] = bones[1].r[2][2] = 120;
        Vtx v;
        SkinCharacter(m, bones, &v);
        EXPECT_EQ(v.x, c.x) << c.weight;
        EXPECT_EQ(v.y, c.y) << c.weight;
        EXPECT_EQ(v.s, -6);
        EXPECT_EQ(v.t, 8);
        EXPECT_EQ(v.normal[0], -118);  // 127 / 0.0315 = 4031, scaled by 120 / 4096, negated
        EXPECT_EQ(v.rgba[3], 255);
    }
}

// Each case damages a copy of a good model. Parse must fail and leave out.base null.
TEST_F(CharacterModels, DamagedModelsAreRefused)
{
    const std::vector<uint8_t> good = testdata::BuildCharacterModel(0);
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    auto le32 = [](uint32_t at, uint32_t value) {
        return Edit([=](std::vector<uint8_t>& m) { StoreLe32(m.data() + at, value); });
    };
    const uint32_t list = Word(good, 0), count = Word(good, 1), map = Word(good, 2), skin = Word(good, 7);
    // The first group entry begins 8 bytes into the skin, after its header.
    const uint32_t group = skin + 8;
    struct Case {
        const char* what;
        Edit edit;
    };
    // Map entries are read high byte first: bytes 0 and 1 name position 256, and a high byte of
    // 0x80 makes the entry negative. The list edits replace the command 75 places in with a no-op,
    // or make the fifth command load 8 vertices at byte 216 * 16 = 3456.
    const Case cases[] = {
        {"an offset past the end", le32(12, 0x00FFFFF0)},
        {"a negative vertex count", le32(count, 0xFFFFFFFF)},
        {"more vertices than a frame can skin", le32(count, 769)},
        {"a vertex naming position 256", [=](auto& m) { m[map] = 0, m[map + 1] = 1; }},
        {"a vertex naming a negative position", [=](auto& m) { m[map + 1] = 0x80; }},
        {"a group on a bone the skeleton lacks", [=](auto& m) { m[group + 5] = 6; }},
        {"rigid positions past 256", [=](auto& m) { m[group + 6] = 0, m[group + 7] = 240; }},
        {"more groups than the table holds", [=](auto& m) { m[skin + 6] = 1; }},
        {"a list without its end", le32(list + 8 * 75, dl::Noop().w0)},
        {"vertices loaded past the skinned ones", le32(list + 8 * 4 + 4, 8u << 24 | 216 * 16)},
        {"too short for its words", [](auto& m) { m.resize(20); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.edit(bad);
        CharacterModelSlot out;
        EXPECT_FALSE(Parse(bad, &out)) << c.what;
        EXPECT_EQ(out.base, nullptr) << c.what;
    }
}

}  // namespace
