// The projection and modelview matrices, the lights and look-at records and
// the viewport transform.
#include <cmath>
#include <cstring>

#include "render/display_list_internal.h"

// Shared by every handler here: the projection, the modelview stack indexed by depth, their
// product, the lights with their derived directions, the look-at records and the viewport
// transform.
GeometryState g_Geometry;

namespace {

// Combined is the top modelview times the projection, so a row vector passes through the modelview
// first.
void UpdateCombined()
{
    GeometryState& g = g_Geometry;
    MtxMul44(g.combined.m, g.modelview[g.depth].m, g.projection.m);
}

void RetransformLights()
{
    for (int i = 0; i < g_Geometry.lightCount; ++i) {
        if (LightIsLit(i))
            TransformLight(i);
    }
}

// Colour comes from bytes 0 to 2 and a signed direction from bytes 8 to 10; no other byte of the
// record is read.
void LoadLight(int light, const uint8_t* record)
{
    LightRecord& l = g_Geometry.lights[light];
    l.r = record[0];
    l.g = record[1];
    l.b = record[2];
    l.x = static_cast<int8_t>(record[8]);
    l.y = static_cast<int8_t>(record[9]);
    l.z = static_cast<int8_t>(record[10]);
    if (LightIsLit(light))
        TransformLight(light);
}

// The record is eight native 16-bit words: 0 to 2 are the scale, 4 to 6 the translation, and words
// 3 and 7 are not read.
void LoadViewport(const uint8_t* record)
{
    int16_t words[8];
    std::memcpy(words, record, sizeof words);
    const int16_t scale[3] = {words[0], words[1], words[2]};
    const int16_t translation[3] = {words[4], words[5], words[6]};
    SetViewport(scale, translation);
}

}  // namespace

void MtxCopy(const Mtx* src, Mtx* dst)
{
    std::memcpy(dst->m, src->m, sizeof dst->m);
}

// Row-major product, out = a x b; out is written while a and b are still read, so it must be
// neither of them.
void MtxMul44(float out[16], const float a[16], const float b[16])
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r * 4 + c] = a[r * 4 + 0] * b[0 * 4 + c] + a[r * 4 + 1] * b[1 * 4 + c] +
                             a[r * 4 + 2] * b[2 * 4 + c] + a[r * 4 + 3] * b[3 * 4 + c];
        }
    }
}

bool ExecMtx(const Mtx& m, uint32_t params)
{
    GeometryState& g = g_Geometry;
    if (params & kMtxProjection) {
        // The combined matrix waits for the next modelview command.
        g.projection = m;
        return true;
    }
    // Copied before the depth moves: after a push it is the parent level, and without a push the
    // copy keeps the multiply's input apart from its output.
    Mtx previous = g.modelview[g.depth];
    if (params & kMtxPush) {
        // A refused push leaves the depth and every matrix unchanged.
        if (g.depth >= kModelviewLevels - 1)
            return false;
        ++g.depth;
    }
    Mtx& top = g.modelview[g.depth];
    // Without load the new matrix goes before the old one, m x previous, so a push without load
    // gives the new level m times its parent.
    if (params & kMtxLoad)
        top = m;
    else
        MtxMul44(top.m, m.m, previous.m);
    UpdateCombined();
    return true;
}

void ExecPopMtx()
{
    // Popping at the bottom level is ignored, and a pop does not re-derive the light directions.
    if (g_Geometry.depth == 0)
        return;
    --g_Geometry.depth;
    UpdateCombined();
}

bool LightIsLit(int light)
{
    const LightRecord& l = g_Geometry.lights[light];
    return l.r != 0.0f || l.g != 0.0f || l.b != 0.0f;
}

// Each component is one row of the top modelview's upper-left 3x3 dotted with the direction, then
// scaled to unit length: (0, 0, 127) under the identity becomes (0, 0, 1), and a zero direction
// stays zero.
void TransformLight(int light)
{
    const float* m = g_Geometry.modelview[g_Geometry.depth].m;
    const LightRecord& l = g_Geometry.lights[light];
    float x = m[0] * l.x + m[1] * l.y + m[2] * l.z;
    float y = m[4] * l.x + m[5] * l.y + m[6] * l.z;
    float z = m[8] * l.x + m[9] * l.y + m[10] * l.z;
    float length = std::sqrt(x * x + y * y + z * z);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    g_Geometry.lightDirX[light] = x;
    g_Geometry.lightDirY[light] = y;
    g_Geometry.lightDirZ[light] = z;
}

// Operands are in quarter units: scale[0] = 640 with FrameToDisplayX() = 1 gives viewScaleX = 160,
// and y is flipped, so translation[1] = 480 on a 480-high display gives 480 - 120 = 360.
void SetViewport(const int16_t scale[3], const int16_t translation[3])
{
    GeometryState& g = g_Geometry;
    float h = DisplayHeightF();
    g.viewScaleX = scale[0] * FrameToDisplayX() / 4.0f;
    g.viewScaleY = scale[1] * FrameToDisplayY() / 4.0f;
    g.viewScaleZ = scale[2] / 4.0f;
    // mended: the x translation was W minus this, which mirrored every
    // viewport that is not centred (insets, split views) about the middle.
    g.viewTransX = translation[0] * FrameToDisplayX() / 4.0f;
    g.viewTransY = h - translation[1] * FrameToDisplayY() / 4.0f;
    g.viewTransZ = translation[2] / 4.0f + 512.0f;
}

// ---- Handlers ----

GbiFlow GbiMtx(uint32_t w0, uint32_t w1, GbiCursor&)
{
    console::Addr address = ResolveSegmented(w1);
    const void* source = ConsoleRange(address, sizeof(Mtx));
    if (!source)
        return StopList("G_MTX", "matrix address 0x%08X outside console memory", address);
    Mtx m;
    std::memcpy(&m, source, sizeof m);
    // mended: a push beyond the tenth level wrote past the stack.
    if (!ExecMtx(m, GbiMtxParams::Get(w0)))
        return StopList("G_MTX", "push beyond modelview level %d", kModelviewLevels - 1);
    // Directions depend on the top modelview, so they are re-derived after every matrix command, a
    // projection load included, while lighting is on.
    if (g_Gbi.lighting)
        RetransformLights();
    return GbiFlow::Next;
}

GbiFlow GbiPopMtx(uint32_t, uint32_t, GbiCursor&)
{
    ExecPopMtx();
    return GbiFlow::Next;
}

GbiFlow GbiMoveMem(uint32_t w0, uint32_t w1, GbiCursor&)
{
    uint32_t index = GbiMoveMemIndex::Get(w0);
    // Any other index is passed over without reading memory. Each light owns two index numbers, so
    // kMoveMemLight0 + 3 loads light 1.
    bool known = index == kMoveMemViewport || index == kMoveMemLookAtX || index == kMoveMemLookAtY ||
                 (index >= kMoveMemLight0 && index < kMoveMemLight0 + 2 * kLightRecords);
    if (!known)
        return GbiFlow::Next;
    console::Addr address = ResolveSegmented(w1);
    const auto* record = static_cast<const uint8_t*>(ConsoleRange(address, 16));
    if (!record)
        return StopList("G_MOVEMEM", "record address 0x%08X outside console memory", address);
    if (index == kMoveMemViewport)
        LoadViewport(record);
    else if (index == kMoveMemLookAtY)
        std::memcpy(&g_Geometry.lookAtY, record, sizeof(LookAtEntry));
    else if (index == kMoveMemLookAtX)
        std::memcpy(&g_Geometry.lookAtX, record, sizeof(LookAtEntry));
    else
        LoadLight(static_cast<int>((index - kMoveMemLight0) / 2), record);
    return GbiFlow::Next;
}
