// The track object stream.
//
// A track's objects are placed by its object stream: entry 0 of the track's
// resource bank, a packed run of big-endian TrackObjectRecords ended by an
// end type. LoadTrackObjects builds the world object list and hands each
// record to the creator of its type, which returns the record's length; the
// stream advances by it. A record exists only on the routes whose bits it
// shares with g_RouteMask; its creator still returns the length of a record
// that misses, so the stream goes on.
//
// Each creator converts its own record to native order in place (so the
// record is decoded where it lies and never copied) and, on a mirrored track
// (g_MirrorTrack), negates x and the heading. ConvertTrackObjectRecord does
// the conversion and marks the record by setting bit 7 of its type byte: a
// record met a second time, by a second load of the same bank, is not swapped
// back, and the caller knows not to mirror it again. Read the type through
// TrackObjectTypeOf, which takes the mark off.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

enum TrackObjectType : uint8_t {
    kTrackObjectPickup = 0,
    kTrackObjectTextureAnim = 1,
    kTrackObjectRiderStart = 2,
    kTrackObjectEmitter = 3,
    kTrackObjectLensFlare = 6,
    kTrackObjectLensFlareGroup = 7,
    kTrackObjectFlashBurst = 8,
    kTrackObjectModelLinked = 9,
    kTrackObjectSwarm = 10,
    kTrackObjectSwarm2 = 14,
    kTrackObjectSpinningBillboard = 16,
    kTrackObjectTrackLight = 21,
    kTrackObjectTracksideCamera = 22,
    kTrackObjectSpin = 23,
    kTrackObjectSwing = 24,
    kTrackObjectPlaced = 25,
    kTrackObjectSoundZone = 26,
    kTrackObjectTypes = 27,  // this and every type above it end the stream
    kTrackObjectEnd = 255,   // the end type the streams use
};

inline constexpr uint8_t kTrackObjectConverted = 0x80;  // the mark in the type byte

// The two bytes every record starts with; the type's own fields follow
// (positions as three s32 world coordinates, angles s16, scales 16.16).
struct TrackObjectRecord {
    uint8_t type;       // +0 TrackObjectType, with kTrackObjectConverted once converted
    uint8_t routeMask;  // +1 the routes the record exists on
};
static_assert(sizeof(TrackObjectRecord) == 2);

// Creator of a type: (record) -> the record's length in bytes.
using TrackObjectCreator = uint32_t (*)(TrackObjectRecord* record);

// Arena bytes the last load's objects took.
extern uint32_t g_TrackObjectArenaBytes;

// Builds the world object list and loads the objects of g_TrackNumber.
void LoadTrackObjects();

// The record length of a type with a creator; 0 for the types that end the
// stream or have no creator.
uint32_t TrackObjectLength(int type);

// The record's type, without the conversion mark.
int TrackObjectTypeOf(const TrackObjectRecord* record);
bool IsTrackObjectConverted(const TrackObjectRecord* record);

// True when the record shares a route bit with g_RouteMask.
bool TrackObjectOnRoute(const TrackObjectRecord* record);

// Converts the record's 16-bit fields at the offsets in halves and its 32-bit
// fields at the offsets in words to native order and marks it. Returns true
// when this call converted it (the caller then mirrors it), false when it was
// converted before or a field would lie past the type's length (nothing is
// changed then).
bool ConvertTrackObjectRecord(TrackObjectRecord* record, std::initializer_list<uint8_t> halves,
                              std::initializer_list<uint8_t> words);

// Native fields of a converted record; a field past the type's length reads 0
// and is not written.
int16_t TrackObjectS16(const TrackObjectRecord* record, uint32_t offset);
int32_t TrackObjectS32(const TrackObjectRecord* record, uint32_t offset);
void SetTrackObjectS16(TrackObjectRecord* record, uint32_t offset, int16_t value);
void SetTrackObjectS32(TrackObjectRecord* record, uint32_t offset, int32_t value);

// A converted record's fields as its type's record struct (whose first member
// is the TrackObjectRecord). A copy, since the stream keeps records at any
// alignment; bytes past the type's length read 0.
template <class Record> Record TrackObjectFields(const TrackObjectRecord* record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    Record fields{};
    const size_t length = TrackObjectLength(TrackObjectTypeOf(record));
    std::memcpy(&fields, record, std::min(sizeof(Record), length));
    return fields;
}
