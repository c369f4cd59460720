#include "race/rider_start.h"

#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/start_sequence.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "weapons/bike_markers.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"

namespace {

// Stream type 2: where a grid slot starts in a placed-start race.
struct RiderStartRecord {
    TrackObjectRecord head;  // +0
    int16_t heading[3];      // +2
    int32_t position[3];     // +8
    uint32_t slot;           // +20 grid slot
};
static_assert(sizeof(RiderStartRecord) == 24);

struct RiderStartObject {
    WorldObject head;
    float heading[3];
    int32_t bike;
};
static_assert(sizeof(RiderStartObject) <= 64);

constexpr uint32_t kObjectSize = 64;

}  // namespace

uint32_t RiderStartCreate(TrackObjectRecord* record)
{
    if (!g_PlacedStartMode)
        return kRiderStartLength;
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20}) && g_MirrorTrack) {
        // mended: x is negated as a 32-bit wrap, so the most negative
        // position in a stream does not overflow.
        constexpr uint32_t x = offsetof(RiderStartRecord, position);
        SetTrackObjectS32(record, x,
                          static_cast<int32_t>(0u - static_cast<uint32_t>(TrackObjectS32(record, x))));
        constexpr uint32_t headingX = offsetof(RiderStartRecord, heading);
        SetTrackObjectS16(record, headingX, static_cast<int16_t>(-TrackObjectS16(record, headingX)));
    }
    const auto fields = TrackObjectFields<RiderStartRecord>(record);
    const uint32_t slot = fields.slot;
    if (slot >= static_cast<uint32_t>(g_NumBikes))
        return kRiderStartLength;
    auto* start = reinterpret_cast<RiderStartObject*>(AllocWorldObject(kObjectSize));
    if (!start)
        return kRiderStartLength;
    start->head.flags = kObjectNotDrawn;
    start->head.update = RiderStartThink;
    for (int k = 0; k < 3; ++k) {
        start->head.position[k] = static_cast<float>(fields.position[k]);
        start->heading[k] = static_cast<float>(fields.heading[k]);
    }
    int32_t b = GridBike(static_cast<int32_t>(slot));
    start->bike = b;
    BikeRecord& bike = g_Bikes[b];
    bike.playerIndex = b;
    CreateBikeSparks(&bike);
    CreateBikeLights(&bike);
    bike.marker = CreateBikeMarker(&bike);
    CreateBikeStatusEffect(&bike);
    return kRiderStartLength;
}

void RiderStartThink(WorldObject* object, WorldObject*)
{
    auto* start = reinterpret_cast<RiderStartObject*>(object);
    BikeRecord& bike = g_Bikes[start->bike];
    PlaceRider(&bike, start->heading, start->head.position, 1);
    bike.playerIndex = start->bike;
    // The four-point chassis moves a placed rider from here on; built from
    // the new pose, it does not carry the last race's points.
    StoreBikeContacts(start->bike, &bike);
    DeleteCurrentWorldObject();
}
