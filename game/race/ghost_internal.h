// Pieces of the ghost that its tests reach.
#pragma once

#include <cstdint>

// Negates the signed field of `width` bits at `shift` in a packed word (the
// mirror of a built-in ghost's motion and directions); the other bits stay.
uint32_t NegateField(uint32_t word, int shift, int width);

// The animation and 8.8 frame time a ghost drawn as a rider character is
// posed at on a tick.
struct GhostCharacterPose {
    int32_t animation;
    int32_t time;
};
GhostCharacterPose GhostCharacterPoseAt(uint32_t tick);
