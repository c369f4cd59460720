#include "race/object_pool.h"

#include <cstddef>

#include "common/pool_poison.h"
#include "console/os/console_address.h"
#include "race/cameras.h"
#include "race/world_object_services.h"

// In console-addressable storage: the kinds' draws load light blocks and
// matrices from their records by address.
CONSOLE_STATIC SpecialObject g_SpecialObjectPool[kSpecialObjects];
SpecialObject* g_FreeSpecialObjects = nullptr;
SpecialObject* g_ActiveSpecialObjects = nullptr;
int32_t g_FreeSpecialObjectCount = 0;
int32_t g_SpecialObjectKill = 0;

static_assert(offsetof(SpecialObject, position) + 3 * sizeof(float) == kSpecialObjectPoisonedBytes);

namespace {

SpecialObject* TakeFree(uint16_t kind)
{
    SpecialObject* object = g_FreeSpecialObjects;
    if (!object)
        return nullptr;
    UnpoisonTakenRecord(object, kSpecialObjectPoisonedBytes);
    g_FreeSpecialObjects = object->next;
    object->kind = kind;
    object->flags = 0;
    object->deferredList = 0;
    object->sound = 0;
    object->viewMask = 0;
    object->radius = 0.0f;
    --g_FreeSpecialObjectCount;
    return object;
}

// Takes the record off the active list. previous is the record before it as
// the pass knows it, or null for the head.
void UnlinkActive(SpecialObject* object, SpecialObject* previous)
{
    // mended: an update that allocated a record pushes it at the head, in
    // front of the record being updated; the pass's previous no longer leads
    // to it then, so its real predecessor is looked up rather than the new
    // record being dropped from both lists.
    if (previous ? previous->next != object : g_ActiveSpecialObjects != object) {
        previous = nullptr;
        for (SpecialObject* at = g_ActiveSpecialObjects; at && at != object; at = at->next)
            previous = at;
    }
    if (previous)
        previous->next = object->next;
    else
        g_ActiveSpecialObjects = object->next;
}

}  // namespace

void InitSpecialObjectPool()
{
    for (int i = 0; i < kSpecialObjects; ++i) {
        SpecialObject& object = g_SpecialObjectPool[i];
        object.update = nullptr;
        object.draw = nullptr;
        object.flags = 0;
        object.deferredList = 0;
        object.kind = kSpecialObjectFree;
        object.next = i + 1 < kSpecialObjects ? &g_SpecialObjectPool[i + 1] : nullptr;
        ++object.generation;
        PoisonFreeRecord(&object, kSpecialObjectPoisonedBytes);
    }
    g_FreeSpecialObjects = &g_SpecialObjectPool[0];
    g_ActiveSpecialObjects = nullptr;
    g_FreeSpecialObjectCount = kSpecialObjects;
    g_SpecialObjectKill = 0;
}

SpecialObject* AllocSpecialObject(uint16_t kind)
{
    SpecialObject* object = TakeFree(kind);
    if (!object)
        return nullptr;
    object->next = g_ActiveSpecialObjects;
    g_ActiveSpecialObjects = object;
    return object;
}

SpecialObject* AllocSpecialObjectAfterHead(uint16_t kind)
{
    // With no head to follow, the record becomes the head.
    if (!g_ActiveSpecialObjects)
        return AllocSpecialObject(kind);
    SpecialObject* object = TakeFree(kind);
    if (!object)
        return nullptr;
    object->next = g_ActiveSpecialObjects->next;
    g_ActiveSpecialObjects->next = object;
    return object;
}

SpecialObjectRef SpecialObjectRefOf(const SpecialObject* object)
{
    if (object == nullptr)
        return SpecialObjectRef{};
    return SpecialObjectRef{static_cast<int16_t>(object - g_SpecialObjectPool), object->generation};
}

SpecialObject* ResolveSpecialObject(SpecialObjectRef ref)
{
    if (ref.slot < 0 || ref.slot >= kSpecialObjects)
        return nullptr;
    SpecialObject* object = &g_SpecialObjectPool[ref.slot];
    if (object->kind == kSpecialObjectFree || object->generation != ref.generation)
        return nullptr;
    return object;
}

void UpdateSpecialObjects()
{
    SpecialObject* previous = nullptr;
    SpecialObject* object = g_ActiveSpecialObjects;
    while (object) {
        object->viewMask = 0;
        // mended: a record whose creator never gave it an update stays still
        // instead of calling through a null pointer.
        if (object->update)
            object->update(object, previous);
        // Read before the record goes on the free list, which reuses the link.
        SpecialObject* next = object->next;
        if (g_SpecialObjectKill) {
            g_WorldObjectServices.endObjectCameraEvent(object);
            object->kind = kSpecialObjectFree;
            UnlinkActive(object, previous);
            object->next = g_FreeSpecialObjects;
            g_FreeSpecialObjects = object;
            g_SpecialObjectKill = 0;
            ++g_FreeSpecialObjectCount;
            ++object->generation;
            PoisonFreeRecord(object, kSpecialObjectPoisonedBytes);
        } else {
            previous = object;
        }
        object = next;
    }
}

void ComputeSpecialObjectViewMask(SpecialObject* object)
{
    object->viewMask = 0;
    for (int32_t v = 0; v < g_NumCameras; ++v) {
        const ViewCamera& camera = g_ViewCameras[v];
        if (object->flags & kObjectAllViews) {
            object->viewMask |= 1u << v;
            continue;
        }
        float range = (static_cast<float>(camera.farDistance) + 500.0f) * camera.rangeScale;
        float d[3] = {camera.eye[0] - object->position[0], camera.eye[1] - object->position[1],
                      camera.eye[2] - object->position[2]};
        if (d[0] > range || d[0] < -range || d[1] > range || d[1] < -range || d[2] > range || d[2] < -range)
            continue;
        float facing = d[0] * camera.forward[0] + d[1] * camera.forward[1] + d[2] * camera.forward[2];
        if ((object->flags & kObjectNoFacingTest) || facing < object->radius)
            object->viewMask |= 1u << v;
    }
}

void KillSpecialObject(SpecialObject* object, SpecialObject*)
{
    g_SpecialObjectKill = 1;
    if (object->sound != 0) {
        g_WorldObjectServices.soundStop(object->sound);
        object->sound = 0;
    }
}
