// The world object list.
//
// Every object of a race besides the bikes (scenery, pickups, lights,
// emitters, camera points, weapon effects) is a WorldObject node in one
// singly linked list behind a dummy head. A creator takes its node from
// AllocWorldObject, which appends it at the tail, with a record of its own
// that starts with the WorldObject head; the node lives until the next race
// set-up resets the arena. Nodes are never freed: a node that is done asks to
// be unlinked (DeleteCurrentWorldObject) from its update.
//
// Each logic tick that precedes a frame UpdateWorldObjects runs every node's
// update, then the special objects and the shots; for each view the frame
// renderer runs DrawWorldObjects. An object may change its own callbacks at
// any time; a node appended during the update pass is reached in that pass.
#pragma once

#include <cstdint>

struct ViewCamera;
struct WorldObject;

// update(object, the node before it in the list); draw(camera, object, parity).
using WorldObjectUpdate = void (*)(WorldObject* object, WorldObject* previous);
using WorldObjectDraw = void (*)(ViewCamera* camera, WorldObject* object, uint32_t parity);

enum WorldObjectFlags : uint16_t {
    kObjectDeferredList = 0x1,  // its draw leaves a display list to be called after sorting
    kObjectNoFacingTest = 0x2,  // drawn even when behind the camera
    kObjectNotDrawn = 0x4,
    kObjectAllViews = 0x8,     // visible in every view, whatever the range
    kObjectByViewMask = 0x10,  // visible in the views of its view mask
    kObjectNotUpdated = 0x20,
    kObjectDummyHead = 0x8000,
};

// The common head of every node; the creator's own fields follow it.
struct WorldObject {
    WorldObjectUpdate update;  // null in the dummy head
    WorldObjectDraw draw;
    WorldObject* next;  // null at the tail
    float position[3];
    uint32_t deferredList;  // console address of the list its draw wrote, when flag 1 is set
    uint16_t flags;         // WorldObjectFlags
    uint16_t viewMask;      // bit v: seen by view v; cleared before each update
    float radius;           // reach in front of the camera for the facing test
};

// Drawing stops adding world objects once this many of the frame's matrix
// slots are used, keeping the rest for the special objects and the shots.
inline constexpr int32_t kObjectMatrixBudget = 470;
// Deferred lists sorted per view.
inline constexpr int kDeferredListsPerView = 100;

extern WorldObject* g_WorldObjectList;  // the dummy head; null until a track's objects load
extern WorldObject* g_LastWorldObject;  // the node AllocWorldObject returned last (null after a failure)
extern int32_t g_WorldObjectDeleted;    // set by DeleteCurrentWorldObject during an update

// A node of size bytes (at least a WorldObject) from the arena, appended at
// the tail unless g_SceneBuildMode is set. Its head is cleared; the caller
// fills the callbacks and fields. Null when the arena has no room.
WorldObject* AllocWorldObject(uint32_t size);

// Called by an update callback: the node being updated is unlinked once the
// callback returns.
void DeleteCurrentWorldObject();

// The per-tick pass over the list, then the special objects and the shots.
void UpdateWorldObjects();

// Draws every object the view sees, then the special objects and the shots,
// then calls the deferred lists, farthest first.
void DrawWorldObjects(int32_t view, uint32_t parity);

// Sets the bits of the cameras that see the object; called by the updates of
// objects drawn by view mask.
void ComputeObjectViewMask(WorldObject* object);
