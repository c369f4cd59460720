// The vertex buffer: G_VTX transforms vertices into clip space and records
// their clip bits; the first triangle that uses a vertex projects it to the
// screen and shades it, and the state word remembers both so that shared
// vertices are done once per load.
#include <algorithm>
#include <cstring>

#include "render/display_list_internal.h"
#include "render/menu_scene_flag.h"

// Until InitFogRamp runs every entry is zero, the same value FogFor returns past the end of the
// ramp.
uint8_t g_FogRamp[kFogRampSize];

namespace {

// A plain dot product with no normalisation, so the result carries the scale of both the stored
// direction and the turned normal.
float LookAtDot(const LookAtEntry& lookAt, const float n[3])
{
    return lookAt.direction[0] * n[0] + lookAt.direction[1] * n[1] + lookAt.direction[2] * n[2];
}

// Reflection mapping: the normal turned by the modelview top, projected on
// the look-at directions.
void GenerateTexCoords(VertexRecord& v, const Vtx& source)
{
    // The normal is turned by the top of the modelview stack, not by the combined matrix, so
    // projection plays no part in the generated coordinates.
    const float* m = g_Geometry.modelview[g_Geometry.depth].m;
    float nx = source.normal[0], ny = source.normal[1], nz = source.normal[2];
    float n[3];
    // Row-vector form: only the upper three rows are used, so the translation row is left out of
    // the direction.
    for (int j = 0; j < 3; ++j)
        n[j] = nx * m[j] + ny * m[4 + j] + nz * m[8 + j];
    v.s = 2.0f * LookAtDot(g_Geometry.lookAtX, n) * g_Gbi.textureScaleS;
    v.t = 2.0f * LookAtDot(g_Geometry.lookAtY, n) * g_Gbi.textureScaleT;
}

void TransformVertex(VertexRecord& v, const Vtx& source)
{
    const float* c = g_Geometry.combined.m;
    float x = source.x, y = source.y, z = source.z;
    // The row vector (x, y, z, 1) times the combined matrix, so c[12..15] is the translation row
    // and w comes from the fourth column.
    float cx = x * c[0] + y * c[4] + z * c[8] + c[12];
    float cy = x * c[1] + y * c[5] + z * c[9] + c[13];
    float cz = x * c[2] + y * c[6] + z * c[10] + c[14];
    float cw = x * c[3] + y * c[7] + z * c[11] + c[15];
    v.clipX = cx;
    v.clipY = cy;
    v.clipZ = cz;
    v.clipW = cw;
    // A vertex with w below kNearW gets kClipBehind alone, with no other clip bits and no
    // depthCopy.
    if (cw < kNearW) {
        v.state = kClipBehind;
        return;
    }
    uint32_t state = 0;
    // Only the far plane is tested on z; near clipping is the w test above. Example: cx 3 with cw
    // 2 sets only kClipXHigh.
    if (cz > cw)
        state |= kClipFar;
    if (cx < -cw)
        state |= kClipXLow;
    if (cx > cw)
        state |= kClipXHigh;
    if (cy < -cw)
        state |= kClipYLow;
    if (cy > cw)
        state |= kClipYHigh;
    // Assigning rather than ORing clears kVertexProjected and kVertexShaded left from an earlier
    // load into this slot, so every load is projected and shaded afresh.
    v.state = state;
    v.depthCopy = cz;
}

uint8_t ClampColour(float value)
{
    // Saturates at 255 and truncates below it: 300.5 gives 255, 12.9 gives 12.
    return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

void Light(VertexRecord& v, uint8_t rgba[4])
{
    const GeometryState& g = g_Geometry;
    // Ambient sits in the slot just past the directional lights and starts each channel's sum.
    const LightRecord& ambient = g.lights[g.lightCount];
    float r = ambient.r, gr = ambient.g, b = ambient.b;
    // With lighting on, the colour bytes hold a signed normal. Alpha stays a real alpha.
    float nx = static_cast<int8_t>(v.colour[0]);
    float ny = static_cast<int8_t>(v.colour[1]);
    float nz = static_cast<int8_t>(v.colour[2]);
    for (int i = 0; i < g.lightCount; ++i) {
        if (!LightIsLit(i))
            continue;
        // Dividing by 128 brings the byte-scaled normal back to about unit length. A light facing
        // away (f at or below zero) adds nothing.
        float f = (nx * g.lightDirX[i] + ny * g.lightDirY[i] + nz * g.lightDirZ[i]) / 128.0f;
        if (f > 0.0f) {
            r += f * g.lights[i].r;
            gr += f * g.lights[i].g;
            b += f * g.lights[i].b;
        }
    }
    rgba[0] = ClampColour(r);
    rgba[1] = ClampColour(gr);
    rgba[2] = ClampColour(b);
    rgba[3] = v.colour[3];
}

// A register colour replacing, or with the modulate mode scaling, the
// vertex colour.
void ApplyColourMode(uint8_t rgba[4], RgbaColour colour)
{
    // Modulate multiplies and shifts by 8, so 200 with 128 gives 100 and 255 with 255 gives 254.
    // Replace mode copies all four channels, alpha included.
    const uint8_t c[4] = {colour.r, colour.g, colour.b, colour.a};
    for (int k = 0; k < 4; ++k)
        rgba[k] = g_Presets.modulateMode ? static_cast<uint8_t>(rgba[k] * c[k] >> 8) : c[k];
}

}  // namespace

void LoadVertices(const Vtx* source, uint32_t first, uint32_t count)
{
    GeometryState& g = g_Geometry;
    // A load filling the whole buffer restarts the mask at 0x3F. A smaller load ANDs into the mask
    // left by earlier loads.
    if (count == kVertexBufferSize)
        g.rejectMask = 0x3F;
    g_DisplayListStats.vertices += count;
    bool textureGen = (g_Gbi.geometryMode & kGeomTextureGen) != 0;
    for (uint32_t k = 0; k < count; ++k) {
        Vtx in;
        // memcpy reads each entry without relying on the alignment of the source pointer.
        std::memcpy(&in, source + k, sizeof in);
        VertexRecord& v = g.vertices[first + k];
        std::memcpy(v.colour, in.rgba, 4);
        if (textureGen) {
            GenerateTexCoords(v, in);
        } else {
            v.s = in.s * g_Gbi.textureScaleS;
            v.t = in.t * g_Gbi.textureScaleT;
        }
        TransformVertex(v, in);
        // A bit survives only if every vertex loaded so far has it, that is, all of them lie
        // outside the same plane.
        g.rejectMask &= v.state;
    }
}

void ProjectVertex(VertexRecord& v)
{
    const GeometryState& g = g_Geometry;
    v.rhw = 1.0f / v.clipW;
    v.screenX = v.clipX * v.rhw * g.viewScaleX + g.viewTransX;
    // Screen y is flipped so it grows downward from the display height. Because of the flip, y
    // below clipY0 sets kClipYHigh and y above clipY1 sets kClipYLow.
    v.screenY = DisplayHeightF() - (v.clipY * v.rhw * g.viewScaleY + g.viewTransY);
    v.screenZ = (g.viewTransZ + v.clipZ * v.rhw * g.viewScaleZ) / 1024.0f + g_Gbi.decalDepthBias;
    uint32_t state = v.state | kVertexProjected;
    if (v.screenX < g_Gbi.clipX0)
        state |= kClipXLow;
    if (v.screenX > g_Gbi.clipX1)
        state |= kClipXHigh;
    if (v.screenY < g_Gbi.clipY0)
        state |= kClipYHigh;
    if (v.screenY > g_Gbi.clipY1)
        state |= kClipYLow;
    v.state = state;
}

uint8_t FogFor(float clipW)
{
    // A clipW of 100 gives index 23 outside menus but about 1.6, so entry 1, in a menu. Full fog
    // starts near w 1109 outside menus.
    float index = clipW * (g_MenuSceneFlag ? 0.015625f : 0.23f);
    // The ramp has 255 entries; index 255 and beyond is full fog.
    if (!(index < 255.0f))
        return 0;
    // A negative w gives a negative index, which is clamped to entry 0.
    return g_FogRamp[index > 0.0f ? static_cast<int>(index) : 0];
}

void ShadeVertex(VertexRecord& v)
{
    // The order is fixed: light or copy, constant alpha, env colour, prim colour, env alpha,
    // premultiply. In replace mode prim overrides env.
    uint8_t rgba[4];
    if (g_Gbi.lighting)
        Light(v, rgba);
    else
        std::memcpy(rgba, v.colour, 4);
    if (g_Presets.constantAlphaMode)
        rgba[3] = g_Presets.constantAlpha;
    if (g_Presets.envColourMode)
        ApplyColourMode(rgba, g_Gbi.envColour);
    if (g_Presets.primColourMode)
        ApplyColourMode(rgba, g_Gbi.primColour);
    if (g_Presets.envAlphaMode)
        rgba[3] = g_Gbi.envColour.a;
    // Premultiply scales rgb by alpha and then sets alpha to 255: alpha 128 with red 200 gives red
    // 100.
    if (g_Presets.premultiplyMode) {
        for (int k = 0; k < 3; ++k)
            rgba[k] = static_cast<uint8_t>(rgba[3] * rgba[k] >> 8);
        rgba[3] = 255;
    }
    // With fog off, v.fog keeps whatever it held before.
    if (g_Gbi.fog)
        v.fog = FogFor(v.clipW);
    // This overwrites any lighting normal held in v.colour. kVertexShaded records that the shading
    // is done.
    std::memcpy(v.colour, rgba, 4);
    v.state |= kVertexShaded;
}

void InitFogRamp()
{
    for (uint32_t i = 0; i < kFogRampSize; ++i) {
        // Entry 0 is 255, 128 is 239 and 255 is 3, so the value falls slowly and then steeply.
        uint32_t square = (i * i) >> 8;
        g_FogRamp[i] = static_cast<uint8_t>(255 - ((square * square) >> 8));
    }
}

// ---- Handler ----

GbiFlow GbiVtx(uint32_t w0, uint32_t w1, GbiCursor&)
{
    uint32_t count = GbiVtxCount::Get(w0);
    uint32_t first = GbiVtxFirst::Get(w0);
    // mended: a load past entry 31 wrote beyond the vertex buffer.
    if (first + count > kVertexBufferSize)
        return StopList("G_VTX", "entries %u to %u outside the buffer", first, first + count - 1);
    // An empty load returns after the range check, before the statistics or reject mask change.
    if (count == 0)
        return GbiFlow::Next;
    console::Addr address = ResolveSegmented(w1);
    // The whole span of count records must lie in console memory, not just its first byte.
    const void* source = ConsoleRange(address, count * sizeof(Vtx));
    if (!source)
        return StopList("G_VTX", "vertex address 0x%08X outside console memory", address);
    LoadVertices(static_cast<const Vtx*>(source), first, count);
    return GbiFlow::Next;
}
