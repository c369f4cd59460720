#include "race/world_objects.h"
#include "common/vector_math.h"

#include <cstdint>
#include <cstring>

#include "common/pool_poison.h"
#include "data/arena.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/world_object_services.h"
#include "render/gbi_builders.h"
#include "world/scenes/animated_scenes.h"

WorldObject* g_WorldObjectList = nullptr;
WorldObject* g_LastWorldObject = nullptr;
int32_t g_WorldObjectDeleted = 0;

namespace {

// A deferred list waiting to be called, with its squared distance from the
// eye.
struct DeferredList {
    uint64_t distance2;
    uint32_t list;
};

struct DeferredLists {
    DeferredList entry[kDeferredListsPerView];
    int count = 0;
};

// A coordinate truncated towards zero, held to the 32-bit range.
int64_t Truncate(float value)
{
    if (!(value > -2147483648.0f))
        return INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

void Record(DeferredLists& lists, const float eye[3], const float position[3], uint32_t list)
{
    int64_t d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = Truncate(eye[i] - position[i]);
    // mended: the squared distance is summed in 64 bits; in 32 bits it wrapped
    // for objects farther than about 46,000 units and sorted them wrongly.
    uint64_t distance2 = static_cast<uint64_t>(d[0] * d[0]) + static_cast<uint64_t>(d[1] * d[1]) +
                         static_cast<uint64_t>(d[2] * d[2]);
    if (lists.count == kDeferredListsPerView) {
        // Past the table the list is called at once, unsorted, rather than
        // lost.
        AppendGbi(dl::Call(list));
        return;
    }
    lists.entry[lists.count++] = {distance2, list};
}

// Farthest first; a pair swaps only when the earlier one is strictly nearer,
// so equal distances keep their order.
void SortAndCall(DeferredLists& lists)
{
    for (int pass = 0; pass < lists.count - 1; ++pass)
        for (int j = lists.count - 2; j >= pass; --j)
            if (lists.entry[j].distance2 < lists.entry[j + 1].distance2) {
                DeferredList kept = lists.entry[j];
                lists.entry[j] = lists.entry[j + 1];
                lists.entry[j + 1] = kept;
            }
    for (int i = 0; i < lists.count; ++i)
        AppendGbi(dl::Call(lists.entry[i].list));
}

bool SeenByCamera(const ViewCamera& camera, const WorldObject& object, float range2)
{
    float d[3] = {camera.eye[0] - object.position[0], camera.eye[1] - object.position[1],
                  camera.eye[2] - object.position[2]};
    if (Dot3(d, d) > range2)
        return false;
    return (object.flags & kObjectNoFacingTest) != 0 || Dot3(d, camera.forward) < object.radius;
}

void DrawListObjects(ViewCamera& camera, int32_t view, uint32_t parity, DeferredLists& lists)
{
    if (!g_WorldObjectList)
        return;
    float range = static_cast<float>(static_cast<int64_t>(camera.farDistance) + 500);
    float range2 = range * range;
    for (WorldObject* node = g_WorldObjectList->next; node; node = node->next) {
        if (node->flags & kObjectNotDrawn)
            continue;
        bool visible;
        if (node->flags & kObjectByViewMask) {
            if ((node->viewMask & (1u << view)) == 0)
                continue;
            visible = true;
        } else {
            visible = (node->flags & kObjectAllViews) != 0 || SeenByCamera(camera, *node, range2);
        }
        // mended: a node whose creator never gave it a draw is not called.
        if (visible && node->draw) {
            node->draw(&camera, node, parity);
            if (node->flags & kObjectDeferredList)
                Record(lists, camera.eye, node->position, node->deferredList);
        }
        if (g_MatrixCount >= kObjectMatrixBudget)
            break;
    }
}

void DrawSpecialObjects(ViewCamera& camera, int32_t view, uint32_t parity, DeferredLists& lists)
{
    for (SpecialObject* object = g_ActiveSpecialObjects; object; object = object->next) {
        if ((object->flags & kObjectNotDrawn) || (object->viewMask & (1u << view)) == 0 || !object->draw)
            continue;
        object->draw(&camera, object, parity);
        if (object->flags & kObjectDeferredList)
            Record(lists, camera.eye, object->position, object->deferredList);
    }
}

}  // namespace

WorldObject* AllocWorldObject(uint32_t size)
{
    // The head must fit whatever size a creator counted.
    if (size < sizeof(WorldObject))
        size = sizeof(WorldObject);
    auto* node = static_cast<WorldObject*>(ArenaAlloc(size));
    g_LastWorldObject = node;
    if (!node)
        return nullptr;
    // mended: the whole head is cleared, so a callback the creator leaves
    // unset is null (and skipped) rather than whatever the arena held.
    std::memset(node, 0, sizeof(WorldObject));
    // mended: before any track's objects load there is no list to append to.
    if (g_SceneBuildMode == 0 && g_WorldObjectList) {
        WorldObject* tail = g_WorldObjectList;
        while (tail->next)
            tail = tail->next;
        tail->next = node;
    }
    return node;
}

void DeleteCurrentWorldObject()
{
    g_WorldObjectDeleted = 1;
}

void UpdateWorldObjects()
{
    if (g_WorldObjectList) {
        WorldObject* previous = g_WorldObjectList;
        WorldObject* current = previous->next;
        while (current) {
            if (current->flags & kObjectNotUpdated) {
                previous = current;
                current = current->next;
                continue;
            }
            current->viewMask = 0;
            g_WorldObjectDeleted = 0;
            if (current->update)
                current->update(current, previous);
            // Read after the call: a node appended by it is reached in this
            // pass.
            WorldObject* next = current->next;
            if (g_WorldObjectDeleted) {
                previous->next = next;
                // Nothing may read an unlinked node; its memory goes back
                // with the arena's.
                PoisonFreeRecord(current, sizeof(WorldObject));
            } else
                previous = current;
            current = next;
        }
    }
    UpdateSpecialObjects();
    g_WorldObjectServices.updateShots();
}

void DrawWorldObjects(int32_t view, uint32_t parity)
{
    ViewCamera& camera = g_ViewCameras[view];
    DeferredLists lists;
    DrawListObjects(camera, view, parity, lists);
    DrawSpecialObjects(camera, view, parity, lists);
    if (g_MatrixCount < kObjectMatrixBudget)
        g_WorldObjectServices.drawShots(&camera, parity);
    SortAndCall(lists);
}

void ComputeObjectViewMask(WorldObject* object)
{
    for (int32_t v = 0; v < g_NumCameras; ++v) {
        const ViewCamera& camera = g_ViewCameras[v];
        if (object->flags & kObjectAllViews) {
            object->viewMask |= static_cast<uint16_t>(1u << v);
            continue;
        }
        float range = static_cast<float>(
            Truncate((static_cast<float>(camera.farDistance) + 500.0f) * camera.rangeScale));
        float d[3] = {camera.eye[0] - object->position[0], camera.eye[1] - object->position[1],
                      camera.eye[2] - object->position[2]};
        if (d[0] > range || d[0] < -range || d[1] > range || d[1] < -range || d[2] > range || d[2] < -range)
            continue;
        if ((object->flags & kObjectNoFacingTest) || Dot3(d, camera.forward) < object->radius)
            object->viewMask |= static_cast<uint16_t>(1u << v);
    }
}
