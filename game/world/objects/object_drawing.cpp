/*
 * Shared helpers that object draw hooks use to write display-list commands. Per-object matrices go
 * into a pool with one copy per frame parity. BeginDeferredList and EndDeferredList briefly
 * redirect g_DisplayListPtr into a block taken from the frame pool, and must be called as a pair.
 * Models, textures and lights are looked up or copied so that the lists only point at data that
 * outlives the call.
 */
#include "world/objects/object_drawing.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "race/cameras.h"
#include "race/world_objects.h"

#include <cstring>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "render/gbi_builders.h"

namespace {

// Grey ambient, white light from above and to the side.
CONSOLE_STATIC ConsoleLight g_SceneryLights[2] = {
    {{96, 96, 96}, 0, {96, 96, 96}, 0, {0, 0, 0}, {}},
    {{255, 255, 255}, 0, {255, 255, 255}, 0, {-32, -100, -32}, {}},
};

// Given to an object whose list could not be allocated, so the object always has a list that can
// be called.
CONSOLE_STATIC GbiCommand g_EmptyDeferredList[1] = {dl::End()};
// Holds the main list pointer while a deferred list is open; opening a second one before
// EndDeferredList would overwrite it.
GbiCommand* g_FrameListResume = nullptr;

}  // namespace

bool AppendRelativeMatrix(const Mtx& matrix, uint32_t parity, uint32_t params)
{
    // A missing or full pool appends nothing and returns false, so callers must skip the commands
    // that rely on the matrix.
    if (!g_MatrixPool || g_MatrixCount >= kMatrixPoolSlots)
        return false;
    // parity & 1 picks one of the slot's two copies, leaving the other parity's copy untouched.
    Mtx* slot = &g_MatrixPool[g_MatrixCount].parity[parity & 1];
    MatCopy(&matrix, slot);
    ++g_MatrixCount;
    AppendGbi(dl::Matrix(console::ToConsole(slot), params));
    return true;
}

bool AppendObjectMatrix(const Mtx& matrix, const ViewCamera* camera, uint32_t parity, uint32_t params)
{
    Mtx relative;
    // Offsets the matrix by the negated eye, so an object at x = 10000 seen from x = 9990 lands at
    // 10.
    OffsetMatrixCopy(&matrix, &relative, -camera->eye[0], -camera->eye[1], -camera->eye[2]);
    return AppendRelativeMatrix(relative, parity, params);
}

// model is a zero-terminated table of 32-bit list addresses. Entry index is called only if no zero
// word comes at or before it, so an index past the end appends nothing.
void AppendModelList(const void* model, int index)
{
    if (!model)
        return;
    const auto* table = static_cast<const uint8_t*>(model);
    for (int i = 0; i <= index; ++i) {
        uint32_t word;
        std::memcpy(&word, table + 4 * i, 4);
        if (word == 0)
            return;
        if (i == index)
            AppendGbi(dl::Call(word));
    }
}

void PlaceModel(Mtx* out, float scale, const float forward[3], const float up[3], const float position[3])
{
    Mtx basis;
    Mtx size;
    AlignBasis(&basis, forward[0], forward[1], forward[2], up[0], up[1], up[2]);
    MakeScale(&size, scale, scale, scale);
    MatMul(&size, &basis, out);
    OffsetMatrix(out, out, position[0], position[1], position[2]);
}

void AppendSceneryLights()
{
    AppendGbi(dl::SetGeometryMode(0x00020000));
    AppendGbi(dl::NumLights(1));
    // The white directional light goes into slot 0 and the grey ambient into slot 1.
    AppendGbi(dl::MoveMem(MoveMemLight(0), console::ToConsole(&g_SceneryLights[1])));
    AppendGbi(dl::MoveMem(MoveMemLight(1), console::ToConsole(&g_SceneryLights[0])));
}

bool BeginDeferredList(WorldObject* object, int commands)
{
    // The extra command leaves room for the End that EndDeferredList appends.
    auto* list =
        static_cast<GbiCommand*>(FramePoolTake(static_cast<uint32_t>(commands + 1) * sizeof(GbiCommand)));
    if (!list) {
        object->deferredList = console::ToConsole(g_EmptyDeferredList);
        return false;
    }
    object->deferredList = console::ToConsole(list);
    g_FrameListResume = g_DisplayListPtr;
    g_DisplayListPtr = list;
    return true;
}

void EndDeferredList()
{
    AppendGbi(dl::End());
    // Moves the frame pool pointer to just past the End, returning the unused part of the reserved
    // block. This is only valid after a successful BeginDeferredList.
    g_FramePoolPtr = reinterpret_cast<uint8_t*>(g_DisplayListPtr);
    g_DisplayListPtr = g_FrameListResume;
}

const void* LoadCommonModel(uint32_t index, const char* what)
{
    const void* model = GetDisplayListResource(MakeResourceId(kCommonBankSlot, index));
    if (!model)
        DebugPrintf("%s: model 0x%x missing; not made\n", what, index);
    return model;
}

const uint8_t* LoadTextureResource(uint32_t index, uint32_t bytes, const char* what)
{
    const ResourceId id = MakeResourceId(kCommonBankSlot, index);
    const void* data = GetResource(id);
    // A resource shorter than expected is refused like a missing one, so callers get either null
    // or at least bytes bytes.
    if (!data || GetResourceSize(id) < bytes) {
        DebugPrintf("%s: texture 0x%x missing or smaller than %u bytes\n", what, index, bytes);
        return nullptr;
    }
    return static_cast<const uint8_t*>(data);
}

void PutFlatVertices(Vtx* out, const int16_t (*rows)[4], int count)
{
    for (int i = 0; i < count; ++i) {
        Vtx& v = out[i];
        // Clearing the vertex first leaves every field other than position, texture coordinates
        // and colour at zero.
        v = Vtx{};
        v.x = rows[i][0];
        v.y = rows[i][1];
        v.s = rows[i][2];
        v.t = rows[i][3];
        v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 255;
    }
}

void AppendObjectLights(const ObjectLights& lights, uint32_t parity)
{
    // The lights for this parity are copied into the frame pool so the list points at a copy that
    // lasts for the frame; if the pool is exhausted no lights are appended.
    auto* block = static_cast<Lights7*>(FramePoolTake(sizeof(Lights7)));
    if (!block)
        return;
    *block = lights.parity[parity & 1];
    AppendLightLoads(&g_DisplayListPtr, block);
}
