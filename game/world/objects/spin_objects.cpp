#include "world/objects/spin_objects.h"

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "present/frame/game_frame.h"
#include "present/frame/race_frame.h"
#include "present/lighting/object_lights.h"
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
#include "world/objects/track_object_nodes_internal.h"

namespace {

constexpr uint32_t kRecordLength = 40;
constexpr uint32_t kSpinModels = 0x4D;
// Far more lists than any table holds; an index beyond it is damage.
constexpr uint32_t kMaxSpinModel = 64;

const void* g_SpinModelLists = nullptr;

// The lit model's state. The primitive colour is set white: an effect drawn
// before may have left the renderer scaling by its own.
CONSOLE_STATIC GbiCommand g_SpinSetupDL[4] = {
    dl::Texture(0x8000, 0x8000),
    dl::SetPrimColor(0xFFFFFFFF),
    dl::RenderPreset(kPresetPrimColour, 0),
    dl::End(),
};

}  // namespace

uint32_t CreateSpinObject(TrackObjectRecord* record)
{
    if (!TrackObjectOnRoute(record))
        return kRecordLength;
    g_SpinModelLists = GetDisplayListResource(MakeResourceId(kCommonBankSlot, kSpinModels));
    if (!g_SpinModelLists) {
        DebugPrintf("spin object: model table 0x%x missing; not made\n", kSpinModels);
        return kRecordLength;
    }
    auto* node = AllocClearedNode<SpinObject>("spin object");
    if (!node)
        return kRecordLength;
    if (ConvertTrackObjectRecord(record, {2, 4, 6}, {8, 12, 16, 20, 24, 28, 32}) && g_MirrorTrack)
        MirrorRecordX(record, offsetof(SpinRecord, position), offsetof(SpinRecord, axis));
    const auto fields = TrackObjectFields<SpinRecord>(record);
    node->head.update = SpinObjectInit;
    node->head.draw = SpinObjectDraw;
    node->head.flags = kObjectByViewMask;
    node->head.radius = 3072.0f;
    for (int k = 0; k < 3; ++k) {
        node->head.position[k] = static_cast<float>(fields.position[k]);
        node->axis[k] = static_cast<float>(fields.axis[k]);
    }
    // mended: a zero axis stays zero instead of turning into NaN.
    SafeNormalise3(&node->axis[0], &node->axis[1], &node->axis[2]);
    Set3(node->up, node->axis[0], node->axis[2], -node->axis[1]);
    const float scale = static_cast<float>(fields.scale) / 65536.0f;
    Set3(node->scale, scale, scale, scale * static_cast<float>(fields.zScale) / 65536.0f);
    node->speed = static_cast<float>(fields.speed) / 65536.0f;
    node->model = fields.model;
    if (node->model >= kMaxSpinModel) {
        DebugPrintf("spin object: model %u out of range; drawn as nothing\n", node->model);
        node->head.flags |= kObjectNotDrawn;
    }
    MatIdent(&node->matrix);
    InitObjectLights(&node->lights);
    return kRecordLength;
}

void SpinObjectInit(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SpinObject*>(object);
    object->update = SpinObjectThink;
    node->tracker = TrackTracker{};
    node->tracker.node[0] =
        static_cast<int16_t>(FindTrackSection(object->position[0], object->position[1], object->position[2]));
    node->tracker.node[1] = -1;
    // mended: an object off every section keeps its creation up vector and
    // mid-grey lights instead of reading section -1.
    node->tracked = node->tracker.node[0] >= 0;
    if (node->tracked) {
        TrackTrackerUpdate(&node->tracker, object->position, node->up);
        for (int half = 0; half < 2; ++half) {
            TrackNodeLights(&node->lights, &node->tracker);
            g_FrameParity ^= 1;
        }
    }
    // The first update only places and lights the object: it turns, and is
    // seen, from the next one.
}

void SpinObjectThink(WorldObject* object, WorldObject*)
{
    auto* node = reinterpret_cast<SpinObject*>(object);
    node->angle += static_cast<float>(g_FrameTicks) * node->speed;
    ComputeObjectViewMask(object);
    if (object->viewMask == 0)
        return;
    // mended: relit from the node colours while seen; lit only at the first
    // update, it kept the start sequence's faded-out (black) ambient all race.
    if (node->tracked)
        TrackNodeLights(&node->lights, &node->tracker);
    Mtx turn, scale, turned, basis;
    MakeRotZ(&turn, node->angle);
    MakeScale(&scale, node->scale[0], node->scale[1], node->scale[2]);
    MatMul(&turn, &scale, &turned);
    AlignBasis(&basis, node->axis[0], node->axis[1], node->axis[2], node->up[0], node->up[1], node->up[2]);
    MatMul(&turned, &basis, &node->matrix);
}

void SpinObjectDraw(ViewCamera* camera, WorldObject* object, uint32_t parity)
{
    auto* node = reinterpret_cast<SpinObject*>(object);
    ComputeObjectLights(&node->lights, object->position[0], object->position[1], object->position[2]);
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendObjectLights(node->lights, parity);
    Mtx m;
    OffsetMatrixCopy(&node->matrix, &m, object->position[0], object->position[1], object->position[2]);
    if (!AppendObjectMatrix(m, camera, parity, kMtxLoad))
        return;
    AppendGbi(dl::Call(console::ToConsole(g_ObjectSetupDL)));
    AppendGbi(dl::Call(console::ToConsole(g_SpinSetupDL)));
    // A table shorter than the index draws nothing.
    AppendModelList(g_SpinModelLists, static_cast<int>(node->model));
}
