// Triangles, screen rectangles and the depth clear, drawn as pre-transformed,
// pre-lit vertices three at a time.
//
// A triangle whose vertices all lie beyond one side of the view volume is
// dropped; one that reaches behind the near limit, or nearer than screen
// depth 0, is cut where depth 0 lies into one or two pieces; the rest is
// projected, culled on screen, shaded and sent with
// D3DDP_DONOTCLIP when no vertex lies outside the clip rectangle, so that the
// device clips only what needs it.
#include <algorithm>
#include <cstdlib>

#include "console/debug_print.h"
#include "host/text_boxes.h"
#include "render/d3d_device.h"
#include "render/display_list_internal.h"
#include "render/texture_cache.h"

namespace {

D3DTLVERTEX s_tl[3];

void Draw(DWORD flags)
{
    if (g_D3DDevice)
        g_D3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, s_tl, 3, flags);
}

DWORD ClipFlags(const VertexRecord* a, const VertexRecord* b, const VertexRecord* c)
{
    return ((a->state | b->state | c->state) & kClipRejectBits) ? 0 : D3DDP_DONOTCLIP;
}

D3DCOLOR Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

void FillVertex(D3DTLVERTEX& out, const VertexRecord& v, float uOffset, float vOffset)
{
    out.sx = v.screenX;
    out.sy = v.screenY;
    if (g_Presets.constantDepth != 0.0f) {
        out.sz = g_Presets.constantDepth;
        out.rhw = g_Presets.constantDepth;
    } else {
        out.sz = v.screenZ;
        out.rhw = v.rhw;
    }
    out.color = Argb(v.colour[3], v.colour[0], v.colour[1], v.colour[2]);
    if (g_Presets.primFogMode) {
        out.color = 0xFFFFFFFF;
        out.specular = static_cast<D3DCOLOR>(g_Gbi.primColour.a) << 24;
    } else if (g_Gbi.fog) {
        out.specular = static_cast<D3DCOLOR>(v.fog) << 24;
    } else if (g_Presets.alphaAsFog != 0) {
        out.specular = static_cast<D3DCOLOR>(255 - v.colour[3]) << 24;
    } else {
        out.specular = 0xFF000000;
    }
    if (g_Presets.premultiplyMode)
        out.specular = 0xFF000000;
    out.tu = v.s * g_CurrentTexture.inverseWidth + uOffset;
    out.tv = v.t * g_CurrentTexture.inverseHeight + vOffset;
}

// Set while the pieces of a cut triangle are drawn: their cut vertices lie
// at depth 0 only up to rounding and are not cut again.
bool s_drawingPieces = false;

// How far a vertex lies in front of the plane the viewport maps to screen
// depth 0, in the units of clip space times 1024: for w > 0 its screen z is
// this over 1024 w.
float DepthZeroDistance(const VertexRecord& v)
{
    const GeometryState& g = g_Geometry;
    return v.clipZ * g.viewScaleZ + v.clipW * (g.viewTransZ + 1024.0f * g_Gbi.decalDepthBias);
}

// Whether the triangle is cut before it is drawn: a vertex behind the eye,
// or, for a draw at its own depth, a vertex nearer than depth 0 (a draw at
// the constant depth stands at that depth wherever it lies).
bool NeedsNearCut(const VertexRecord* a, const VertexRecord* b, const VertexRecord* c)
{
    if ((a->state | b->state | c->state) & kClipBehind)
        return true;
    if (s_drawingPieces || g_Presets.constantDepth != 0.0f)
        return false;
    return DepthZeroDistance(*a) < 0.0f || DepthZeroDistance(*b) < 0.0f || DepthZeroDistance(*c) < 0.0f;
}

// Whether the test hook wants text boxes and the device draws with a glyph
// texture now (lists unbind the texture in several ways without selecting
// another).
bool DrawsText()
{
    if (!g_CurrentTexture.text || g_Presets.textureSuppressed || !host::TextBoxesWanted())
        return false;
    uint32_t handle = 0;
    GetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, &handle);
    return handle != 0 && handle == SlotHandle(g_CurrentTexture.slot);
}

// Projection, screen-space culling, shading and the device vertices; false
// when the triangle is culled.
bool SetUpTriangle(VertexRecord* a, VertexRecord* b, VertexRecord* c)
{
    VertexRecord* v[3] = {a, b, c};
    for (VertexRecord* p : v) {
        if (!(p->state & kVertexProjected))
            ProjectVertex(*p);
    }
    float cross = (a->screenX - b->screenX) * (c->screenY - b->screenY) -
                  (c->screenX - b->screenX) * (a->screenY - b->screenY);
    if (g_Gbi.cullBack) {
        if (cross < 0.0f)
            return false;
    } else if (g_Gbi.cullFront) {
        if (cross > 0.0f)
            return false;
    }
    for (VertexRecord* p : v) {
        if (!(p->state & kVertexShaded))
            ShadeVertex(*p);
    }
    for (int i = 0; i < 3; ++i)
        FillVertex(s_tl[i], *v[i], g_CurrentTexture.uOffset, g_CurrentTexture.vOffset);
    return true;
}

void RestoreState(uint32_t state, uint32_t value)
{
    SetRenderStateChecked(state, value);
}

bool ValidIndices(const char* command, int32_t i0, int32_t i1, int32_t i2)
{
    for (int32_t i : {i0, i1, i2}) {
        // mended: vertex bytes of data-file lists were used unchecked, so
        // an index outside 0 to 31 read beyond the vertex buffer.
        if (i < 0 || i >= kVertexBufferSize) {
            StopList(command, "vertex %d outside the buffer", i);
            return false;
        }
    }
    return true;
}

// While a G_TRI2 command draws its pair, and whether the pair has noted a
// glyph's box yet: the two triangles of a glyph's quad are one glyph.
bool g_InPair = false;
bool g_PairNoted = false;

VertexRecord* Entry(int32_t index)
{
    return &g_Geometry.vertices[index];
}

void Tri2Triangle(VertexRecord* a, VertexRecord* b, VertexRecord* c)
{
    if (!g_Presets.twoPassMode) {
        DrawTriangle(a, b, c);
    } else if (((a->state & b->state & c->state) & kClipRejectBits) == 0) {
        DrawTriangleTwoPass(a, b, c);
    }
}

}  // namespace

void DrawTriangle(VertexRecord* a, VertexRecord* b, VertexRecord* c)
{
    ++g_DisplayListStats.triangles;
    // Beyond the far plane alone (0x10) does not reject.
    if ((a->state & b->state & c->state) & kClipRejectBits)
        return;
    if (NeedsNearCut(a, b, c)) {
        ClipTriangleNear(a, b, c);
        return;
    }
    if (SetUpTriangle(a, b, c)) {
        // A glyph spans texels; a quad drawn on one texel of a texture left
        // bound (the results' bars) is not text.
        const bool spans = a->s != b->s || a->s != c->s || a->t != b->t || a->t != c->t;
        if (spans && DrawsText()) {
            host::NoteTextBox({std::min({a->screenX, b->screenX, c->screenX}),
                               std::min({a->screenY, b->screenY, c->screenY}),
                               std::max({a->screenX, b->screenX, c->screenX}),
                               std::max({a->screenY, b->screenY, c->screenY})},
                              g_InPair && g_PairNoted);
            g_PairNoted = g_InPair;
        }
        Draw(ClipFlags(a, b, c));
    }
}

void DrawTriangleTwoPass(VertexRecord* a, VertexRecord* b, VertexRecord* c)
{
    if (NeedsNearCut(a, b, c)) {
        ClipTriangleNear(a, b, c);
        return;
    }
    if (!SetUpTriangle(a, b, c))
        return;
    static bool s_said = false;
    if (!s_said) {
        s_said = true;
        DebugPrintf("render: first two-pass triangle drawn\n");
    }
    DWORD flags = ClipFlags(a, b, c);
    Draw(flags);

    uint32_t srcBlend, destBlend, blendEnable, zFunc;
    GetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, &srcBlend);
    GetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, &destBlend);
    GetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, &blendEnable);
    SetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 1);

    // mended: an overlay slot taken while no texture was current (-1) indexed
    // before the cache; such a slot now draws the second pass untextured.
    int32_t overlay = g_Presets.overlaySlot;
    bool overlayValid = overlay >= 0 && overlay < kTextureCacheSlots;
    SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, SlotHandle(overlay));
    float uOffset = overlayValid ? g_TextureCache[overlay].uOffset : 0.0f;
    float vOffset = overlayValid ? g_TextureCache[overlay].vOffset : 0.0f;
    VertexRecord* v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        s_tl[i].tu = v[i]->s * g_CurrentTexture.inverseWidth + uOffset;
        s_tl[i].tv = v[i]->t * g_CurrentTexture.inverseHeight + vOffset;
    }

    GetRenderStateChecked(D3DRENDERSTATE_ZFUNC, &zFunc);
    SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    Draw(flags);

    SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, SlotHandle(g_CurrentTexture.slot));
    RestoreState(D3DRENDERSTATE_ZFUNC, zFunc);
    RestoreState(D3DRENDERSTATE_SRCBLEND, srcBlend);
    RestoreState(D3DRENDERSTATE_DESTBLEND, destBlend);
    RestoreState(D3DRENDERSTATE_ALPHABLENDENABLE, blendEnable);
}

namespace {

// The cut vertices of one triangle: each of the two planes adds at most two.
VertexRecord s_cutVertices[4];

// How far a vertex lies in front of the smallest w the projection divides by.
float EyePlaneDistance(const VertexRecord& v)
{
    return v.clipW - kNearW;
}

// Cuts a polygon to the side of a plane where `distance` is not negative.
int ClipToPlane(VertexRecord* const* in, int count, VertexRecord** out,
                float (*distance)(const VertexRecord&), int& cuts)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        VertexRecord* cur = in[i];
        VertexRecord* next = in[(i + 1) % count];
        const float dc = distance(*cur), dn = distance(*next);
        if (dc >= 0.0f)
            out[n++] = cur;
        if ((dc >= 0.0f) != (dn >= 0.0f)) {
            VertexRecord* cut = &s_cutVertices[cuts++];
            if (dc >= 0.0f)
                InterpolateNearVertex(cur, next, dc / (dc - dn), cut);
            else
                InterpolateNearVertex(next, cur, dn / (dn - dc), cut);
            out[n++] = cut;
        }
    }
    return n;
}

}  // namespace

void ClipTriangleNear(VertexRecord* a, VertexRecord* b, VertexRecord* c)
{
    uint32_t cullBack = g_Gbi.cullBack;
    uint32_t cullFront = g_Gbi.cullFront;
    // The pieces may turn on screen where the triangle crosses the eye plane.
    g_Gbi.cullBack = 0;
    g_Gbi.cullFront = 0;
    // mended: the triangle was cut where w is almost 0, so a cut vertex lay
    // some 10^5 times farther out on the screen than the picture and the
    // rasteriser's screen-space clipping lost the edges and the texture
    // mapping (stray polygons where a wall passes beside the eye). It is cut
    // where the viewport puts screen depth 0, as the device clips its depth
    // range: for the race's viewport about a third of the near distance
    // ahead. (Cut at the projection's near plane, the road under a camera a
    // few units above it ended short of the view's bottom, and what lay
    // beneath showed through.) A triangle in front of the eye that reaches
    // nearer than depth 0 is cut there too: drawn whole, its depth fell below
    // the range and it hid what lay behind it, where a triangle crossing the
    // eye plane was cut away. Then, for a viewport whose depth 0 lies at the
    // eye, the pieces are cut where w reaches the smallest value divided by.
    VertexRecord* triangle[3] = {a, b, c};
    VertexRecord* nearSide[4];
    VertexRecord* piece[5];
    int cuts = 0;
    int n = ClipToPlane(triangle, 3, nearSide, DepthZeroDistance, cuts);
    n = n >= 3 ? ClipToPlane(nearSide, n, piece, EyePlaneDistance, cuts) : 0;
    s_drawingPieces = true;
    for (int i = 1; i + 1 < n; ++i)
        DrawTriangle(piece[0], piece[i], piece[i + 1]);
    s_drawingPieces = false;
    g_Gbi.cullBack = cullBack;
    g_Gbi.cullFront = cullFront;
}

void InterpolateNearVertex(VertexRecord* inside, VertexRecord* outside, float f, VertexRecord* out)
{
    auto lerp = [f](float from, float to) { return from + (to - from) * f; };
    // A cut vertex has no normal of its own to light: with lighting on both
    // ends are shaded and their colours blended, as the device would along
    // the edge.
    bool lit = g_Gbi.lighting != 0;
    if (lit) {
        if (!(inside->state & kVertexShaded))
            ShadeVertex(*inside);
        if (!(outside->state & kVertexShaded))
            ShadeVertex(*outside);
    }
    out->clipX = lerp(inside->clipX, outside->clipX);
    out->clipY = lerp(inside->clipY, outside->clipY);
    out->clipZ = lerp(inside->clipZ, outside->clipZ);
    out->s = lerp(inside->s, outside->s);
    out->t = lerp(inside->t, outside->t);
    for (int k = 0; k < 4; ++k) {
        float value = lerp(inside->colour[k], outside->colour[k]);
        out->colour[k] = value >= 255.0f ? 255 : value > 0.0f ? static_cast<uint8_t>(value) : 0;
    }
    // Never below the smallest w divided by, whatever the rounding.
    out->clipW = std::max(lerp(inside->clipW, outside->clipW), kNearW);
    out->state = 0;
    out->depthCopy = out->clipZ;
    if (lit) {
        out->fog = FogFor(out->clipW);
        out->state = kVertexShaded;
    }
}

void DrawScreenRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, float tu0, float tv0, float tu1,
                    float tv1)
{
    uint32_t srcBlend, destBlend, blendEnable;
    GetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, &srcBlend);
    GetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, &destBlend);
    GetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, &blendEnable);
    if (!g_Presets.constantAlphaMode) {
        SetRenderStateChecked(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        SetRenderStateChecked(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, g_Presets.rectBlend);
    }

    float X0 = static_cast<float>(static_cast<int32_t>(static_cast<float>(x0) * FrameToDisplayX()));
    float X1 = static_cast<float>(static_cast<int32_t>(static_cast<float>(x1) * FrameToDisplayX()));
    float Y0 = static_cast<float>(static_cast<int32_t>(static_cast<float>(y0) * FrameToDisplayY()));
    float Y1 = static_cast<float>(static_cast<int32_t>(static_cast<float>(y1) * FrameToDisplayY()));
    // A glyph's rectangle reaches twice its advance; only the first half
    // holds the glyph.
    if (DrawsText()) {
        const float left = std::min(X0, X1), top = std::min(Y0, Y1);
        host::NoteTextBox({left, top, left + std::abs(X1 - X0) / 2, std::max(Y0, Y1)});
    }
    const GbiState& s = g_Gbi;
    bool clip = X0 < s.clipX0 || X1 < s.clipX0 || X0 > s.clipX1 || X1 >= s.clipX1 || Y0 < s.clipY0 ||
                Y1 < s.clipY0 || Y0 > s.clipY1 || Y1 >= s.clipY1;

    if (g_D3DDevice) {
        uint32_t r = s.primColour.r, g = s.primColour.g, b = s.primColour.b, a = s.primColour.a;
        if (g_Presets.envAlphaMode)
            a = s.envColour.a;
        if (g_Presets.modulateMode) {
            // quirk: the modulate mode multiplies the primitive colour by
            // itself; the game's rectangle colours were set against this.
            r = r * r >> 8;
            g = g * g >> 8;
            b = b * b >> 8;
            a = a * s.primColour.a >> 8;
        }
        D3DCOLOR color;
        if (!g_Presets.premultiplyMode) {
            if (a == 255)
                SetRenderStateChecked(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
            color = Argb(a, r, g, b);
        } else {
            color = Argb(255, a * r >> 8, a * g >> 8, a * b >> 8);
        }
        float rhw = g_Presets.constantDepth != 0.0f ? g_Presets.constantDepth : 0.9f;
        auto corner = [&](float x, float y, float tu, float tv) {
            return D3DTLVERTEX{x, y, 0.1f, rhw, color, 0xFF000000, tu, tv};
        };
        DWORD flags = clip ? 0 : D3DDP_DONOTCLIP;
        s_tl[0] = corner(X0, Y0, tu1, tv1);
        s_tl[1] = corner(X0, Y1, tu1, tv0);
        s_tl[2] = corner(X1, Y1, tu0, tv0);
        Draw(flags);
        s_tl[0] = corner(X0, Y0, tu1, tv1);
        s_tl[1] = corner(X1, Y0, tu0, tv1);
        s_tl[2] = corner(X1, Y1, tu0, tv0);
        Draw(flags);
    }

    RestoreState(D3DRENDERSTATE_SRCBLEND, srcBlend);
    RestoreState(D3DRENDERSTATE_DESTBLEND, destBlend);
    RestoreState(D3DRENDERSTATE_ALPHABLENDENABLE, blendEnable);
}

void ClearZBuffer(float depth)
{
    if (!g_D3DDevice)
        return;
    float w = DisplayWidthF(), h = DisplayHeightF();
    auto corner = [depth](float x, float y) {
        return D3DTLVERTEX{x, y, depth, 0.5f, 0x01000000, 0xFFFFFFFF, 0, 0};
    };

    uint32_t texture, zFunc, zWrite;
    GetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, &texture);
    GetRenderStateChecked(D3DRENDERSTATE_ZFUNC, &zFunc);
    GetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, &zWrite);
    SetRenderStateChecked(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    SetRenderStateChecked(D3DRENDERSTATE_ZWRITEENABLE, 1);
    SetRenderStateChecked(D3DRENDERSTATE_TEXTUREHANDLE, 0);

    // quirk: the colour is drawn too; with blending on it changes the frame
    // by 1/255 at most, with blending off it paints the frame black.
    s_tl[0] = corner(0, 0);
    s_tl[1] = corner(w, 0);
    s_tl[2] = corner(0, h);
    Draw(0);
    s_tl[0] = corner(w, h);
    s_tl[1] = corner(w, 0);
    s_tl[2] = corner(0, h);
    Draw(0);

    RestoreState(D3DRENDERSTATE_TEXTUREHANDLE, texture);
    RestoreState(D3DRENDERSTATE_ZFUNC, zFunc);
    RestoreState(D3DRENDERSTATE_ZWRITEENABLE, zWrite);
}

// ---- Handlers ----

GbiFlow GbiTri1(uint32_t, uint32_t w1, GbiCursor&)
{
    int32_t a = TriangleVertexIndex<GbiTriA>(w1), b = TriangleVertexIndex<GbiTriB>(w1),
            c = TriangleVertexIndex<GbiTriC>(w1);
    if (!ValidIndices("G_TRI1", a, b, c))
        return GbiFlow::Stop;
    if (g_Geometry.rejectMask == 0)
        DrawTriangle(Entry(a), Entry(b), Entry(c));
    return GbiFlow::Next;
}

GbiFlow GbiTri2(uint32_t w0, uint32_t w1, GbiCursor&)
{
    int32_t a0 = TriangleVertexIndex<GbiTriA>(w0), b0 = TriangleVertexIndex<GbiTriB>(w0),
            c0 = TriangleVertexIndex<GbiTriC>(w0);
    int32_t a1 = TriangleVertexIndex<GbiTriA>(w1), b1 = TriangleVertexIndex<GbiTriB>(w1),
            c1 = TriangleVertexIndex<GbiTriC>(w1);
    if (!ValidIndices("G_TRI2", a0, b0, c0) || !ValidIndices("G_TRI2", a1, b1, c1))
        return GbiFlow::Stop;
    if (g_Geometry.rejectMask != 0)
        return GbiFlow::Next;
    g_InPair = true;
    g_PairNoted = false;
    Tri2Triangle(Entry(a0), Entry(b0), Entry(c0));
    Tri2Triangle(Entry(a1), Entry(b1), Entry(c1));
    g_InPair = false;
    return GbiFlow::Next;
}

GbiFlow GbiTexRect(uint32_t w0, uint32_t w1, GbiCursor& cursor)
{
    uint32_t xh = ScreenCoordinate<GbiRectX>(w0), yh = ScreenCoordinate<GbiRectY>(w0);
    uint32_t xl = ScreenCoordinate<GbiRectX>(w1), yl = ScreenCoordinate<GbiRectY>(w1);
    uint32_t origin0, origin, step0, step;
    if (!TakeCommand(cursor, origin0, origin) || !TakeCommand(cursor, step0, step))
        return StopList("G_TEXRECT", "the list ends inside the rectangle");
    // The origin is in 10.5 texels, of which only whole texels count.
    float s = static_cast<float>(GbiTexRectS::Get(origin) >> 5);
    float t = static_cast<float>(GbiTexRectT::Get(origin) >> 5);
    float dsdx = static_cast<float>(GbiTexRectDsDx::Get(step)) / 1024.0f;
    float dtdy = static_cast<float>(GbiTexRectDtDy::Get(step)) / 1024.0f;
    float width = static_cast<float>(std::abs(static_cast<int32_t>(xl) - static_cast<int32_t>(xh)));
    float height = static_cast<float>(std::abs(static_cast<int32_t>(yl) - static_cast<int32_t>(yh)));

    float tu0 = 0.0f, tv0 = 0.0f, tu1 = 1.0f, tv1 = 1.0f;
    if (dsdx != 0.0f || dtdy != 0.0f) {
        // mended: a texture one texel wide or high divided by zero here;
        // its single texel spans a unit instead.
        float spanU = g_CurrentTexture.width > 1 ? static_cast<float>(g_CurrentTexture.width - 1) : 1.0f;
        float spanV = g_CurrentTexture.height > 1 ? static_cast<float>(g_CurrentTexture.height - 1) : 1.0f;
        tu0 = s / spanU;
        tu1 = (width * dsdx + s) / spanU;
        tv0 = t / spanV;
        tv1 = (height * dtdy + t) / spanV;
    }
    DrawScreenRect(xh, yh, xl, yl, tu0, tv0, tu1, tv1);
    return GbiFlow::Next;
}
