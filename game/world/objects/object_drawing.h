// What the track objects' draws share: matrix-pool slots and model lists.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

struct ViewCamera;

// Writes `matrix`, its translation made relative to the view's eye, to the
// next matrix-pool slot of the parity and appends the G_MTX with `params`.
// False (nothing written) when the pool is full.
bool AppendObjectMatrix(const Mtx& matrix, const ViewCamera* camera, uint32_t parity, uint32_t params);
// The same for a matrix already relative to the eye.
bool AppendRelativeMatrix(const Mtx& matrix, uint32_t parity, uint32_t params);

// G_DL of list `index` of a model's list table; nothing when the table is
// missing or ends before it.
void AppendModelList(const void* model, int index);

// scale * AlignBasis(forward, up), translated to position.
void PlaceModel(Mtx* out, float scale, const float forward[3], const float up[3], const float position[3]);

// The lit scenery's state: one directional light and the ambient.
void AppendSceneryLights();

struct WorldObject;

// Opens the object's deferred list in the frame pool, room for `commands`
// commands: until EndDeferredList the Append helpers write into it. False
// when the pool is full; the object's list is then an empty one and nothing
// may be appended.
bool BeginDeferredList(WorldObject* object, int commands);
// Ends the list with G_ENDDL, gives the unused room back to the pool and
// points the Append helpers at the frame list again.
void EndDeferredList();

// A model (its table of display lists) of the common bank, or null (with a
// debug message naming `what`, which is then not made) when it is missing.
const void* LoadCommonModel(uint32_t index, const char* what);

// A texture resource of the common bank holding at least `bytes`, or null
// (with a debug message naming `what`) when it is missing or too small.
const uint8_t* LoadTextureResource(uint32_t index, uint32_t bytes, const char* what);

// Vertices in the z = 0 plane from rows of (x, y, s, t), white and opaque
// (the effects' primitive colour scales the vertex colour).
void PutFlatVertices(Vtx* out, const int16_t (*rows)[4], int count);

struct ObjectLights;

// The seven lights and the ambient of the object's block for the parity,
// copied into the frame pool (the block lives in the arena, where the frame
// must not read a block lit afresh after it was built). Nothing when the
// pool is full.
void AppendObjectLights(const ObjectLights& lights, uint32_t parity);
