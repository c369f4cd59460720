// The two pulsing flame cones in front of a camera's own rider, sized by the
// rider's boost.
#pragma once

#include <cstdint>

#include "render/gbi_command.h"

struct BikeRecord;
struct ViewCamera;

// Loads the 17-vertex cone (apex and a ring of 16) and draws its sides; the
// cone trails along +z, back towards the camera.
extern GbiCommand g_FlameConeDL[];

// Commands one DrawOwnBikeFlames may append.
inline constexpr int kFlameCommands = 40;

// Draws the flames of `bike` seen by `camera` when its boost is not 0: two
// matrix slots for the cones and a third for the restore. Nothing (one debug
// message) when the matrix pool or the frame's list has no room for them.
void DrawOwnBikeFlames(BikeRecord* bike, const ViewCamera* camera);

// The eased size phase 0..~1 of a flame at pulse position p in 0..1.
float FlamePhase(float p);
