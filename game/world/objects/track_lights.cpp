/*
 * Builds dynamic track lights from records and runs each one every frame: it may travel along the
 * track, blink, sweep or circle its direction, and fade between two colours. A light is registered
 * only while it is not blinked off. Creation fills a TrackLightNode and sets its update to
 * TrackLightInit. On the first update that function finds the light's track section, sets the
 * start point and circle radius, pre-advances to the start distance, and then hands over to
 * TrackLightUpdate. Moving and circling use the tracker's per-lane forward, side, gravity and
 * centre vectors, written by TrackTrackerUpdate.
 */
#include "world/objects/track_lights.h"

#include <cmath>

#include "common/interpolation.h"
#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "data/resource_bank.h"
#include "present/lighting/dynamic_lights.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/track_objects.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "world/objects/track_object_nodes_internal.h"

namespace {

constexpr uint32_t kRecordLength = 56;
constexpr uint32_t kTrackLightModel = 0x13;
constexpr float kFadeFull = 4096.0f;

TrackLightNode* Node(WorldObject* object)
{
    return reinterpret_cast<TrackLightNode*>(object);
}

// mended: a fade time of 0 would divide by zero; it fades at once.
float FadeRate(int16_t time)
{
    // The rate is in fade units per tick. For example, a time of 64 gives 64 per tick and a full
    // 0..4096 fade in 64 ticks.
    return time > 0 ? kFadeFull / static_cast<float>(time) : kFadeFull;
}

float RandomFadeRate()
{
    // Random rates start at 2 and rise in steps of 68.
    return static_cast<float>(2 + 68 * Random(200));
}

int32_t RandomBlinkTime()
{
    return 4 + Random(30);
}

// Sweep directions are stored as signed byte triples and are normalised here.
void SweepVector(const int8_t* bytes, float out[3])
{
    Set3(out, bytes[0], bytes[1], bytes[2]);
    SafeNormalise3(&out[0], &out[1], &out[2]);
}

// Only lights found on a track section advance their tracker, and the gravity output is not used
// here.
void Advance(TrackLightNode* node)
{
    if (!node->tracked)
        return;
    float gravity[3];
    TrackTrackerUpdate(&node->tracker, node->head.position, gravity);
}

// Moves by speed once per update, not scaled by frame ticks, along the current lane's forward
// vector. travelled grows by speed whichever way the light is going.
void Travel(TrackLightNode* node)
{
    if (node->pathLength == 0.0f || node->speed == 0.0f)
        return;
    const float* forward = node->tracker.forward[node->tracker.lane & 1];
    const float step = static_cast<float>(node->travelDirection) * node->speed;
    for (int k = 0; k < 3; ++k)
        node->head.position[k] += forward[k] * step;
    node->travelled += node->speed;
    if (node->travelled >= node->pathLength) {
        if (node->flags & kLightBackAndForth) {
            if (node->travelDirection > 0) {
                // On turning round at the far end, the overshoot is kept as a negative count (100
                // - 101.5 = -1.5), and the return run counts up from there.
                node->travelled = node->pathLength - node->travelled;
            } else {
                node->travelled = 0.0f;
                // At the end of a return run, or of any run without back-and-forth, the light
                // jumps back to its start point.
                Copy3(node->startPoint, node->head.position);
            }
            node->travelDirection = -node->travelDirection;
        } else {
            node->travelled = 0.0f;
            Copy3(node->startPoint, node->head.position);
        }
    }
    Advance(node);
}

void Blink(TrackLightNode* node)
{
    if (!(node->flags & kLightBlink))
        return;
    // The timer counts down by the frame's ticks, and the state flips only once it falls below 1.
    if (node->blinkTimer >= 1) {
        node->blinkTimer -= g_FrameTicks;
        return;
    }
    const bool random = (node->flags & kLightRandomBlink) != 0;
    // blinkOff starts at 1 for blinking lights, so the first call turns the light on for its on
    // time.
    if (node->blinkOff) {
        node->blinkOff = 0;
        node->blinkTimer = random ? RandomBlinkTime() : node->onTime;
    } else {
        node->blinkOff = 1;
        node->blinkTimer = random ? RandomBlinkTime() : node->offTime;
    }
}

// Turns the direction between the two sweep vectors by angle. Track-aimed lights also scale it by
// the circle radius, and the stored direction is negated.
void Sweep(TrackLightNode* node)
{
    if (node->angleRate == 0)
        return;
    const auto angle = static_cast<uint16_t>(node->angle);
    const float c = CosS(angle), s = SinS(angle);
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = (node->sweepA[k] * c + node->sweepB[k] * s) / 32768.0f;
    SafeNormalise3(&v[0], &v[1], &v[2]);
    const float scale = (node->flags & kLightTrackAimed) ? node->circleRadius : 1.0f;
    Set3(node->light.direction, -v[0] * scale, -v[1] * scale, -v[2] * scale);
}

// u is the track's up (negated gravity) and w its side. The light rides a circle of radius
// circleRadius whose middle sits circleRadius above the lane centre, and -v points from the light
// back to that middle.
void Circle(TrackLightNode* node)
{
    const int lane = node->tracker.lane & 1;
    float u[3], w[3];
    const float* gravity = node->tracker.gravity[lane];
    Set3(u, -gravity[0], -gravity[1], -gravity[2]);
    SafeNormalise3(&u[0], &u[1], &u[2]);
    Copy3(node->tracker.side[lane], w);
    SafeNormalise3(&w[0], &w[1], &w[2]);
    const auto angle = static_cast<uint16_t>(node->angle);
    const float s = SinS(angle) / 32768.0f, c = CosS(angle) / 32768.0f;
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = (w[k] * s + u[k] * c) * node->circleRadius;
    Set3(node->light.direction, -v[0], -v[1], -v[2]);
    const float* point = node->tracker.centre[lane];
    for (int k = 0; k < 3; ++k)
        node->head.position[k] = point[k] + u[k] * node->circleRadius + v[k];
    Copy3(node->head.position, node->light.position);
}

// fadeLevel runs 0..4096 and back, turning at each end. With random fading on, the rate of the
// pass just finished is drawn again for its next pass.
void Fade(TrackLightNode* node)
{
    if (!(node->flags & kLightFade))
        return;
    const float ticks = static_cast<float>(g_FrameTicks);
    if (!node->fadeFalling) {
        node->fadeLevel += ticks * node->fadeInRate;
        if (node->fadeLevel >= kFadeFull) {
            node->fadeLevel = kFadeFull;
            node->fadeFalling = 1;
            if (node->flags & kLightRandomFade)
                node->fadeInRate = RandomFadeRate();
        }
    } else {
        node->fadeLevel -= ticks * node->fadeOutRate;
        if (node->fadeLevel <= 0.0f) {
            node->fadeLevel = 0.0f;
            node->fadeFalling = 0;
            if (node->flags & kLightRandomFade)
                node->fadeOutRate = RandomFadeRate();
        }
    }
    for (int k = 0; k < 3; ++k)
        node->light.colour[k] =
            static_cast<uint8_t>(LerpF4096(node->colour1[k], node->colour2[k], node->fadeLevel));
}

}  // namespace

uint32_t CreateTrackLight(TrackObjectRecord* record)
{
    if (!TrackObjectOnRoute(record))
        return kRecordLength;
    // Mirroring negates position x and the first byte of each sweep vector, the x component that
    // SweepVector reads, as an 8-bit two's complement.
    if (ConvertTrackObjectRecord(record, {2, 28, 30, 32, 34, 36, 38, 44, 46, 54}, {4, 8, 12, 16, 20}) &&
        g_MirrorTrack) {
        MirrorRecordX(record, offsetof(TrackLightRecord, position));
        auto* bytes = reinterpret_cast<uint8_t*>(record);
        for (size_t x : {offsetof(TrackLightRecord, sweepA), offsetof(TrackLightRecord, sweepB)})
            bytes[x] = static_cast<uint8_t>(0u - bytes[x]);
    }
    auto* node = AllocClearedNode<TrackLightNode>("track light");
    if (!node)
        return kRecordLength;
    // The light's model is loaded as the track expects; nothing draws it.
    GetResource(MakeResourceId(kCommonBankSlot, kTrackLightModel));
    // Setup that needs the track section waits for the first update, in TrackLightInit.
    node->head.update = TrackLightInit;
    node->head.flags = kObjectNotDrawn;
    const auto fields = TrackObjectFields<TrackLightRecord>(record);
    node->flags = fields.flags;
    if (fields.trackAimed != 0)
        node->flags |= kLightTrackAimed;
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->colour1[k] = fields.colour1[k];
        node->colour2[k] = fields.colour2[k];
        node->light.colour[k] = node->colour1[k];
    }
    SweepVector(fields.sweepA, node->sweepA);
    SweepVector(fields.sweepB, node->sweepB);
    Copy3(node->head.position, node->light.position);
    Copy3(node->sweepA, node->light.direction);
    const float radius = fields.radius;
    // Stored squared; for example, a radius of 300 gives 90000.
    node->light.limit = radius * radius;
    node->light.spread = static_cast<float>(fields.cone) / 32767.0f;
    node->light.kind = !(node->flags & kLightIsSpot)      ? kLightPoint
                       : (node->flags & kLightSpotNarrow) ? kLightSpot
                                                          : kLightWideningSpot;
    // Only the low 14 bits count, so the interval is 0..16383 updates.
    node->circleInterval = fields.circleInterval & 0x3FFF;
    node->pathLength = static_cast<float>(fields.pathLength);
    // The speed field is 16.16 fixed point; for example, 0x18000 gives 1.5 units per update.
    node->speed = static_cast<float>(fields.speed) / 65536.0f;
    // For example, a path of 1000 at 25 percent gives a start distance of 250.
    node->startDistance = node->pathLength * static_cast<float>(fields.startPercent) / 100.0f;
    node->onTime = fields.onTime;
    node->offTime = fields.offTime;
    node->angle = static_cast<uint16_t>(fields.startAngle);
    node->angleRate = fields.angleRate;
    node->fadeInRate = FadeRate(fields.fadeInTime);
    node->fadeOutRate = FadeRate(fields.fadeOutTime);
    node->blinkOff = (node->flags & kLightBlink) ? 1 : 0;
    node->blinkTimer = 0;
    node->travelDirection = 1;
    return kRecordLength;
}

void TrackLightInit(WorldObject* object, WorldObject*)
{
    TrackLightNode* node = Node(object);
    object->update = TrackLightUpdate;
    // Lights not on any section keep this reset tracker, and Advance does nothing for them.
    node->tracker = TrackTracker{};
    node->tracker.node[0] =
        static_cast<int16_t>(FindTrackSection(object->position[0], object->position[1], object->position[2]));
    node->tracker.node[1] = -1;
    node->tracked = node->tracker.node[0] >= 0;
    Copy3(object->position, node->startPoint);
    if (!node->tracked)
        return;
    float direction[3];
    TrackTrackerUpdate(&node->tracker, object->position, direction);
    const int lane = node->tracker.lane & 1;
    // The start point becomes the lane centre. circleRadius is half the placed point's distance
    // from it, so the circle's diameter equals that distance.
    Copy3(node->tracker.centre[lane], node->startPoint);
    float d[3];
    Sub3(object->position, node->startPoint, d);
    node->circleRadius = std::sqrt(Dot3(d, d)) / 2.0f;
    // Moving lights start from the lane centre rather than from their placed point.
    if (node->speed != 0.0f) {
        Copy3(node->startPoint, object->position);
        Copy3(node->startPoint, node->light.position);
    }
    // Track-aimed lights use the tracker's output direction as both the light direction and the
    // second sweep vector, and the lane's side as the first.
    if (node->flags & kLightTrackAimed) {
        Copy3(direction, node->light.direction);
        Copy3(direction, node->sweepB);
        Copy3(node->tracker.side[lane], node->sweepA);
    }
    // mended: a light that cannot travel (no speed or no path) would loop
    // here for ever when its start percent is above 0.
    if (node->speed <= 0.0f || node->pathLength <= 0.0f)
        return;
    // Pre-advances in speed-sized steps; a start distance of 250 at speed 1.5 takes 167 steps and
    // ends with travelled at 250.5.
    while (node->travelled < node->startDistance) {
        const float* forward = node->tracker.forward[node->tracker.lane & 1];
        for (int k = 0; k < 3; ++k)
            object->position[k] += forward[k] * node->speed;
        node->travelled += node->speed;
        Advance(node);
    }
}

void TrackLightUpdate(WorldObject* object, WorldObject*)
{
    TrackLightNode* node = Node(object);
    bool circleNow = true;
    // Circling runs on one update in every circleInterval + 1. With an interval of 3 it runs on
    // the 1st, 5th and 9th updates, since circleCountdown starts at 0 in the cleared node.
    if (node->circleCountdown > 0) {
        --node->circleCountdown;
        circleNow = false;
    } else {
        node->circleCountdown = node->circleInterval;
    }
    Travel(node);
    // angleRate is per tick, and the sum wraps to 16 bits.
    node->angle = (node->angle + node->angleRate * g_FrameTicks) & 0xFFFF;
    Blink(node);
    Sweep(node);
    // Circle runs after Travel and Sweep, so on circling updates its position and direction
    // replace theirs for moving tracked lights.
    if (node->speed != 0.0f && circleNow && node->tracked)
        Circle(node);
    Fade(node);
    // Lights without the blink flag keep blinkOff at 0 and are registered every frame.
    if (!node->blinkOff)
        RegisterDynamicLight(&node->light);
}
