#include "present/models/model_draw_internal.h"

#include <cstring>

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/cameras.h"
#include "race/race_world.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

uint32_t ModelWord(const BikeModelRoot& root, int word)
{
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&root) + 4 * word, 4);
    return value;
}

// The frame's list and its pool lie one after the other in the frame task.
static uint8_t* FramePoolEnd()
{
    return reinterpret_cast<uint8_t*>(g_FrameListStart + kFrameListCommands) + kFramePoolBytes;
}

bool FrameHasRoom(int commands, int poolBytes)
{
    if (!g_FrameListStart || !g_MatrixPool)
        return false;
    const long listLeft = g_FrameListStart + kFrameListCommands - g_DisplayListPtr;
    const long poolLeft = FramePoolEnd() - g_FramePoolPtr;
    return listLeft >= commands && poolLeft >= poolBytes && g_MatrixCount + 3 <= kMatrixPoolSlots;
}

// A basis looking from `to` along (from - to), placed at to - eye.
void PlacedBasis(Mtx* out, const float from[3], const float to[3], const float up[3], const float eye[3])
{
    AlignBasis(out, from[0] - to[0], from[1] - to[1], from[2] - to[2], up[0], up[1], up[2]);
    OffsetMatrix(out, out, to[0] - eye[0], to[1] - eye[1], to[2] - eye[2]);
}

uint32_t SlotAddress(int32_t slot)
{
    return console::ToConsole(&g_MatrixPool[slot].parity[g_FrameParity & 1]);
}

// The block is copied into the frame pool: the rider's record is not in
// console memory, and the copy stays as it was when the frame is run.
void AppendLights(const Lights7* source)
{
    auto* lights = TakeFromPool<Lights7>();
    *lights = *source;
    AppendGbi(dl::SetGeometryMode(kGeomLighting));
    AppendLightLoads(&g_DisplayListPtr, lights);
}

void AppendReflection(const ViewCamera* camera, const float at[3])
{
    float d[3], across[3];
    Sub3(at, camera->eye, d);
    CrossProduct(d, camera->up, across);
    auto* look = TakeFromPool<LookAt>();
    Mtx view;
    MatLookAtReflect(&view, look, 0, 0, 0, across[0], across[1], across[2], camera->up[0], camera->up[1],
                     camera->up[2]);
    AppendGbi(dl::MoveMem(kMoveMemLookAtX, console::ToConsole(&look->entry[0])));
    AppendGbi(dl::MoveMem(kMoveMemLookAtY, console::ToConsole(&look->entry[1])));
    g_LookAtCount++;
}

uint32_t ViewDepthTile(const ViewCamera* camera, const float point[3])
{
    Mtx view;
    MatLookAt(&view, 0, 0, 0, camera->target[0] - camera->eye[0], camera->target[1] - camera->eye[1],
              camera->target[2] - camera->eye[2], camera->up[0], camera->up[1], camera->up[2]);
    float rel[3], v[3];
    Sub3(point, camera->eye, rel);
    TransformPoint(&view, rel, v);
    return static_cast<uint32_t>(static_cast<int32_t>(-v[2] / 16.0f)) & 0xFFF;
}

FrameBand FrameBandOf(float frameSelector)
{
    // A selector of exactly 16 keeps the first band.
    if (frameSelector > 47)
        return {0x300, 4};
    if (frameSelector > 31)
        return {0x200, 2};
    if (frameSelector > 16)
        return {0x100, 1};
    return {0, 1};
}
