#include "race/track_objects.h"

#include <cstring>

#include "common/big_endian.h"
#include "console/debug_print.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "race/object_pool.h"
#include "race/race_setup.h"
#include "race/world_object_services.h"
#include "race/world_objects.h"
#include "weapons/weapon_resources.h"
#include "world/objects/flame_textures.h"

uint32_t g_TrackObjectArenaBytes = 0;

namespace {

constexpr uint8_t kTypeOffset = 0;
constexpr uint32_t kTypeMask = 0x7F;

constexpr ResourceId kPulseTexture = 0x10074;  // shared by the trail projectile
constexpr int kPulseTextureSlot = 66;
// The time trial on track 11 hands the rider weapon 26 at the first lap
// line, so its resources are loaded with the track.
constexpr int32_t kTimeTrialWeaponTrack = 11;
constexpr int32_t kTimeTrialWeapon = 26;

// What a type byte asks of the loader.
enum class Step : uint8_t { End, Create, NoCreator };

struct TypeEntry {
    Step step;
    uint8_t length;  // of the record, for Create
};

constexpr TypeEntry kTypes[kTrackObjectTypes] = {
    {Step::Create, 40},    // 0 pickup
    {Step::Create, 32},    // 1 flame texture
    {Step::Create, 24},    // 2 rider start
    {Step::Create, 32},    // 3 emitter
    {Step::NoCreator, 0},  // 4
    {Step::NoCreator, 0},  // 5
    {Step::Create, 32},    // 6 lens flare
    {Step::Create, 32},    // 7 lens flare of a group
    {Step::Create, 24},    // 8 flash burst
    {Step::Create, 32},    // 9 model-linked glow
    {Step::Create, 24},    // 10 swarm
    {Step::End, 0},        // 11
    {Step::End, 0},        // 12
    {Step::NoCreator, 0},  // 13
    {Step::Create, 24},    // 14 swarm
    {Step::NoCreator, 0},  // 15
    {Step::Create, 40},    // 16 spinning billboard
    {Step::End, 0},        // 17
    {Step::NoCreator, 0},  // 18
    {Step::End, 0},        // 19
    {Step::End, 0},        // 20
    {Step::Create, 56},    // 21 track light
    {Step::Create, 24},    // 22 trackside camera
    {Step::Create, 40},    // 23 spin object
    {Step::Create, 40},    // 24 swinging piece
    {Step::Create, 64},    // 25 placed object
    {Step::Create, 64},    // 26 sound zone
};

// The type a stream byte stands for: a converted record's type, the byte
// itself, or kTrackObjectTypes and above for the end. The mark makes the bytes
// 128 to 154 records rather than ends; the streams end with 255.
int StreamType(uint8_t byte)
{
    if ((byte & kTrackObjectConverted) && (byte & kTypeMask) < kTrackObjectTypes)
        return byte & kTypeMask;
    return byte;
}

bool IsKnownEnd(int type)
{
    return type == kTrackObjectEnd || (type < kTrackObjectTypes && kTypes[type].step == Step::End);
}

// A reader over the record, as long as its type says it is.
BigEndianReader RecordReader(const TrackObjectRecord* record)
{
    return BigEndianReader(const_cast<TrackObjectRecord*>(record),
                           TrackObjectLength(TrackObjectTypeOf(record)));
}

void ClearResourceSlots()
{
    for (void*& slot : g_DisplayListSlots)
        slot = nullptr;
    for (void*& slot : g_ResourceSlots)
        slot = nullptr;
}

// Hands each record to its creator until an end type.
void ReadStream(uint8_t* stream, uint32_t size)
{
    BigEndianReader reader(stream, size);
    uint32_t offset = 0;
    for (;;) {
        uint8_t byte;
        // mended: a stream that runs out before an end type stops here
        // instead of reading on past its resource.
        if (!reader.ReadU8(offset + kTypeOffset, &byte)) {
            DebugPrintf("LoadTrackObjects: the object stream ends at %u without an end record\n", offset);
            return;
        }
        int type = StreamType(byte);
        if (IsKnownEnd(type))
            return;
        if (type >= kTrackObjectTypes) {
            DebugPrintf("LoadTrackObjects: unknown record type %d at %u ends the object stream\n", type,
                        offset);
            return;
        }
        TrackObjectCreator create = g_WorldObjectServices.creators[type];
        // Types with no creator have no known length either: the stream
        // cannot go on past them.
        if (kTypes[type].step != Step::Create || !create) {
            DebugPrintf("LoadTrackObjects: record type %d at %u has no creator; the object stream ends\n",
                        type, offset);
            return;
        }
        // mended: a record that would run past the stream's end is not handed
        // to its creator, which reads and swaps all of it.
        if (!reader.Fits(offset, kTypes[type].length)) {
            DebugPrintf("LoadTrackObjects: record type %d at %u runs past the object stream's end\n", type,
                        offset);
            return;
        }
        uint32_t length = create(reinterpret_cast<TrackObjectRecord*>(reader.At(offset)));
        // mended: a creator that returns no length would read the same record
        // for ever.
        if (length == 0) {
            DebugPrintf("LoadTrackObjects: record type %d at %u gave no length; the object stream ends\n",
                        type, offset);
            return;
        }
        offset += length;
    }
}

WorldObject* MakeDummyHead()
{
    auto* head = static_cast<WorldObject*>(ArenaAlloc(sizeof(WorldObject)));
    if (head) {
        std::memset(head, 0, sizeof(WorldObject));
        head->flags = kObjectDummyHead;
    }
    return head;
}

}  // namespace

void LoadTrackObjects()
{
    ClearResourceSlots();
    g_RenderFrameCount = 0;
    ResourceId id = MakeResourceId(1 + g_TrackNumber, 0);
    auto* stream = static_cast<uint8_t*>(GetResourceSource(id));
    uint32_t size = stream ? GetResourceSize(id) : 0;
    console::Addr main = g_ArenaPtr;
    console::Addr temporary = g_TempArena;
    console::Addr top = g_ArenaTopOverride;

    // mended: the shared flame textures hang off the list being replaced;
    // a manager kept from the last load would be read from reused memory.
    ForgetProceduralTextures();
    g_WorldObjectList = MakeDummyHead();
    if (!g_WorldObjectList || !stream) {
        if (!stream)
            DebugPrintf("LoadTrackObjects: track %d has no object stream\n", g_TrackNumber);
        // mended: the pools are emptied even when nothing loads, so that no
        // special object or shot of the previous race, whose records may
        // point into the reset arena, runs on in this one.
        InitSpecialObjectPool();
        g_WorldObjectServices.resetShots();
        return;
    }

    g_WorldObjectServices.createVertexGridObject();
    g_ResourceSlots[kPulseTextureSlot] = GetResource(kPulseTexture);
    g_WorldObjectServices.createPickupManager();

    ReadStream(stream, size);

    g_WorldObjectServices.createWindObject();
    InitSpecialObjectPool();
    g_WorldObjectServices.resetShots();
    g_WorldObjectServices.createLensFlareManager();
    if (g_GameMode == kGameModeTimeTrial && g_TrackNumber == kTimeTrialWeaponTrack)
        g_WorldObjectServices.preloadResourceList(kTimeTrialWeapon);

    g_TrackObjectArenaBytes = (g_ArenaPtr - main) + (g_TempArena - temporary) + (g_ArenaTopOverride - top);
}

uint32_t TrackObjectLength(int type)
{
    if (type < 0 || type >= kTrackObjectTypes || kTypes[type].step != Step::Create)
        return 0;
    return kTypes[type].length;
}

int TrackObjectTypeOf(const TrackObjectRecord* record)
{
    return StreamType(record->type);
}

bool IsTrackObjectConverted(const TrackObjectRecord* record)
{
    return (record->type & kTrackObjectConverted) != 0 && (record->type & kTypeMask) < kTrackObjectTypes;
}

bool TrackObjectOnRoute(const TrackObjectRecord* record)
{
    return (record->routeMask & g_RouteMask) != 0;
}

bool ConvertTrackObjectRecord(TrackObjectRecord* record, std::initializer_list<uint8_t> halves,
                              std::initializer_list<uint8_t> words)
{
    if (IsTrackObjectConverted(record))
        return false;
    BigEndianReader reader = RecordReader(record);
    for (uint8_t offset : halves)
        if (offset < sizeof(TrackObjectRecord) || !reader.Fits(offset, 2))
            return false;
    for (uint8_t offset : words)
        if (offset < sizeof(TrackObjectRecord) || !reader.Fits(offset, 4))
            return false;
    for (uint8_t offset : halves)
        reader.SwapU16(offset);
    for (uint8_t offset : words)
        reader.SwapU32(offset);
    record->type |= kTrackObjectConverted;
    return true;
}

int16_t TrackObjectS16(const TrackObjectRecord* record, uint32_t offset)
{
    int16_t value = 0;
    BigEndianReader reader = RecordReader(record);
    if (reader.Fits(offset, 2))
        std::memcpy(&value, reader.At(offset), 2);
    return value;
}

int32_t TrackObjectS32(const TrackObjectRecord* record, uint32_t offset)
{
    int32_t value = 0;
    BigEndianReader reader = RecordReader(record);
    if (reader.Fits(offset, 4))
        std::memcpy(&value, reader.At(offset), 4);
    return value;
}

void SetTrackObjectS16(TrackObjectRecord* record, uint32_t offset, int16_t value)
{
    BigEndianReader reader = RecordReader(record);
    if (reader.Fits(offset, 2))
        std::memcpy(reader.At(offset), &value, 2);
}

void SetTrackObjectS32(TrackObjectRecord* record, uint32_t offset, int32_t value)
{
    BigEndianReader reader = RecordReader(record);
    if (reader.Fits(offset, 4))
        std::memcpy(reader.At(offset), &value, 4);
}
