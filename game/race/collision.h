// Collision queries against the loaded track pieces.
//
// Every query runs over the instances of g_TrackPieces: the first is the
// static track and is tested with the points as given; every further one is
// tested in its own space (A moved with its previous pose, B with its
// current pose) and the rewritten B moved back to the world. Vectors a test
// accumulates reach the caller through the instance's vector matrix.
//
// The queries share one static context and a mark list, so they are not
// reentrant; all callers run on the race thread.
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
    // The world instance of the last solid contact, null when none: its mesh
    // carries its body matrix (worldToInstance) and attach matrix
    // (instanceToWorld), by which what clings to a moving piece goes with it.
    CollisionMesh* mesh;
};

// Surface types the queries treat specially.
inline constexpr int kSurfaceRoad = 0;
inline constexpr int kSurfaceRough = 1;
inline constexpr int kSurfaceMarkA = 2;     // touched and remembered, not solid
inline constexpr int kSurfaceMarkB = 3;     // touched and remembered, not solid
inline constexpr int kSurfaceGhost = 13;    // touched, never solid
inline constexpr int kSurfaceOwnPush = 14;  // solid, its push kept apart
inline constexpr int kSurfaceRayStop = 15;  // stops rays, never pushes spheres

// At most this many triangles are marked as tested in one instance test.
inline constexpr int kCollisionMarkListSize = 128;

// A sphere of `radius` moved from a to b: b is rewritten with the end pushed
// out of every solid surface it reaches.
void CollideSweptSphere(const float a[3], float b[3], int32_t radius, CollisionHit* hit);

// As CollideSweptSphere, first trying the neighbours of the triangle the
// previous call left in hit (its triangle and mesh are the cache). 0 when
// that walk found a contact, 1 when the full query ran.
uint32_t CollideSweptSphereCached(const float a[3], float b[3], int32_t radius, CollisionHit* hit);

// A segment from p0 to p1: p1 is pulled back to `standoff` units in front of
// the first solid surface it crosses.
void CollideRay(const float p0[3], float p1[3], int32_t standoff, CollisionHit* hit);

// A segment from a to b over every surface type: b is moved to the crossing
// point and out is the sum of the crossed triangles' world normals; 1 when
// any was crossed.
int32_t CollidePointVector(const float a[3], float b[3], float out[3]);

// As CollidePointVector, counting only road, rough and type-14 surfaces.
int32_t CollidePointVectorGround(const float a[3], float b[3], float out[3]);
