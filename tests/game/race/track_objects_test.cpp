/*
 * Tests how LoadTrackObjects walks a track's object stream. The stream is installed as entry 0 of
 * the track's bank; the loader hands each record to the creator registered for its type and moves
 * on by the length that creator returns. Test creators record what they see with Note into
 * g_calls. StreamCalls keeps only the calls noted between the "pickups" and "wind" markers, which
 * come from the fixed objects made before and after the walk. g_streamStart, set by InstallStream,
 * lets creators report each record's byte offset. The tests also cover one-time record conversion
 * with mirroring, and BigEndianReader's bounds checks.
 */
#include "race/track_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/big_endian.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/race_setup.h"
#include "tests/game/race/race_globals.h"
#include "tests/game/race/world_object_fixture.h"
#include "tools/testdata/object_stream.h"
#include "tools/testdata/resource_bank.h"
#include "weapons/weapon_resources.h"

namespace {

using namespace world_object_test;

// With kTrack = 3, InstallStream puts the stream in bank 4, since it uses bank 1 + g_TrackNumber.
constexpr int kTrack = 3;

// Where each record handed to a creator lay in the stream.
uint8_t* g_streamStart = nullptr;

// Gives a record's byte distance from g_streamStart, so it only means something after
// InstallStream. For example, a record after a 40-byte type 0 record reports "40".
std::string Offset(const TrackObjectRecord* record)
{
    return std::to_string(reinterpret_cast<const uint8_t*>(record) - g_streamStart);
}

// A creator that notes its record and returns its type's length.
uint32_t NotingCreator(TrackObjectRecord* record)
{
    Note("type " + std::to_string(TrackObjectTypeOf(record)) + " at " + Offset(record));
    // Returning the type's own length is what lets the loader step to the next record.
    return TrackObjectLength(TrackObjectTypeOf(record));
}

// A creator as the real ones behave for the common layout: it tests the
// route, converts the angles and the position once, mirrors them, and notes
// the position it would place its object at.
uint32_t PlacingCreator(TrackObjectRecord* record)
{
    // The length is returned even for records off the route, so the walk still steps past records
    // it skips.
    uint32_t length = TrackObjectLength(TrackObjectTypeOf(record));
    if (!TrackObjectOnRoute(record))
        return length;
    // The half-word offsets {2,4,6} and word offsets {8,12,16} are converted only on the first
    // call, which returns true, so mirroring happens once. For example, heading -45 and X -1000
    // become 45 and 1000.
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16}) && g_MirrorTrack) {
        SetTrackObjectS32(record, 8, -TrackObjectS32(record, 8));
        SetTrackObjectS16(record, 2, static_cast<int16_t>(-TrackObjectS16(record, 2)));
    }
    Note("place " + std::to_string(TrackObjectS32(record, 8)) + "," +
         std::to_string(TrackObjectS32(record, 12)) + "," + std::to_string(TrackObjectS32(record, 16)) +
         " heading " + std::to_string(TrackObjectS16(record, 2)));
    return length;
}

class TrackObjectsTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        // Set before any InstallStream so that the stream lands in the current track's bank.
        g_TrackNumber = kTrack;
    }

    // The stream becomes entry 0 of the current track's bank.
    void InstallStream(const std::vector<uint8_t>& stream)
    {
        testdata::BankBuilder bank;
        bank.Add(stream);
        InstallBank(1 + g_TrackNumber, bank.Build());
        // Entry 0 of bank 1 + track is the same resource the loader reads, so offsets are measured
        // against the bytes it walks.
        g_streamStart = static_cast<uint8_t*>(GetResourceSource(MakeResourceId(1 + g_TrackNumber, 0)));
        ASSERT_NE(g_streamStart, nullptr);
    }

    // Every type with a creator gets the given one.
    static void AllCreators(TrackObjectCreator creator)
    {
        // Types whose length is 0 get no creator, like the end types that stop the stream.
        for (int type = 0; type < kTrackObjectTypes; ++type)
            g_WorldObjectServices.creators[type] = TrackObjectLength(type) ? creator : nullptr;
    }

    // The calls between the pickup manager and the wind, the stream's own.
    static std::vector<std::string> StreamCalls()
    {
        std::vector<std::string> calls;
        bool inside = false;
        for (const std::string& call : g_calls) {
            if (call == "wind")
                break;
            if (inside)
                calls.push_back(call);
            // inside is set after the push, so the "pickups" marker itself is not collected.
            inside = inside || call == "pickups";
        }
        return calls;
    }
};

TEST_F(TrackObjectsTest, EachRecordGoesToTheCreatorOfItsTypeAndTheStreamAdvancesByItsLength)
{
    // Only types with a record length appear here. Any other type would end the stream.
    const uint8_t types[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 14, 16, 21, 22, 23, 24, 25, 26};
    testdata::ObjectStreamBuilder stream;
    std::vector<std::string> expected;
    uint32_t at = 0;
    for (uint8_t type : types) {
        // Route byte 7 sets every route bit; NotingCreator ignores routes anyway.
        stream.Add(type, 7);
        expected.push_back("type " + std::to_string(type) + " at " + std::to_string(at));
        // Each expected offset is the sum of the lengths of the records before it.
        at += testdata::ObjectRecordLength(type);
    }
    InstallStream(stream.Build());
    AllCreators(NotingCreator);

    LoadTrackObjects();
    EXPECT_EQ(StreamCalls(), expected);
    // Also checks that the loader's length table agrees with the builder's.
    for (uint8_t type : types)
        EXPECT_EQ(TrackObjectLength(type), testdata::ObjectRecordLength(type)) << int{type};
}

TEST_F(TrackObjectsTest, TheGameCreatorsReturnTheirRecordsLengths)
{
    // Every type through the game's own creators, then a noted record, found
    // where the lengths they returned lead.
    const uint8_t types[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 14, 16, 21, 22, 23, 24, 25};
    testdata::ObjectStreamBuilder stream;
    for (uint8_t type : types)
        stream.Add(type, 0);  // on no route: the game's creators make nothing
    // The type 26 record starts after all the others. If a game creator returned a wrong length,
    // the noted offset would differ or the note would be missing.
    std::string last = std::to_string(stream.BuildUnterminated().size());
    stream.Add(26, 0);
    InstallStream(stream.Build());
    WorldObjectServices game = DefaultWorldObjectServices();
    for (int type = 0; type < kTrackObjectTypes; ++type)
        g_WorldObjectServices.creators[type] = game.creators[type];
    g_WorldObjectServices.creators[26] = NotingCreator;

    LoadTrackObjects();
    EXPECT_EQ(StreamCalls(), (std::vector<std::string>{"type 26 at " + last}));
}

TEST_F(TrackObjectsTest, EndTypesStopTheStreamAndTheFixedObjectsAreStillMade)
{
    // 4, 5, 13, 15 and 18 have no creator and no length: the stream cannot
    // go on past them either.
    const uint8_t ends[] = {11, 12, 17, 19, 20, 27, 200, 255, 4, 5, 13, 15, 18};
    for (uint8_t end : ends) {
        testdata::ObjectStreamBuilder stream;
        stream.Add(0, 1);
        // The end record is given a 64-byte body. If the loader stepped over it, the type 1 record
        // after it would show up in the calls.
        stream.AddSized(end, 1, 64);
        stream.Add(1, 1);
        InstallStream(stream.Build());
        AllCreators(NotingCreator);
        // Cleared after installing, so only the load's own calls are compared.
        g_calls.clear();

        LoadTrackObjects();
        EXPECT_EQ(g_calls, (std::vector<std::string>{"grid", "pickups", "type 0 at 0", "wind", "reset shots",
                                                     "flares"}))
            << int{end};
    }
}

TEST_F(TrackObjectsTest, AStreamOpeningWithTheEndTypeMakesOnlyTheFixedObjects)
{
    InstallStream(testdata::BuildEmptyObjectStream());
    // This state must be reset by the load: the frame count back to 0, both slots emptied, and the
    // special object taken here returned to the pool.
    g_RenderFrameCount = 9;
    g_ResourceSlots[3] = &g_calls;
    g_DisplayListSlots[127] = &g_calls;
    AllocSpecialObject(1);

    LoadTrackObjects();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"grid", "pickups", "wind", "reset shots", "flares"}));
    EXPECT_EQ(g_RenderFrameCount, 0);
    EXPECT_EQ(g_ResourceSlots[3], nullptr);
    EXPECT_EQ(g_DisplayListSlots[127], nullptr);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    ASSERT_NE(g_WorldObjectList, nullptr);
    // Even an empty stream leaves a list whose head is a dummy node.
    EXPECT_EQ(g_WorldObjectList->flags, kObjectDummyHead);
}

TEST_F(TrackObjectsTest, TheCommonBanksPulseTextureAndTheTimeTrialWeaponAreLoaded)
{
    testdata::BankBuilder common;
    // The bank has 0x75 entries, each filled with its own index. So slot 66 pointing at a 0x74
    // byte shows that entry 0x74 was loaded there.
    for (uint32_t i = 0; i <= 0x74; ++i)
        common.Add(std::vector<uint8_t>(16, static_cast<uint8_t>(i)));
    InstallBank(0, common.Build());

    struct {
        int32_t mode, track;
        bool preload;
    } cases[] = {{1, 11, true}, {1, 10, false}, {0, 11, false}, {2, 11, false}};
    for (auto c : cases) {
        g_GameMode = c.mode;
        g_TrackNumber = c.track;
        InstallStream(testdata::BuildEmptyObjectStream());
        g_calls.clear();
        LoadTrackObjects();
        ASSERT_NE(g_ResourceSlots[66], nullptr);
        EXPECT_EQ(*static_cast<uint8_t*>(g_ResourceSlots[66]), 0x74);
        // When the preload happens it is the last call, after the flares.
        bool preloaded = !g_calls.empty() && g_calls.back() == "preload 26";
        EXPECT_EQ(preloaded, c.preload) << c.mode << " " << c.track;
    }
}

TEST_F(TrackObjectsTest, WithNoStreamOnlyTheListAndThePoolsAreMade)
{
    g_WorldObjectList = nullptr;
    AllocSpecialObject(1);
    LoadTrackObjects();  // nothing installed for the track
    ASSERT_NE(g_WorldObjectList, nullptr);
    EXPECT_EQ(g_WorldObjectList->next, nullptr);
    EXPECT_EQ(g_FreeSpecialObjectCount, kSpecialObjects);
    // Without a stream, reset shots is the only call; the grid, pickups, wind and flares are not
    // made.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"reset shots"}));
}

TEST_F(TrackObjectsTest, TheArenaBytesTheObjectsTookAreCounted)
{
    testdata::ObjectStreamBuilder stream;
    stream.Add(1, 1);
    stream.Add(1, 1);
    InstallStream(stream.Build());
    AllCreators([](TrackObjectRecord*) -> uint32_t {
        AllocWorldObject(100);  // 112 bytes of arena
        return 32;
    });
    // The count covers the 48-byte list head and each 112-byte node, so 48 + 2 × 112 = 272.
    LoadTrackObjects();
    // The head, then the two nodes.
    EXPECT_EQ(g_TrackObjectArenaBytes, 48u + 2 * 112u);
}

TEST_F(TrackObjectsTest, RecordsOffTheRouteAreSkippedAndMirroredRecordsNegateX)
{
    testdata::ObjectStreamBuilder stream;
    stream.Add(0, 1).Placed(90, 100, 200, 300);
    stream.Add(25, 2).Placed(-45, -1000, 20, 30);
    stream.Add(22, 6).Placed(10, 7, 8, 9);
    stream.Add(1, 0).Placed(1, 1, 1, 1);
    stream.Add(16, 7).Placed(0, 123456789, -2, -3);
    InstallStream(stream.Build());
    AllCreators(PlacingCreator);
    // Route mask 2 keeps records whose route byte has bit 2 (routes 2, 6 and 7) and skips those on
    // routes 1 and 0.
    g_RouteMask = 2;
    g_MirrorTrack = 1;
    // The first 40 bytes are the type 0 record on route 1. Its creator returns before converting,
    // so these bytes must stay as they are.
    std::vector<uint8_t> unswapped(g_streamStart, g_streamStart + 40);

    LoadTrackObjects();
    // Each X and heading is negated once. The Y and Z values come through unchanged.
    EXPECT_EQ(StreamCalls(),
              (std::vector<std::string>{"place 1000,20,30 heading 45", "place -7,8,9 heading -10",
                                        "place -123456789,-2,-3 heading 0"}));
    // The record on route 1 is left as it was.
    EXPECT_EQ(std::vector<uint8_t>(g_streamStart, g_streamStart + 40), unswapped);
}

TEST_F(TrackObjectsTest, ARecordIsConvertedAndMirroredOnlyOnce)
{
    testdata::ObjectStreamBuilder stream;
    // 0x01020304 is 16909060, so mirroring gives X -16909060, and heading -300 becomes 300.
    stream.Add(24, 1).Placed(-300, 0x01020304, -5, 6);
    stream.Add(10, 1).Placed(1, 2, 3, 4);
    InstallStream(stream.Build());
    AllCreators(PlacingCreator);
    g_MirrorTrack = 1;
    const std::vector<std::string> placed = {"place -16909060,-5,6 heading 300", "place -2,3,4 heading -1"};

    LoadTrackObjects();
    EXPECT_EQ(StreamCalls(), placed);
    EXPECT_TRUE(IsTrackObjectConverted(reinterpret_cast<TrackObjectRecord*>(g_streamStart)));
    // The conversion mark leaves the type byte readable as 24.
    EXPECT_EQ(TrackObjectTypeOf(reinterpret_cast<TrackObjectRecord*>(g_streamStart)), 24);

    // A second load of the same bank finds the records marked.
    g_calls.clear();
    // The records are already marked, so this load neither swaps nor mirrors them again and places
    // them the same way.
    LoadTrackObjects();
    EXPECT_EQ(StreamCalls(), placed);
    auto* record = reinterpret_cast<TrackObjectRecord*>(g_streamStart);
    EXPECT_FALSE(ConvertTrackObjectRecord(record, {2}, {8}));
    // The stored X keeps the value from the single mirroring.
    EXPECT_EQ(TrackObjectS32(record, 8), -0x01020304);
}

TEST_F(TrackObjectsTest, ConvertingRefusesFieldsPastTheRecord)
{
    testdata::ObjectStreamBuilder stream;
    // Writes a big-endian word at offset 20, the last whole word in a 24-byte record.
    stream.Add(8, 1).S32(20, 0x0A0B0C0D);
    std::vector<uint8_t> bytes = stream.Build();
    auto* record = reinterpret_cast<TrackObjectRecord*>(bytes.data());
    std::vector<uint8_t> before = bytes;

    // A type-8 record is 24 bytes: a word at 21 or a half at 23 would leave it,
    // and so would a field over the type and route bytes.
    EXPECT_FALSE(ConvertTrackObjectRecord(record, {}, {21}));
    EXPECT_FALSE(ConvertTrackObjectRecord(record, {23}, {}));
    EXPECT_FALSE(ConvertTrackObjectRecord(record, {0}, {}));
    // Each refused conversion left every byte as it was: nothing was partly swapped.
    EXPECT_EQ(bytes, before);
    // A word read that would run past the record yields 0.
    EXPECT_EQ(TrackObjectS32(record, 21), 0);

    // 20 + 4 = 24 fits exactly, so the word is swapped to its native value.
    EXPECT_TRUE(ConvertTrackObjectRecord(record, {}, {20}));
    EXPECT_EQ(TrackObjectS32(record, 20), 0x0A0B0C0D);
    EXPECT_EQ(TrackObjectTypeOf(record), 8);
}

TEST_F(TrackObjectsTest, MalformedStreamsStopWhereTheirDataEnds)
{
    testdata::ObjectStreamBuilder two;
    two.Add(0, 1);
    two.Add(21, 1);
    std::vector<uint8_t> whole = two.BuildUnterminated();  // 40 + 56 bytes, no end type

    struct {
        const char* what;
        std::vector<uint8_t> stream;
        std::vector<std::string> calls;
    } cases[] = {
        {"no end type", whole, {"type 0 at 0", "type 21 at 40"}},
        {"last record cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), {"type 0 at 0"}},
        {"only part of a record", std::vector<uint8_t>(whole.begin(), whole.begin() + 20), {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        InstallStream(c.stream);
        AllCreators(NotingCreator);
        g_calls.clear();
        LoadTrackObjects();
        EXPECT_EQ(StreamCalls(), c.calls) << c.what;
        // The fixed objects after the walk are still made, however the stream ended.
        EXPECT_EQ(g_calls.back(), "flares") << c.what;
    }
}

TEST_F(TrackObjectsTest, ACreatorThatGivesNoLengthEndsTheStream)
{
    testdata::ObjectStreamBuilder stream;
    stream.Add(3, 1);
    stream.Add(3, 1);
    InstallStream(stream.Build());
    AllCreators([](TrackObjectRecord* record) -> uint32_t {
        Note("emitter at " + Offset(record));
        // Returning 0 ends the walk, so the second record is never reached.
        return 0;
    });
    LoadTrackObjects();
    EXPECT_EQ(StreamCalls(), (std::vector<std::string>{"emitter at 0"}));
}

TEST(BigEndianReaderTest, FieldsAreReadAndSwappedOnlyWhenWhollyInside)
{
    uint8_t bytes[7] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
    // With size 6, byte 6 lies outside the reader even though the buffer holds it.
    BigEndianReader reader(bytes, 6);  // the last byte is not the reader's
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    EXPECT_TRUE(reader.ReadU16(4, &u16));
    EXPECT_EQ(u16, 0x9ABC);
    EXPECT_TRUE(reader.ReadU32(1, &u32));
    EXPECT_EQ(u32, 0x3456789Au);
    // Reading at offset 3 needs bytes 3 to 6, one past the size, so the read fails and leaves the
    // output alone.
    EXPECT_FALSE(reader.ReadU32(3, &u32));
    EXPECT_EQ(u32, 0x3456789Au);  // untouched
    EXPECT_FALSE(reader.ReadU16(5, &u16));
    EXPECT_FALSE(reader.ReadU8(6, &u8));
    // 0xFFFFFFFE + 4 wraps in 32 bits; the reader still refuses instead of reading near the start.
    EXPECT_FALSE(reader.ReadU32(0xFFFFFFFE, &u32));  // no wrap-around

    // The swap is done in place, so a native load of the same bytes then reads the big-endian
    // value.
    EXPECT_TRUE(reader.SwapU32(0));
    uint32_t native;
    std::memcpy(&native, bytes, 4);
    EXPECT_EQ(native, 0x12345678u);
    // A half-word at 5 would touch byte 6, so the swap is refused and both bytes keep their
    // values.
    EXPECT_FALSE(reader.SwapU16(5));
    EXPECT_EQ(bytes[5], 0xBC);
    EXPECT_EQ(bytes[6], 0xDE);

    // A null buffer gives size 0 whatever length is passed, so every read fails.
    BigEndianReader none(nullptr, 100);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(none.ReadU8(0, &u8));
}

}  // namespace
