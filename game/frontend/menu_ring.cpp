/*
 * Builds, animates and draws a menu page's ring: a lit band of item pictures turning about a
 * disc-shaped hub on which the page draws. BuildMenuRing sizes the ring from the item count and
 * layout, takes four handle-heap blocks (ring list, ring vertices, hub lists, hub vertices) and
 * fills them once; FreeMenuRing gives them back, and RepointMenuRingPicture patches one item's
 * picture in the built list. Each frame the motion functions spring and ease the angles of a
 * MenuRingMotion. DrawMenuRing then lights the stored vertices on the CPU into a copy chosen by
 * frame and player, points the vertex segment at that copy and calls the prebuilt lists, asking
 * the page's hook at numbered messages along the way. The light list is module state, emptied and
 * refilled by each draw.
 */
#include "frontend/menu_ring.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "console/debug_print.h"
#include "data/handle_heap.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Holds pointers, not copies, so the listed lights must outlive the draw that uses them.
const MenuLight* g_MenuLights[kMenuLightCapacity];
int g_MenuLightCount = 0;

// The ring's fixed lights; the sweep's x is set per draw.
MenuLight g_FixedLights[5] = {
    {kMenuLightDirectional, {0, 0, 0}, {-0.707f, 0, 0.707f}, 0, 0, 5, {0, 0, 0, 255}},
    {kMenuLightDirectional, {0, 0, 0}, {-0.995f, 0, 0.1f}, 0, 0, 0, {192, 192, 192, 0}},
    {kMenuLightSpot, {48, -32, -128}, {0, 0, 1}, 0, 0.15f, 0, {255, 255, 255, 0}},
    {kMenuLightPoint, {64, -48, -64}, {0, 0, 0}, 200, 0, 0, {255, 255, 192, 0}},
    {kMenuLightPoint, {-80, 64, -64}, {0, 0, 0}, 256, 0, 0, {96, 0, 192, 0}},
};
// Its colour is alpha only: it adds to the vertices' alpha, not to their red, green or blue.
MenuLight g_SweepLight = {kMenuLightLine, {0, 0, -16}, {0.6f, 0.8f, -0.1f}, 32, 0, 0, {0, 0, 0, 32}};

// Puts any finite angle into 0..360, so -30 gives 330 and 725.5 gives 5.5.
float Wrap360(float a)
{
    return WrapDegrees(a, 360.0f);
}

// Brings a difference of angles into -180..180.
float Signed180(float d)
{
    // The loops handle differences of any size: 540 ends at 180 and -540 at -180, both ends of the
    // range being kept.
    while (d > 180.0f)
        d -= 360.0f;
    while (d < -180.0f)
        d += 360.0f;
    return d;
}

// The vertex block of a ring or hub: base vertices, their normals, then lit
// copies for two frame halves and four players.
constexpr uint32_t kLitCopies = 2 * kMenuRingPlayers;

// Bytes for one block: per vertex a fixed-point base Vtx, three floats of normal and kLitCopies
// lit Vtx, the layout that BaseVertices, Normals and LitCopy walk.
uint32_t VertexBlockBytes(uint32_t count)
{
    return count * (sizeof(Vtx) + sizeof(float) * 3 + kLitCopies * sizeof(Vtx));
}
Vtx* BaseVertices(uint16_t handle)
{
    return static_cast<Vtx*>(HandleToPointer(handle));
}
float (*Normals(uint16_t handle, uint32_t count))[3]
{
    // The normals start straight after the count base vertices.
    return reinterpret_cast<float(*)[3]>(BaseVertices(handle) + count);
}
Vtx* LitCopy(uint16_t handle, uint32_t count, uint32_t copy)
{
    // Lit copies start after the count normals; copy c begins c * count vertices later, so copies
    // below kLitCopies never overlap.
    return reinterpret_cast<Vtx*>(reinterpret_cast<uint8_t*>(Normals(handle, count) + count)) + copy * count;
}

// Positions are stored ×256 as int16, so 1.5 becomes 384 and coordinates must stay within about
// ±128 units; the normal goes to the float array, and texture coordinates and colour are zero
// until set.
void SetVertex(Vtx* v, float normal[3], float x, float y, float z, float nx, float ny, float nz)
{
    std::memset(v, 0, sizeof(Vtx));
    v->x = static_cast<int16_t>(std::lround(x * 256.0f));
    v->y = static_cast<int16_t>(std::lround(y * 256.0f));
    v->z = static_cast<int16_t>(std::lround(z * 256.0f));
    Set3(normal, nx, ny, nz);
}

// Addresses a byte offset inside the vertex segment, which DrawMenuRing points at the lit copy;
// the offset must fit in 24 bits.
console::Addr Segmented(uint32_t byteOffset)
{
    return (kMenuRingVertexSegment << 24) | byteOffset;
}

// Emits the ring's list: for each segment a load of the next segment's eight vertices into the
// half of a 16-entry window not in use, a picture change at each item's first segment, then eight
// triangles joining the two halves. That is 5 commands per segment, 3 more per item and the End,
// the size BuildMenuRing allocates and groupCommands assumes.
void BuildRingList(MenuRing* ring, const MenuRingLayout& layout, const MenuRingPicture* pictures)
{
    const uint32_t k = ring->segmentsPerItem, S = ring->segments, n = ring->itemCount;
    const float w = static_cast<float>(ring->pictureWidth), h = static_cast<float>(ring->pictureHeight);
    GbiCommand* out = ring->list;
    auto put = [&](GbiCommand c) { *out++ = c; };
    for (uint32_t i = 0; i < S; ++i) {
        // a is the window half holding this segment's vertices and b the half receiving the next
        // segment's; they swap every segment.
        const uint32_t a = (i & 1) ? 8 : 0, b = a ^ 8;
        // The first segment loads segments 0 and 1 together; later ones load only segment i + 1,
        // and the last wraps to segment 0, closing the ring.
        if (i == 0)
            put(dl::Vertices(Segmented(0), 16, 0));
        else
            put(dl::Vertices(Segmented(((i + 1) % S) * 8 * sizeof(Vtx)), 8, b));
        if (i % k == 0) {
            // After the first, items go backwards round the ring: with n = 4 and k = 2, segments
            // 0, 2, 4 and 6 show items 0, 3, 2 and 1. RepointMenuRingPicture inverts this order.
            const uint32_t item = i == 0 ? 0 : n - i / k;
            const MenuRingPicture& picture = pictures[item];
            // A Noop stands in when there is no load list, so every group keeps the same command
            // count.
            put(picture.loadList ? dl::Call(picture.loadList) : dl::Noop());
            // Stored boundary vertices carry the end of the previous picture (along = 32w); these
            // two commands rewrite the inner and outer front vertices to the new picture's start
            // (along = 0). This happens after the previous segment's triangles have used them.
            const int32_t inner = static_cast<int32_t>(16 * w - 16 * w * layout.texScaleInner);
            const int32_t outer = static_cast<int32_t>(16 * w - 16 * w * layout.texScaleOuter);
            put(dl::ModifyTexCoords(a + 5, inner, static_cast<int32_t>((h + layout.texelsBelow) * 32)));
            put(dl::ModifyTexCoords(a + 6, outer, static_cast<int32_t>(-layout.texelsAbove * 32)));
        }
        // Of each segment's eight vertices, the pairs 0/4, 1/2, 3/7 and 5/6 form the inner wall,
        // back face, outer wall and textured front face, each joined to the same pair of the next
        // segment. The else branch names the same quads with the two halves' roles swapped.
        if (a == 0) {
            put(dl::Tri2(0, 12, 4, 0, 8, 12));
            put(dl::Tri2(1, 2, 10, 1, 10, 9));
            put(dl::Tri2(3, 7, 15, 3, 15, 11));
            put(dl::Tri2(5, 14, 6, 5, 13, 14));
        } else {
            put(dl::Tri2(0, 4, 12, 0, 12, 8));
            put(dl::Tri2(1, 10, 2, 1, 9, 10));
            put(dl::Tri2(3, 11, 15, 3, 15, 7));
            put(dl::Tri2(5, 14, 13, 5, 6, 14));
        }
    }
    put(dl::End());
}

// Places each segment's eight vertices at angle 360·i/S, starting at (0, -radius) and turning as
// the sine grows. Bit 1 of j picks the outer or inner radius and bit 2 the front or back z, so
// each corner appears twice, with the normals of its two faces.
void BuildRingVertices(MenuRing* ring, const MenuRingLayout& layout)
{
    const uint32_t k = ring->segmentsPerItem, S = ring->segments;
    const float w = static_cast<float>(ring->pictureWidth), h = static_cast<float>(ring->pictureHeight);
    Vtx* v = BaseVertices(ring->vertexHandle);
    float(*nrm)[3] = Normals(ring->vertexHandle, ring->vertexCount);
    for (uint32_t i = 0; i < S; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(S);
        const float sn = std::sin(angle), cs = -std::cos(angle);
        // The texel position across the picture, in 1/32 texels: for k = 4 and a 64-texel picture,
        // segments 1, 2 and 3 of an item get 512, 1024 and 1536, and the boundary gets 2048, the
        // far edge.
        const float along =
            (i % k == 0) ? w * 32.0f : static_cast<float>(((i % k) * ring->pictureWidth * 32) / k);
        for (uint32_t j = 0; j < 8; ++j) {
            const uint32_t at = i * 8 + j;
            const float radius = (j & 2) ? layout.outerRadius : layout.innerRadius;
            const float z = (j & 4) ? layout.frontZ : layout.backZ;
            float nx = 0, ny = 0, nz = 0;
            if (j == 5 || j == 6)
                nz = -1;
            else if (j == 1 || j == 2)
                nz = 1;
            else if (j == 3 || j == 7)
                nx = sn, ny = cs;
            else
                nx = -sn, ny = -cs;
            SetVertex(&v[at], nrm[at], radius * sn, radius * cs, z, nx, ny, nz);
            if (j == 5 || j == 6) {
                const float scale = j == 5 ? layout.texScaleInner : layout.texScaleOuter;
                // The inner or outer factor scales the coordinate about the picture's middle, 16w,
                // so a factor of 1 leaves along unchanged.
                v[at].s = static_cast<int16_t>((along - 16 * w) * scale + 16 * w);
                // Inner front vertices take the bottom, h plus the texels below; outer ones take
                // the top, minus the texels above; both are in 1/32 texels.
                v[at].t =
                    static_cast<int16_t>(j == 5 ? (h + layout.texelsBelow) * 32 : -layout.texelsAbove * 32);
            }
        }
    }
}

// Hub segments: 24 when none are asked for, the asked number when hubRounding is 0, else 24
// rounded up to a multiple of twice the asked number, so 5 gives 30 and 20 gives 40.
uint32_t HubSegments(const MenuRingLayout& layout)
{
    if (layout.hubSegments == 0)
        return 24;
    if (layout.hubRounding == 0)
        return layout.hubSegments;
    const uint32_t twice = 2 * layout.hubSegments;
    return twice * ((twice + 23) / twice);
}

// Vertices run: front centre and H rim points, back centre and H rim points, then H + 1 back/front
// pairs with outward normals for the band, the last pair repeating the first. That is 4H + 4,
// BuildMenuRing's hubVertexCount.
void BuildHub(MenuRing* ring, const MenuRingLayout& layout)
{
    const uint32_t H = ring->hubSegments;
    Vtx* v = BaseVertices(ring->hubVertexHandle);
    float(*nrm)[3] = Normals(ring->hubVertexHandle, ring->hubVertexCount);
    uint32_t at = 0;
    const float r = layout.hubRadius;
    for (int face = 0; face < 2; ++face) {
        const float z = face == 0 ? layout.frontZ : layout.backZ, nz = face == 0 ? -1.0f : 1.0f;
        SetVertex(&v[at], nrm[at], 0, 0, z, 0, 0, nz);
        ++at;
        for (uint32_t n = 0; n < H; ++n, ++at) {
            const float a = 2.0f * kPi * static_cast<float>(n) / static_cast<float>(H);
            SetVertex(&v[at], nrm[at], r * std::sin(a), r * -std::cos(a), z, 0, 0, nz);
            if (face == 1)
                v[at].t = 2048;
        }
    }
    for (uint32_t n = 0; n <= H; ++n) {
        const float a = 2.0f * kPi * static_cast<float>(n) / static_cast<float>(H);
        const float sn = std::sin(a), cs = -std::cos(a);
        SetVertex(&v[at], nrm[at], r * sn, r * cs, layout.backZ, sn, cs, 0);
        ++at;
        SetVertex(&v[at], nrm[at], r * sn, r * cs, layout.frontZ, sn, cs, 0);
        ++at;
    }

    // The vertex cache holds 32 entries: fans and the band load in pieces.
    GbiCommand* out = ring->hubFront;
    // Each piece loads the centre into slot 0, up to 14 rim points after it and one more point,
    // which is the next rim point or, when the piece closes the circle, the first. That gives m
    // triangles in at most 16 slots; reverse flips the winding for the back face.
    auto fan = [&](uint32_t first, bool reverse) {
        for (uint32_t n = 0; n < H; n += 14) {
            const uint32_t m = std::min<uint32_t>(14, H - n);
            out[0] = dl::Vertices(Segmented(first * sizeof(Vtx)), 1, 0);
            out[1] = dl::Vertices(Segmented((first + 1 + n) * sizeof(Vtx)), m, 1);
            out += 2;
            const uint32_t closing = (n + m == H) ? 1 : 0;
            if (closing)
                *out++ = dl::Vertices(Segmented((first + 1) * sizeof(Vtx)), 1, m + 1);
            else
                *out++ = dl::Vertices(Segmented((first + 1 + n + m) * sizeof(Vtx)), 1, m + 1);
            for (uint32_t t = 0; t < m; ++t)
                *out++ = reverse ? dl::Tri1(0, t + 1, t + 2) : dl::Tri1(0, t + 2, t + 1);
        }
    };
    fan(0, false);
    *out++ = dl::End();
    // hubFront ends at the End above; hubBack starts right after it and holds the back fan and the
    // band, so both lists share one block.
    ring->hubBack = out;
    fan(H + 1, true);
    const uint32_t band = 2 * H + 2;
    // Band pieces of up to 15 quads load 2·pairs + 2 vertices, at most 32; a piece's last pair is
    // loaded again as the next piece's first.
    for (uint32_t j0 = 0; j0 < H; j0 += 15) {
        const uint32_t pairs = std::min<uint32_t>(15, H - j0);
        *out++ = dl::Vertices(Segmented((band + 2 * j0) * sizeof(Vtx)), 2 * pairs + 2, 0);
        for (uint32_t j = 0; j < pairs; ++j)
            *out++ = dl::Tri2(2 * j, 2 * j + 2, 2 * j + 1, 2 * j + 1, 2 * j + 2, 2 * j + 3);
    }
    *out++ = dl::End();
}

// Must match BuildHub's output exactly: two fans, each of 3 loads per 14-point piece, H triangles
// and an End; then one load per 15-pair band piece, H Tri2 and an End. For H = 24 that is 2·(6 +
// 24 + 1) + 2 + 24 + 1 = 89.
uint32_t HubListCommands(uint32_t H)
{
    const uint32_t pieces = (H + 13) / 14;
    return 2 * (pieces * 3 + H + 1) + (H + 14) / 15 + H + 1;
}

// With no matrix slot left the command is skipped, and the draws that follow use the matrix loaded
// before.
void LoadMatrix(const Mtx& m, uint32_t params)
{
    Mtx* slot = TakeMatrixSlot();
    if (slot == nullptr)
        return;
    *slot = m;
    AppendGbi(dl::Matrix(console::ToConsole(slot), params));
}

// rotZ * rotY * rotX * extra rotation * uniform scale, no translation.
Mtx Orientation(float x, float y, float z, const float extra[3], float scale)
{
    Mtx rz, ry, rx, e, s, t0, t1, t2;
    MakeRotZ(&rz, z);
    MakeRotY(&ry, y);
    MakeRotX(&rx, x);
    MakeRotXYZ(&e, extra[0], extra[1], extra[2]);
    MakeScale(&s, scale, scale, scale);
    MatMul(&rz, &ry, &t0);
    MatMul(&t0, &rx, &t1);
    MatMul(&t1, &e, &t2);
    MatMul(&t2, &s, &t0);
    return t0;
}

// Packs a lit vertex's colour as R, G, B and A from high byte to low, the order SetPrimColor takes
// here.
uint32_t PackColour(const Vtx& v)
{
    return static_cast<uint32_t>(v.rgba[0]) << 24 | static_cast<uint32_t>(v.rgba[1]) << 16 |
           static_cast<uint32_t>(v.rgba[2]) << 8 | v.rgba[3];
}

// reading: the hub is drawn in the page's tint, lit: the design makes the
// tint "the primitive colour" just before the hub's lists and gives it back
// to the flag light after them, and the pages that answer for it choose
// black and dark grey; lit alone, the hub came out near white, under the
// help lines' white and the results' grey.
void TintHubVertices(Vtx* lit, uint32_t count, uint32_t tint)
{
    // Channel i is scaled by tint byte i counted from the low byte, so red sits in the tint's
    // lowest byte; a byte of 128 takes 200 to 100. Alpha keeps its lit value.
    for (uint32_t n = 0; n < count; ++n)
        for (int i = 0; i < 3; ++i)
            lit[n].rgba[i] = static_cast<uint8_t>(lit[n].rgba[i] * (tint >> (8 * i) & 0xFF) / 255);
}

}  // namespace

float WrapDegrees(float value, float n)
{
    // A period that is not positive or is NaN, or a value that is infinite or NaN, gives 0.
    if (!(n > 0.0f) || !std::isfinite(value))
        return 0.0f;
    while (value < 0.0f)
        value += n;
    // The fraction is split off before fmod and added back unchanged: 725.5 becomes 5 + 0.5.
    const float whole = std::floor(value);
    return std::fmod(whole, n) + (value - whole);
}

float MenuItemAngle(uint32_t item, uint32_t count)
{
    // mended: a page with no items has no angle to divide out; the ring stays at 0.
    if (count == 0)
        return 0.0f;
    const int32_t n = static_cast<int32_t>(count);
    // Uses integer steps of 360/n, offset by 60 and moved back half a step: with 4 items, item 1
    // sits at 90 + 60 - 45 = 105, and with 7 items the step truncates to 51.
    return Wrap360(static_cast<float>(static_cast<int32_t>(item) * 360 / n + 60 - (360 / n) / 2));
}

uint32_t MenuRingSegmentsPerItem(uint32_t count, uint32_t wanted)
{
    if (count == 0)
        return 0;
    // Rounds wanted / count to the nearest whole, at least 1: 32 wanted over 6 items gives (3 +
    // 32) / 6 = 5, and over 40 items gives 1.
    return std::max<uint32_t>(1, (count / 2 + wanted) / count);
}

// Reads the bank as 24-byte records of six words. Word 3 is the offset of the load, whose list
// starts 8 bytes in; word 4 is the offset of a header whose first two 16-bit values are width and
// height. A record or offset outside size gives an empty picture: no load list and 0 by 0.
MenuRingPicture MenuRingPictureFromBank(const uint8_t* bank, uint32_t size, uint32_t index)
{
    MenuRingPicture picture{};
    // The 64-bit sums keep index * 24 and the offset checks from wrapping.
    const uint64_t record = static_cast<uint64_t>(index) * 24;
    if (bank == nullptr || record + 24 > size)
        return picture;
    uint32_t words[6];
    std::memcpy(words, bank + record, sizeof(words));
    const uint32_t load = words[3], header = words[4];
    if (static_cast<uint64_t>(load) + 16 > size || static_cast<uint64_t>(header) + 8 > size) {
        DebugPrintf("menu ring: picture %u of its bank points outside it\n", index);
        return picture;
    }
    uint16_t wh[2];
    std::memcpy(wh, bank + header, sizeof(wh));
    picture.loadList = console::ToConsole(bank + load + 8);
    picture.width = wh[0];
    picture.height = wh[1];
    return picture;
}

// The texture scale is h/w · 12/count, so 64×32 pictures on 6 items give 0.5 · 2 = 1.
void MenuRingDefaultLayout(MenuRingLayout* layout, uint32_t count, uint32_t width, uint32_t height)
{
    // mended: data can give no items or a picture of width 0; the texture
    // scale is then left at 1 rather than divided by zero.
    const float scale = (count == 0 || width == 0) ? 1.0f
                                                   : static_cast<float>(height) / static_cast<float>(width) *
                                                         12.0f / static_cast<float>(count);
    *layout = MenuRingLayout{scale, scale, 0, 0, 56.0f, 88.0f, 48.0f, 2.0f, -2.0f, 32, 0, 0};
}

// Zeroing the ring first means each failure return leaves zero handles, which FreeMenuRing skips.
bool BuildMenuRing(MenuRing* ring, const MenuRingLayout& layout, const MenuRingPicture* pictures,
                   uint32_t count)
{
    *ring = MenuRing{};
    // mended: a ring of no items or of zero-sized pictures draws nothing.
    if (count == 0 || pictures == nullptr || pictures[0].width == 0 || pictures[0].height == 0)
        return false;
    ring->itemCount = count;
    // Only the first picture's size is taken, so every picture in the ring is treated as that
    // size.
    ring->pictureWidth = pictures[0].width;
    ring->pictureHeight = pictures[0].height;
    ring->segmentsPerItem = MenuRingSegmentsPerItem(count, layout.segmentsWanted);
    ring->segments = ring->segmentsPerItem * count;
    ring->vertexCount = 8 * ring->segments;
    ring->hubSegments = std::clamp<uint32_t>(HubSegments(layout), 3, 256);
    ring->hubVertexCount = 4 * ring->hubSegments + 4;
    ring->groupCommands = ring->segmentsPerItem * 5 + 3;
    // The cap is checked before any allocation, so an oversized ring takes no memory.
    if (ring->segments > 4096) {
        DebugPrintf("menu ring: %u segments is more than a ring holds\n", ring->segments);
        *ring = MenuRing{};
        return false;
    }
    // With 6 items and 32 segments wanted: k = 5, 30 segments, 240 vertices, 28 commands per item
    // and 30·5 + 6·3 + 1 = 169 commands.
    const uint32_t listCommands = ring->segments * 5 + count * 3 + 1;
    ring->listHandle = HandleAlloc(listCommands * sizeof(GbiCommand));
    ring->vertexHandle = HandleAlloc(VertexBlockBytes(ring->vertexCount));
    ring->hubListHandle = HandleAlloc(HubListCommands(ring->hubSegments) * sizeof(GbiCommand));
    ring->hubVertexHandle = HandleAlloc(VertexBlockBytes(ring->hubVertexCount));
    // A zero handle marks a failed allocation; FreeMenuRing releases the ones that succeeded.
    if (!ring->listHandle || !ring->vertexHandle || !ring->hubListHandle || !ring->hubVertexHandle) {
        DebugPrintf("menu ring: no memory for %u items\n", count);
        FreeMenuRing(ring);
        return false;
    }
    // The list pointers must be set before the builders write through them; BuildHub sets hubBack
    // itself.
    ring->list = static_cast<GbiCommand*>(HandleToPointer(ring->listHandle));
    ring->hubFront = static_cast<GbiCommand*>(HandleToPointer(ring->hubListHandle));
    BuildRingList(ring, layout, pictures);
    BuildRingVertices(ring, layout);
    BuildHub(ring, layout);
    return true;
}

// The ring is zeroed after freeing, so a second call frees nothing.
void FreeMenuRing(MenuRing* ring)
{
    for (uint16_t handle : {ring->listHandle, ring->vertexHandle, ring->hubListHandle, ring->hubVertexHandle})
        if (handle)
            HandleFree(handle);
    *ring = MenuRing{};
}

void RepointMenuRingPicture(MenuRing* ring, uint32_t item, const MenuRingPicture& picture)
{
    if (ring->list == nullptr || item >= ring->itemCount)
        return;
    // This inverts BuildRingList's order: item 0 is group 0, and with 4 items item 1 is group 3,
    // whose first segment shows item 4 - 3 = 1.
    const uint32_t group = (ring->itemCount - item) % ring->itemCount;
    // The load is the second command of the group, after the vertex load.
    ring->list[group * ring->groupCommands + 1] = picture.loadList ? dl::Call(picture.loadList) : dl::Noop();
}

// Angle and target both start at the cursor's item and every velocity at 0, so the ring begins
// already settled.
void PlaceMenuRing(MenuRingMotion* motion, uint32_t cursor, uint32_t count)
{
    *motion = MenuRingMotion{};
    motion->angle = motion->target = MenuItemAngle(cursor, count);
}

// Damps the velocity by 0.96 for mode 1 and up, 0.9 for 0 and 0.87 below, then pulls angle and
// velocity by 1/256 of the shortest difference to the target. From 10 at rest toward 0, one call
// leaves a velocity of about -0.039 and an angle of about 9.96. Within 0.1° and 0.01 a call, it
// snaps to the target.
void SpringAngle(float* velocity, float* angle, float target, int mode)
{
    *velocity *= mode >= 1 ? 0.96f : (mode == 0 ? 0.9f : 0.87f);
    if (std::fabs(*velocity) < 0.0001f)
        *velocity = 0.0f;
    *angle = Wrap360(*angle + *velocity);
    const float d = Signed180(*angle - target);
    *velocity -= d / 256.0f;
    *angle -= d / 256.0f;
    if (std::fabs(d) < 0.1f && std::fabs(*velocity) < 0.01f) {
        *angle = target;
        *velocity = 0.0f;
    }
    *angle = Wrap360(*angle);
}

// Moves a twelfth of the remaining difference per call and drops any velocity. With wrap it takes
// the shortest way; without it, as for the ring angle, 345 to 15 travels down through 180. The
// result is not brought back into 0..360.
void EaseAngle(float* velocity, float* angle, float target, bool wrap)
{
    float d = target - *angle;
    if (wrap)
        d = Signed180(d);
    *angle += d / 12.0f;
    *velocity = 0.0f;
}

// Speeds up by 1.5 per call in the given direction and reports true once the speed, with a 10%
// margin, covers the plain, unwrapped distance left to the target.
bool SpinAngle(float* velocity, float* angle, float target, float direction)
{
    *velocity += direction * 1.5f;
    *angle = Wrap360(*angle + *velocity);
    return std::fabs(*velocity) * 1.1f >= std::fabs(*angle - target);
}

void EaseRingAngle(MenuRingMotion* motion)
{
    EaseAngle(&motion->angleVelocity, &motion->angle, motion->target, false);
}

// Pushes the hub's flip about y by k times a factor that is 4 at flipY 0, 2 at 24° and 0 beyond
// 48° either way.
void KickMenuRing(MenuRingMotion* player0, float k)
{
    const float f = Signed180(player0->flipY);
    player0->flipYVelocity -= k * std::max(0.0f, 4.0f - std::fabs(f) / 12.0f);
}

// The tilts spring back to 0 with the lightest damping, and the ring angle eases toward its
// target.
void EaseMenuRing(MenuRingMotion* m)
{
    SpringAngle(&m->tiltXVelocity, &m->tiltX, 0.0f, 1);
    SpringAngle(&m->tiltYVelocity, &m->tiltY, 0.0f, 1);
    EaseRingAngle(m);
}

void SettleMenuHub(MenuRingMotion* m)
{
    SpringAngle(&m->flipXVelocity, &m->flipX, 0.0f, 0);
    SpringAngle(&m->flipYVelocity, &m->flipY, 0.0f, 0);
    SpringAngle(&m->flipZVelocity, &m->flipZ, 0.0f, 0);
}

bool TurnMenuHub(MenuRingMotion* m, int turnDirection)
{
    // Direction -1 spins up toward 90 and 1 spins down toward 270; both angles are edge-on.
    const float target = turnDirection < 1 ? 90.0f : 270.0f;
    if (!SpinAngle(&m->flipYVelocity, &m->flipY, target, static_cast<float>(-turnDirection)))
        return false;
    // Swapping to the opposite edge-on angle, as 88 to 268, keeps the pose while SettleMenuHub's
    // shortest-way spring carries on in the same direction to 0 (here up through 360), finishing a
    // half turn.
    m->flipY += m->flipY >= 180.0f ? -180.0f : 180.0f;
    return true;
}

// pointerItem is the item the hub shows. While it differs from cursor, flipX and flipZ ease to 0
// the short way and flipY spins; once the hub has turned, the next call settles all three flips.
void RunMenuRingMotion(MenuRingMotion* m, uint32_t cursor, uint32_t* pointerItem, int turnDirection)
{
    EaseMenuRing(m);
    if (cursor == *pointerItem) {
        SettleMenuHub(m);
        return;
    }
    EaseAngle(&m->flipXVelocity, &m->flipX, 0.0f, true);
    // Once the hub is edge-on it shows the new item.
    if (TurnMenuHub(m, turnDirection))
        *pointerItem = cursor;
    EaseAngle(&m->flipZVelocity, &m->flipZ, 0.0f, true);
}

void ClearMenuLights()
{
    g_MenuLightCount = 0;
}

// Lights beyond kMenuLightCapacity are dropped without notice.
void AddMenuLight(const MenuLight* light)
{
    if (g_MenuLightCount < kMenuLightCapacity)
        g_MenuLights[g_MenuLightCount++] = light;
}

// Each vertex is lit in the frame of toView's 3×3 part, ignoring its translation: the ×256
// positions are scaled back and rotated along with the normals, while light positions and
// directions are used as given. Each light adds its colour times the material times its strength
// k, channel by channel.
void LightMenuVertices(Vtx* out, const Vtx* base, const float (*normals)[3], uint32_t count,
                       const Mtx& toView, const float material[4], uint32_t fade, uint32_t exiting)
{
    for (uint32_t n = 0; n < count; ++n) {
        const float model[3] = {base[n].x / 256.0f, base[n].y / 256.0f, base[n].z / 256.0f};
        float v[3], nrm[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = model[0] * toView.m[i] + model[1] * toView.m[4 + i] + model[2] * toView.m[8 + i];
            nrm[i] = normals[n][0] * toView.m[i] + normals[n][1] * toView.m[4 + i] +
                     normals[n][2] * toView.m[8 + i];
        }
        SafeNormalise3(&nrm[0], &nrm[1], &nrm[2]);
        float c[4] = {0, 0, 0, 0};
        for (int l = 0; l < g_MenuLightCount; ++l) {
            const MenuLight& light = *g_MenuLights[l];
            float k = 0.0f;
            float to[3];
            Sub3(light.position, v, to);
            const float distance = std::sqrt(Dot3(to, to));
            switch (light.type) {
            case kMenuLightDirectional: {
                // The exponent squares the cosine that many times, at most 8, so light 0's
                // exponent of 5 raises it to the 32nd power.
                float d = -Dot3(light.direction, nrm);
                if (d > 0.0f) {
                    for (uint32_t e = 0; e < light.exponent && e < 8; ++e)
                        d *= d;
                    k = d;
                }
                break;
            }
            case kMenuLightPoint: {
                // Dividing by distance turns to·n into a cosine, and strength falls linearly to 0
                // at the range, so a facing vertex at 100 of 200 gets half.
                const float d = Dot3(to, nrm);
                if (d > 0.0f && distance >= 0.0001f && distance < light.range)
                    k = d * (1.0f - distance / light.range) / distance;
                break;
            }
            case kMenuLightSpot: {
                const float d = Dot3(to, nrm);
                if (d > 0.0f && distance >= 0.0001f && light.cone > 0.0f) {
                    // reading: q is the cosine of the angle off the spot's
                    // axis, from the unit vector to the light; with that
                    // vector's length in it every vertex more than a unit
                    // from the light fell within the cone, lit the brighter
                    // the farther it was.
                    const float q = -Dot3(to, light.direction) / distance;
                    // Strength runs from 0 at the cone's edge (q = 1 - cone) up to the cosine of
                    // incidence on the axis (q = 1).
                    if (q > 1.0f - light.cone)
                        k = d / distance * (q + light.cone - 1.0f) / light.cone;
                }
                break;
            }
            case kMenuLightLine: {
                // t places the nearest point on the line through position along direction, taking
                // the direction as unit length; strength falls linearly with the distance to that
                // line and ignores the normal.
                const float t = -Dot3(to, light.direction);
                float p[3], e[3];
                for (int i = 0; i < 3; ++i)
                    p[i] = light.position[i] + light.direction[i] * t;
                Sub3(p, v, e);
                const float distanceToLine = std::sqrt(Dot3(e, e));
                if (distanceToLine < light.range)
                    k = 1.0f - distanceToLine / light.range;
                break;
            }
            default:
                break;
            }
            for (int i = 0; i < 4; ++i)
                c[i] += light.colour[i] * material[i] * k;
        }
        out[n] = base[n];
        // On exit every channel is multiplied by (255 - 1.1·fade)/255, so a fade of 100 gives
        // about 0.57; otherwise 1.1·fade is added to alpha only. Results are clamped to 0..255.
        const float f = 1.1f * static_cast<float>(fade);
        const float darken = std::max((255.0f - f) / 255.0f, 0.0f);
        for (int i = 0; i < 4; ++i) {
            float value = exiting ? c[i] * darken : (i == 3 ? c[i] + f : c[i]);
            out[n].rgba[i] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
        }
    }
}

// Returns the colour given to the hub's flag, or all ones when no hub or ring is drawn. The hub is
// drawn before the ring, and the hook is asked by number: 19 fills the settings, a nonzero 21
// leaves out the sweep, 27 and 28 ask for a projection reload, and 11 and 5 to 10 come at set
// points of the draw.
uint32_t DrawMenuRing(MenuRing* ring, const MenuRingMotion& motion, const MenuRingDraw& draw)
{
    // mended: an empty ring (no items or pictures of no size) draws nothing.
    if (ring == nullptr || ring->list == nullptr || ring->itemCount == 0)
        return 0xFFFFFFFF;
    auto ask = [&](uint32_t message, void* arg) {
        return draw.hook ? draw.hook(message, arg, draw.player) : 0;
    };
    ClearMenuLights();
    MenuRingSettings settings{};
    settings.ringScale = draw.ringScale;
    settings.hubScale = draw.hubScale;
    settings.lightFlag = 1;
    for (float& m : settings.material)
        m = 1.0f;
    settings.translucent[0] = settings.translucent[1] = 1;
    ask(19, &settings);
    if (settings.lightFlag) {
        for (MenuLight& light : g_FixedLights)
            AddMenuLight(&light);
        // The sweep's x moves 3 units a frame from -190 and restarts after 187; in attract state 4
        // it is left out while x is -150 or less.
        g_SweepLight.position[0] = static_cast<float>((draw.frameCount * 3) % 380) - 190.0f;
        if (ask(21, nullptr) == 0 && (draw.attractState != 4 || g_SweepLight.position[0] > -150.0f))
            AddMenuLight(&g_SweepLight);
    }
    // Half the lit copies serve even frames and half odd ones, each half split by player when
    // perPlayer is set: parity 1 and player 2 pick copy kMenuRingPlayers + 2.
    const uint32_t copy = (g_FrameParity & 1) * kMenuRingPlayers + (draw.perPlayer ? draw.player & 3 : 0);
    uint32_t flagColour = 0xFFFFFFFF;

    if (settings.hubScale > 0.0f) {
        Mtx hub =
            Orientation(motion.flipX + draw.hubRotation[0], motion.flipY + draw.hubRotation[1],
                        motion.flipZ + draw.hubRotation[2], settings.hubRotation, settings.hubScale / 256.0f);
        // Lighting uses the rotation and scale without translation; the drawn matrix divides its
        // 3×3 part by 256 to undo the ×256 positions, while the face matrices keep design units.
        Mtx lightSpace = hub;
        hub.m[12] = draw.centreX + settings.hubOffset[0];
        hub.m[13] = draw.centreY + settings.hubOffset[1];
        hub.m[14] = draw.hubZ + settings.hubOffset[2];
        Mtx scaled = hub;
        for (int i = 0; i < 12; ++i)
            scaled.m[i] /= 256.0f;
        // The tint holds red in its low byte, so it is byte-swapped into SetPrimColor's order.
        AppendGbi(dl::SetPrimColor(__builtin_bswap32(draw.tint)));
        Vtx* lit = LitCopy(ring->hubVertexHandle, ring->hubVertexCount, copy);
        LightMenuVertices(lit, BaseVertices(ring->hubVertexHandle),
                          Normals(ring->hubVertexHandle, ring->hubVertexCount), ring->hubVertexCount,
                          lightSpace, settings.material, draw.fade, draw.exiting);
        TintHubVertices(lit, ring->hubVertexCount, draw.tint);
        AppendGbi(dl::Segment(kMenuRingVertexSegment, console::ToConsole(lit)));
        // One vertex at the origin facing forward is lit like the hub's front, and its colour
        // becomes the flag colour passed to the hook.
        Vtx sample{};
        const float forward[1][3] = {{0, 0, -1}};
        Vtx sampleLit{};
        LightMenuVertices(&sampleLit, &sample, forward, 1, lightSpace, settings.material, draw.fade,
                          draw.exiting);
        flagColour = PackColour(sampleLit);
        // The hub's front normal (0, 0, -1) against the direction to the eye.
        const float normal[3] = {-hub.m[8], -hub.m[9], -hub.m[10]};
        const float eye[3] = {160.0f - hub.m[12], 120.0f - hub.m[13], -406.0f - hub.m[14]};
        // The front is seen when its normal points toward a fixed eye point; otherwise the page
        // draws on the back.
        const bool facing = Dot3(normal, eye) > 0.0f;
        ask(11, nullptr);
        LoadMatrix(scaled, kMtxLoad);
        if (settings.noHubRim == 0) {
            // The hub is coloured by its tinted light alone, whatever
            // texture the draws before it left selected.
            AppendGbi(dl::NoTexture(true));
            AppendGbi(dl::Call(console::ToConsole(ring->hubBack)));
            AppendGbi(dl::Call(console::ToConsole(ring->hubFront)));
            AppendGbi(dl::NoTexture(false));
        }
        // The pages draw on the hub in design units: on its front face, or
        // mirrored top to bottom on its back.
        Mtx face = hub, back = hub;
        for (int i = 0; i < 3; ++i) {
            // The face matrix sits 2 units in front of the hub along its z axis and the back
            // matrix 2 units behind, with its y axis negated.
            face.m[12 + i] -= 2.0f * hub.m[8 + i];
            back.m[12 + i] += 2.0f * hub.m[8 + i];
            back.m[4 + i] = -hub.m[4 + i];
        }
        LoadMatrix(face, kMtxLoad);
        if (settings.noHubRim != 0)
            ask(5, nullptr);
        AppendGbi(dl::SetPrimColor(flagColour));
        ask(6, &flagColour);
        if (facing) {
            ask(7, nullptr);
            // The help line is printed on the hub's face, in its frame.
            BeginText(&g_DisplayListPtr);
            SetTextQuadMode(&g_DisplayListPtr, 0);
            ask(8, nullptr);
            EndText(&g_DisplayListPtr);
        } else {
            LoadMatrix(back, kMtxLoad);
            ask(9, nullptr);
        }
    }

    // Without a ring only the hub is drawn, and the flag colour is still returned.
    if (settings.ringScale <= 0.0f) {
        if (ask(28, nullptr) != 0 && draw.projection)
            AppendGbi(dl::Matrix(draw.projection, kMtxProjection | kMtxLoad));
        return flagColour;
    }
    Mtx ringMatrix =
        Orientation(motion.tiltX + draw.ringRotation[0], motion.tiltY + draw.ringRotation[1],
                    motion.angle + draw.ringRotation[2], settings.ringRotation, settings.ringScale / 256.0f);
    const Mtx lightSpace = ringMatrix;
    ringMatrix.m[12] = draw.centreX + settings.ringOffset[0];
    ringMatrix.m[13] = draw.centreY + settings.ringOffset[1];
    ringMatrix.m[14] = draw.ringZ + settings.ringOffset[2];
    for (int i = 0; i < 12; ++i)
        ringMatrix.m[i] /= 256.0f;
    // A nonzero answer to message 27 reloads the projection before the ring's matrix, as message
    // 28 does when there is no ring.
    if (ask(27, nullptr) != 0 && draw.projection)
        AppendGbi(dl::Matrix(draw.projection, kMtxProjection | kMtxLoad));
    LoadMatrix(ringMatrix, kMtxLoad);
    Vtx* lit = LitCopy(ring->vertexHandle, ring->vertexCount, copy);
    LightMenuVertices(lit, BaseVertices(ring->vertexHandle), Normals(ring->vertexHandle, ring->vertexCount),
                      ring->vertexCount, lightSpace, settings.material, draw.fade, draw.exiting);
    AppendGbi(dl::Segment(kMenuRingVertexSegment, console::ToConsole(lit)));
    if (ring->pictureBase)
        AppendGbi(dl::Segment(kMenuPictureSegment, ring->pictureBase));
    // The sweep and the fade ride on alpha, shown as a whitening fog.
    const bool translucent = settings.translucent[0] || settings.translucent[1];
    AppendGbi(dl::SetFogColor(0xFFFFFFFF));
    // The fog preset is on only around the ring's list and turned off right after it.
    AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, translucent ? 1 : 0));
    AppendGbi(dl::Call(console::ToConsole(ring->list)));
    AppendGbi(dl::RenderPreset(kPresetAlphaAsFog, 0));
    AppendGbi(dl::PipeSync());
    ask(10, nullptr);
    return flagColour;
}
