// Collision queries against the loaded track pieces.
#pragma once

#include <cstdint>

struct CollisionMesh;
struct CollisionTriangle;
struct VertexBlock;

// What a query touched; the caller owns it and the query clears and fills it.
struct CollisionHit {
    float push[3];      // the push-out applied (world vector)
    float wallPush[3];  // the part of it from surfaces other than type 14
    int32_t topType;    // highest surface type touched, -1 when none
    uint32_t typeMask;  // bit t: a triangle of surface type t was touched
    int32_t triangle;   // the last solid triangle that pushed, -1 when none
    CollisionTriangle* type2Triangle;
    VertexBlock* type2Block;
    CollisionTriangle* type3Triangle;
    VertexBlock* type3Block;
    CollisionMesh* mesh;  // mesh of the last solid contact, null when none
};

// A segment from p0 to p1: p1 is pulled back to `standoff` units in front of
// the first solid surface it crosses.
void CollideRay(const float p0[3], float p1[3], int32_t standoff, CollisionHit* hit);
