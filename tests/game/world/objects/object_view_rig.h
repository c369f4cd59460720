// The view the world-object goldens draw through: one camera at height
// `eyeY` looking along +z, the objects updated for a number of ticks, and a
// 320x240 projection list a 60-degree lens wide.
#pragma once

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/world_objects.h"
#include "tests/game/race/race_globals.h"
#include "tests/render/gbi_rig.h"

namespace object_view {

inline ViewCamera& LookAlongZ(float eyeY, float farDistance)
{
    ViewCamera& camera = g_ViewCameras[0];
    camera = ViewCamera{};
    Set3(camera.eye, 0, eyeY, 0);
    Set3(camera.target, 0, eyeY, 100);
    Set3(camera.up, 0, 1, 0);
    Set3(camera.forward, 0, 0, 1);
    camera.farDistance = farDistance;
    camera.rangeScale = 1.0f;
    camera.nearValue = 920;
    g_NumCameras = g_NumViews = 1;
    return camera;
}

// Each tick is a frame in which no view has seen the objects yet.
inline void UpdateObjects(int ticks)
{
    g_FrameTicks = 1;
    for (int tick = 0; tick < ticks; ++tick) {
        ++g_FrameCounter;
        for (WorldObject* node = g_WorldObjectList->next; node; node = node->next) {
            node->viewMask = 0;
            node->update(node, nullptr);
        }
    }
}

// Fresh matrix and frame pools for the objects' draws.
inline void ResetDrawPools(const char* label)
{
    AllocMatrixPool();
    g_MatrixCount = 0;
    g_FramePoolPtr = static_cast<uint8_t*>(console::RamReserve(4096, 16, label));
}

inline void BeginProjection(gbi::List& list, float farPlane, float normScale)
{
    Mtx view, projection, both;
    uint16_t norm;
    MatLookAt(&view, 0, 0, 0, 0, 0, 100, 0, 1, 0);
    MatPerspective(&projection, &norm, 60.0f, 4.0f / 3.0f, 50.0f, farPlane, normScale);
    MatMul(&view, &projection, &both);
    list.Viewport(640, 480, 511, 640, 480, 511).Scissor(0, 0, 320, 240);
    list.Matrix(both, kMtxProjection | kMtxLoad).ClearGeometry(0x001F3205);
}

}  // namespace object_view
