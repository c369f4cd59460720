// Loading the race world: model slots, the first controller, object lights,
// and the start state of trackers, cameras and placed bikes.
//
// The track itself is loaded by data/track_geometry.h, its sections searched
// and prepared by data/track_section.h, and the screen set up by
// data/viewports.h and data/view_layouts.h.
#pragma once

#include <cstdint>

#include "console/os/console_address.h"
#include "data/relocatable_file.h"
#include "data/rom_image.h"

struct BikeRecord;
struct Lights7;
struct ObjectLights;
struct TrackTracker;
struct TrackerLink;
struct ViewCamera;

// The root record of a bike model file.
struct BikeModelRoot {
    uint32_t displayLists[7];  // +0  body and parts (console addresses)
    uint32_t words7[6];        // +28
    float frontReference[3];   // +52 the front point in model space
    float rearReference[3];    // +64 the rear point in model space
    uint32_t words19[2];       // +76
    float lampPoints[2][3];    // +84 the two lamp points in model axes (x lateral, y up, z backwards)
    uint32_t shieldShapes[3];  // +108 the bike's shapes by level of detail, in its own axes, uncoloured
    float pivotX;              // +120 the third part's pivot, x and z in the first part's axes
    uint32_t word31;           // +124
    float pivotZ;              // +128
};
static_assert(sizeof(BikeModelRoot) == 132);

// The bike models preloaded into the high arena, by bike file slot (console
// addresses of their roots; 0 for a slot whose file could not be loaded).
extern console::Addr g_BikeModelCache[kBikeModelSlots];

// Loads the slot's bike model into the main arena for the bike. Slots 9 and
// 12 repeat their first three lists. mended: nothing for a slot outside
// 0..14 or a file that is missing or whose root does not lie inside it.
void LoadBikeModel(int32_t slot, BikeRecord* bike);
// Loads a rider model: *characterRoot receives its root, the bike its
// character record (word 12 of the root). mended: nothing (logged) for an
// empty reference or a root or record outside the file; animated textures
// (palette or frames) outside the file are dropped (logged), so the model
// draws without them.
void LoadRiderModel(int32_t slot, BikeRecord* bike, console::Addr* characterRoot);
// Loads the 15 bike model files into the high arena once.
void PreloadBikeModels();
// The preloaded root of a slot; null for a slot without one.
BikeModelRoot* GetBikeModel(int32_t slot);
// The model of bike slots 13 and above: none.
BikeModelRoot* GetNullBikeModel();
// Loads a slot's bike model and returns the block, or the root for the bike.
RelocatableBlock* LoadBikeModelRoot(int32_t slot);
BikeModelRoot* LoadBikeModelOnly(int32_t slot, BikeRecord* bike);

inline constexpr int kSlotTableWords = 255;
extern uint32_t g_SlotTable[kSlotTableWords];
extern uint32_t g_SlotTableWord;
void ClearSlotTable();

// The controllers the platform reports as connected, one bit per port. The
// platform's controller set-up reports nothing itself; on the PC the
// keyboard is always there, on port 0.
extern uint8_t g_ConnectedControllers;
// The first connected controller without an error, 0..3, or -1; the pads of
// the ports passed over are cleared.
int32_t FindFirstController();

void InitLights7(Lights7* lights);
void InitObjectLights(ObjectLights* lights);
void InitVector3Down(float v[3]);

// Resets a tracker at `position`; with search non-zero it starts at the
// nearest section.
void TrackTrackerInit(const float position[3], TrackTracker* tracker, int32_t search);
void InitTrackerLink(TrackerLink* link);

// Ties a view camera to a bike and gives it its start state.
void InitViewCamera(ViewCamera* camera, BikeRecord* bike);

// Places a bike on the track facing `direction` at `position`; nothing for
// a bike without a model.
void PlaceRider(BikeRecord* bike, const float direction[3], const float position[3], int32_t search);
