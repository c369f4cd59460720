/*
 * Makes two kinds of lit scenery from one record layout, chosen by its kind word. Kind 0 is a
 * swinging piece of four parts: a frame, a board that swings about Z, and two ends that ride up
 * and down with the board. Any other kind is a rotor with a base model and a spinning part. Both
 * find their track section at their first update and light from the track nodes' colours,
 * relighting later only when a section was found. The swing recomputes its part matrices each tick
 * it is seen, and its draw adds the position; the rotor builds its matrices in the draw, turning
 * with the frame counter.
 */
#include "world/objects/swinging_scenery.h"

#include <cstdint>
#include <cstring>

#include "common/random.h"
#include "common/sine_table.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_node_lighting.h"
#include "race/track_objects.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "render/gbi_builders.h"
#include "world/objects/object_drawing.h"
#include "world/objects/track_object_records.h"

namespace {

constexpr int kSwingParts = 4;

struct SwingNode {
    WorldObject head;
    Mtx parts[kSwingParts];
    ObjectLights lights;
    TrackTracker tracker;
    bool tracked;  // the tracker found a section
    float forward[3];
    float up[3];
    // Advanced by 512 per tick, the 16-bit phase wraps every 128 ticks.
    uint16_t phase;
    // A value of 1 leaves the frame part undrawn.
    uint16_t frameless;
    float scale;
    float angle;
};

struct RotorNode {
    WorldObject head;
    ObjectLights lights;
    TrackTracker tracker;
    bool tracked;
    float forward[3];
    float up[3];
    float scale;
};

CONSOLE_STATIC GbiCommand g_SwingStateDL[5] = {
    dl::SetGeometryMode(kGeomLighting),
    dl::RenderMode(0xC8112078u),
    dl::SetOtherModeH(kModeColourDither, 0x80u),
    dl::Texture(0x8000, 0x8000),
    dl::End(),
};

const void* g_SwingModel = nullptr;
const void* g_RotorModel = nullptr;

const void* LoadModel(uint32_t index)
{
    return LoadCommonModel(index, "swinging scenery");
}

// Swaps the record and mirrors it; true when this call converted it.
void Decode(TrackObjectRecord* record, std::initializer_list<uint8_t> halves)
{
    if (ConvertTrackObjectRecord(record, halves, {8, 12, 16, 20}) && g_MirrorTrack) {
        constexpr uint32_t x = offsetof(SwingRecord, position);
        // Negated in unsigned arithmetic, so INT32_MIN wraps to itself rather than overflowing.
        SetTrackObjectS32(record, x,
                          static_cast<int32_t>(0u - static_cast<uint32_t>(TrackObjectS32(record, x))));
        // These offsets are the first components of forward and up, so only their x is negated.
        for (size_t offset : {offsetof(SwingRecord, forward), offsetof(SwingRecord, up)})
            SetTrackObjectS16(record, offset, static_cast<int16_t>(-TrackObjectS16(record, offset)));
    }
}

uint32_t KindWord(const TrackObjectRecord* record)
{
    // Zero makes a swinging piece and anything else a rotor.
    return TrackObjectFields<SwingRecord>(record).kind;
}

// Finds the section under the piece and lights it from the track nodes'
// colours for both frame parities; false when no section holds it.
bool LightFromTrack(WorldObject* object, ObjectLights* lights, TrackTracker* tracker)
{
    InitObjectLights(lights);
    *tracker = TrackTracker{};
    tracker->node[0] =
        static_cast<int16_t>(FindTrackSection(object->position[0], object->position[1], object->position[2]));
    tracker->node[1] = -1;
    // mended: a piece off every section is lit by a mid-grey ambient instead
    // of reading section -1 (the lights it was made with are all black).
    if (tracker->node[0] < 0) {
        // Both parity blocks get an ambient of 128; returning false keeps later updates from
        // relighting from a section that was not found.
        for (Lights7& block : lights->parity)
            for (int k = 0; k < 3; ++k)
                block.ambient.colour[k] = block.ambient.colourCopy[k] = 128;
        return false;
    }
    float up[3];
    TrackTrackerUpdate(tracker, object->position, up);
    // Lit once for each parity; flipping the parity twice leaves it as it was.
    for (int half = 0; half < 2; ++half) {
        TrackNodeLights(lights, tracker);
        g_FrameParity ^= 1;
    }
    return true;
}

void AppendTrackLit(ObjectLights* lights, const WorldObject* object, uint32_t parity)
{
    ComputeObjectLights(lights, object->position[0], object->position[1], object->position[2]);
    AppendObjectLights(*lights, parity);
    AppendGbi(dl::Call(console::ToConsole(g_ObjectSetupDL)));
}

void UpdateSwingObject(WorldObject* object, WorldObject* previous)
{
    auto* node = reinterpret_cast<SwingNode*>(object);
    // The first tick lights the piece, then runs the motion update itself so the parts are placed
    // at once.
    object->update = UpdateSwingMotion;
    node->tracked = LightFromTrack(object, &node->lights, &node->tracker);
    UpdateSwingMotion(object, previous);
}

void RotorObjectIdle(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<RotorNode*>(object);
    // mended: relit from the node colours every tick; lit only at the first
    // update, it kept the start sequence's faded-out (black) ambient all race.
    if (node->tracked)
        TrackNodeLights(&node->lights, &node->tracker);
}

void RotorObjectInit(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<RotorNode*>(object);
    // The rotor needs only lighting on its first update; its matrices are built in the draw.
    object->update = RotorObjectIdle;
    node->tracked = LightFromTrack(object, &node->lights, &node->tracker);
}

void DrawSwingObject(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<SwingNode*>(object);
    AppendTrackLit(&node->lights, object, parity);
    AppendGbi(dl::Call(console::ToConsole(g_SwingStateDL)));
    // Parts 2 and 3, the two ends, draw the same list.
    static constexpr int kList[kSwingParts] = {0, 1, 2, 2};
    for (int part = node->frameless == 1 ? 1 : 0; part < kSwingParts; ++part) {
        Mtx m;
        MatCopy(&node->parts[part], &m);
        OffsetMatrix(&m, &m, node->head.position[0], node->head.position[1], node->head.position[2]);
        // Parts after a failed matrix append are not drawn.
        if (!AppendObjectMatrix(m, camera, parity, kMtxLoad))
            return;
        AppendModelList(g_SwingModel, kList[part]);
    }
}

void DrawRotorObject(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<RotorNode*>(object);
    AppendTrackLit(&node->lights, object, parity);
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendGbi(dl::Texture(0x8000, 0x8000));
    float base[3];
    for (int k = 0; k < 3; ++k)
        base[k] = node->head.position[k] + node->up[k] * node->scale * 160.0f;
    Mtx m;
    // The rotor model is placed at a third of the record's scale.
    PlaceModel(&m, node->scale / 3.0f, node->forward, node->up, base);
    if (!AppendObjectMatrix(m, camera, parity, kMtxLoad))
        return;
    AppendModelList(g_RotorModel, 0);
    Mtx spin;
    // The spin angle falls by 4 per frame count and uses nothing stored in the node, so every
    // rotor turns in step.
    MakeRotY(&spin, static_cast<float>(-4 * g_FrameCounter));
    OffsetMatrix(&spin, &spin, 5.821838f, 1107.9867f, 45.03484f);
    // The spin is appended with AppendRelativeMatrix rather than loaded, and list 1 is drawn only
    // when that succeeds.
    if (!AppendRelativeMatrix(spin, parity, 0))
        return;
    AppendModelList(g_RotorModel, 1);
}

}  // namespace

float SwingAngle(uint16_t phase)
{
    // 15 × SinS / 32768: a sine value of 16384 gives 7.5.
    return 15.0f * static_cast<float>(SinS(phase)) / 32768.0f;
}

void UpdateSwingMotion(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SwingNode*>(object);
    node->phase = static_cast<uint16_t>(node->phase + 512 * g_FrameTicks);
    node->angle = SwingAngle(node->phase);
    ComputeObjectViewMask(object);
    // The phase and angle still advance while unseen, so the swing is in step when it comes back
    // into view.
    if (object->viewMask == 0)
        return;  // the matrices of the last tick it was seen serve until then
    // mended: relit from the node colours while seen; lit only at the first
    // update, it kept the start sequence's faded-out (black) ambient all race.
    if (node->tracked)
        TrackNodeLights(&node->lights, &node->tracker);
    Mtx frame;
    float origin[3] = {};
    // Parts are built about the origin; the draw adds the position.
    PlaceModel(&frame, node->scale, node->forward, node->up, origin);
    MatCopy(&frame, &node->parts[0]);
    Mtx board;
    MakeRotZ(&board, node->angle);
    // The board turns about Z, then moves to its pivot about 464 up in model space, before the
    // frame's placement.
    OffsetMatrix(&board, &board, 0.004808f, 463.94202f, 0.517381f);
    MatMul(&board, &frame, &node->parts[1]);
    static constexpr float kEnds[2][3] = {{-481.1019f, 196.48804f, 0.006372f},
                                          {479.93854f, 196.48804f, 0.006372f}};
    static constexpr float kEndX[2] = {-481.0971f, 479.94336f};
    for (int end = 0; end < 2; ++end) {
        float p[3];
        // Each end takes only the height of its point on the turned board, with a fixed x and z,
        // so the ends stay upright and move only up and down.
        TransformPoint(&board, kEnds[end], p);
        Mtx t;
        MakeTranslate(&t, kEndX[end], p[1], 0.523753f);
        MatMul(&t, &frame, &node->parts[2 + end]);
    }
}

uint32_t CreateSwingObject(TrackObjectRecord* record)
{
    if (KindWord(record) != 0)
        return CreateRotorObject(record);
    if (!TrackObjectOnRoute(record))
        return kSwingRecordLength;
    // mended: a piece whose model is missing is not made (it drew nothing
    // and took matrix slots every frame); its record is left as it was.
    g_SwingModel = LoadModel(0x4E);
    if (!g_SwingModel)
        return kSwingRecordLength;
    Decode(record, {2, 4, 6, 24, 26, 28, 30});
    auto* node = reinterpret_cast<SwingNode*>(AllocWorldObject(sizeof(SwingNode)));
    if (!node)
        return kSwingRecordLength;
    node->head.update = UpdateSwingObject;
    node->head.draw = DrawSwingObject;
    node->head.flags = kObjectByViewMask;
    node->head.radius = 3072.0f;
    const auto fields = TrackObjectFields<SwingRecord>(record);
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->forward[k] = static_cast<float>(fields.forward[k]);
        node->up[k] = static_cast<float>(fields.up[k]);
    }
    // Random takes |n|: the range 0..32767 is asked for as -32768.
    node->phase = static_cast<uint16_t>(Random(INT16_MIN));
    node->scale = static_cast<float>(fields.scale) / 65536.0f;
    node->frameless = static_cast<uint16_t>(fields.frameless);
    // Zero-scaled parts collapse to the position when drawn, until the first seen update fills
    // them.
    for (Mtx& part : node->parts)
        MakeScale(&part, 0.0f, 0.0f, 0.0f);
    InitObjectLights(&node->lights);
    return kSwingRecordLength;
}

uint32_t CreateRotorObject(TrackObjectRecord* record)
{
    if (!TrackObjectOnRoute(record))
        return kSwingRecordLength;
    // Decoded before the player test, so a rotor skipped for player count still has its record
    // converted.
    Decode(record, {2, 4, 6, 24, 26, 28});
    // Rotors are not made with more than two players.
    if (g_NumPlayers > 2)
        return kSwingRecordLength;
    g_RotorModel = LoadModel(0x66);
    if (!g_RotorModel)
        return kSwingRecordLength;
    auto* node = reinterpret_cast<RotorNode*>(AllocWorldObject(sizeof(RotorNode)));
    if (!node)
        return kSwingRecordLength;
    node->head.update = RotorObjectInit;
    node->head.draw = DrawRotorObject;
    node->head.radius = 3072.0f;
    const auto fields = TrackObjectFields<SwingRecord>(record);
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->forward[k] = static_cast<float>(fields.forward[k]);
        node->up[k] = static_cast<float>(fields.up[k]);
    }
    SafeNormalise3(&node->forward[0], &node->forward[1], &node->forward[2]);
    SafeNormalise3(&node->up[0], &node->up[1], &node->up[2]);
    node->scale = static_cast<float>(fields.scale) / 65536.0f;
    InitObjectLights(&node->lights);
    return kSwingRecordLength;
}
