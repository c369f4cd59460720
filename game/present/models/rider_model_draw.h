// Drawing a rider carried by its vehicle record: three rigid parts placed by
// point pairs, lit and reflection-mapped like a bike, with two animated
// tinted textures and a two-pass fade.
#pragma once

#include <cstdint>

struct BikeModelRoot;
struct Lights7;
struct ViewCamera;

// One per rider, kept by the race core: the six points that place the parts
// (the first part along q4 - q5 at q5, the second along q0 - q1 at q1, the
// third along q2 - q3 at q3), their up vector, the model, and the frame
// selector and scroll of each of the two animated textures.
struct RiderVehicleRecord {
    float points[6][3];
    float up[3];
    const BikeModelRoot* model;
    float textureA[2];  // frame selector, scroll
    float textureB[2];
};

// Commands and frame-pool bytes one DrawRiderModel may need.
inline constexpr int kRiderDrawCommands = 48;
inline constexpr int kRiderDrawPoolBytes = 512;

// Draws rider R in view K at fade 0 (opaque) .. 255 (gone), lit by L, with
// the parts of level of detail 0..3. Takes three matrix slots and one
// look-at record. Draws nothing (one debug message) when the matrix pool, the
// frame's list or its pool has no room, or the record has no model.
void DrawRiderModel(const RiderVehicleRecord* rider, const ViewCamera* camera, int32_t fade,
                    const Lights7* lights, int32_t lod, int32_t player);
