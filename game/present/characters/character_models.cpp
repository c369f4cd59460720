#include "present/characters/character_models.h"

#include <cstring>

#include "common/byte_order.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/packed_header.h"
#include "data/rom_image.h"
#include "present/frame/game_frame.h"
#include "render/gbi_builders.h"

CharacterModelSlot g_CharacterModels[kCharacterSlots];

namespace {

constexpr int kModelWords = 8;
constexpr uint32_t kOffsetMask = 0xFFFFFF;  // the top byte of each offset word is not part of it
constexpr uint32_t kSkinHeaderBytes = 8;
constexpr uint32_t kGroupBytes = 8;
constexpr int kMaxNestedLists = 4;
constexpr float kStoredNormalScale = 0.0315f;

// The files of slots 0 to 12 in the data image.
constexpr int kCharacterFiles[kCharacterSlots] = {28, 29, 30, 31, 32, 33, 50, 51, 52, 53, 54, 55, 56};

// This frame's skinned vertices by cache index, with the slot they belong to.
struct CacheEntry {
    console::Addr vertices;
    int32_t slot;
};
CacheEntry g_CharacterDLCache[kCharacterCacheEntries];

// Scratch of one skinning: positions and normals by position number.
int16_t g_skinPositions[kSkinPositions][3];
int8_t g_skinNormals[kSkinPositions][3];

int16_t LoadLeS16(const uint8_t* p)
{
    return static_cast<int16_t>(LoadLe16(p));
}

bool InModel(uint64_t offset, uint64_t bytes, uint32_t size)
{
    return offset + bytes <= size;
}

// A skin group as read from the table (four big-endian u16; its blended
// {position, weight} pairs follow them): positions first .. first + rigid - 1
// move with the bone matrix `entry`, then `blended` pairs are mixed in.
struct SkinGroup {
    uint32_t rigid, blended;
    int32_t entry;  // bone matrix entry: the bone number + 1
    uint32_t first;
};

SkinGroup ReadSkinGroup(const uint8_t* g)
{
    return {LoadBe16(g), LoadBe16(g + 2), static_cast<int16_t>(LoadBe16(g + 4)) + 1, LoadBe16(g + 6)};
}

// Walks the skin groups; false when one lies outside the model or names a
// bone or position the tables do not have. *positions receives one past the
// highest position the groups use.
bool CheckSkin(const uint8_t* base, uint32_t skin, uint32_t size, uint32_t bones, uint32_t* positions)
{
    if (!InModel(skin, kSkinHeaderBytes, size))
        return false;
    const uint32_t groups = LoadBe16(base + skin + 6);
    uint64_t at = skin + kSkinHeaderBytes;
    for (uint32_t i = 0; i < groups; ++i) {
        if (!InModel(at, kGroupBytes, size))
            return false;
        const SkinGroup g = ReadSkinGroup(base + at);
        at += kGroupBytes;
        if (g.entry < 0 || g.entry > static_cast<int32_t>(bones) || !InModel(at, 4ull * g.blended, size))
            return false;
        // mended: position numbers of 256 or more were written past the scratch.
        if (g.first + g.rigid > kSkinPositions)
            return false;
        if (g.rigid > 0 && g.first + g.rigid > *positions)
            *positions = g.first + g.rigid;
        for (uint32_t b = 0; b < g.blended; ++b, at += 4) {
            const uint32_t p = LoadBe16(base + at);
            if (p >= kSkinPositions)
                return false;
            if (p + 1 > *positions)
                *positions = p + 1;
        }
    }
    return true;
}

// Checks the model's list and the segment-5 lists it calls: each ends inside
// the model, and every vertex load from segment 8 stays inside the skinned
// vertices.
bool CheckList(const uint8_t* base, uint32_t list, uint32_t size, int32_t vertices, int depth)
{
    if (depth > kMaxNestedLists)
        return false;
    for (uint64_t at = list; InModel(at, 8, size); at += 8) {
        const uint32_t w0 = LoadLe32(base + at), w1 = LoadLe32(base + at + 4);
        const uint32_t op = GbiOpcodeField::Get(w0);
        const uint32_t segment = (w1 & console::kSegmentMask) >> 24;
        if (op == G_ENDDL)
            return true;
        if (op == G_VTX && segment == 8 &&
            (w1 & kOffsetMask) + uint64_t{GbiVtxCount::Get(w0)} * sizeof(Vtx) >
                uint64_t(vertices) * sizeof(Vtx))
            return false;
        if (op == G_DL && segment == 5 && !CheckList(base, w1 & kOffsetMask, size, vertices, depth + 1))
            return false;
    }
    return false;
}

bool Refuse(const char* why)
{
    DebugPrintf("character model: %s\n", why);
    return false;
}

}  // namespace

int CharacterModelFile(int32_t slot)
{
    return slot >= 0 && slot < kCharacterSlots ? kCharacterFiles[slot] : -1;
}

bool ParseCharacterModel(uint8_t* base, uint32_t size, CharacterModelSlot* out)
{
    *out = CharacterModelSlot{};
    if (!base || size < 4 * kModelWords)
        return Refuse("too short");
    uint32_t word[kModelWords];
    for (int i = 0; i < kModelWords; ++i) {
        word[i] = LoadLe32(base + 4 * i) & kOffsetMask;
        if (word[i] >= size)
            return Refuse("an offset lies outside the model");
    }
    // The second command is overwritten, so the list holds at least two.
    if (!InModel(word[0], 16, size) || !InModel(word[1], 4, size))
        return Refuse("no room for the list or the vertex count");
    // mended: the list's second command is overwritten before anything else
    // is checked, so tables that share those bytes are checked as they will be read.
    const GbiCommand segment = dl::Segment(5, console::ToConsole(base));
    StoreLe32(base + word[0] + 8, segment.w0);
    StoreLe32(base + word[0] + 12, segment.w1);
    const int32_t vertices = static_cast<int32_t>(LoadLe32(base + word[1]));
    if (vertices < 0 || vertices > kMaxCharacterVertices || !InModel(word[2], 2ull * vertices, size) ||
        !InModel(word[4], 4ull * vertices, size))
        return Refuse("vertex count out of range");
    Skeleton skeleton;
    if (!CheckSkeleton(base + word[6], size - word[6], &skeleton))
        return Refuse("bad skeleton");
    uint32_t positions = 0;
    if (!CheckSkin(base, word[7], size, skeleton.children, &positions))
        return Refuse("bad skin groups");
    for (int32_t v = 0; v < vertices; ++v) {
        const int32_t k = LoadLeS16(base + word[2] + 2 * v);
        if (k < 0 || k >= kSkinPositions)
            return Refuse("a vertex names a position out of range");
        if (static_cast<uint32_t>(k) + 1 > positions)
            positions = static_cast<uint32_t>(k) + 1;
    }
    if (!InModel(word[3], 6ull * positions, size) || !InModel(word[5], 3ull * positions, size))
        return Refuse("position tables too short");
    if (!CheckList(base, word[0], size, vertices, 0))
        return Refuse("display list unended or loading past the vertices");

    out->base = base;
    out->size = size;
    out->list = console::ToConsole(base + word[0]);
    out->vertices = vertices;
    out->vertexMap = base + word[2];
    out->positions = base + word[3];
    out->texCoords = base + word[4];
    out->normals = base + word[5];
    out->skeleton = skeleton;
    out->skin = base + word[7];
    return true;
}

void LoadCharacterModel(int32_t slot)
{
    if (slot < 0 || slot >= kCharacterSlots)
        return;
    CharacterModelSlot& model = g_CharacterModels[slot];
    model = CharacterModelSlot{};
    const uint32_t file = g_RomFileAddress[kCharacterFiles[slot]];
    PackedHeader header{};
    // mended: a missing file (address 0) was read at address 8.
    if (file == 0 || !ReadPackedHeader(file, &header)) {
        DebugPrintf("character model %d: no file\n", slot);
        return;
    }
    // mended: a size the high arena cannot hold leaves the slot empty instead
    // of stopping the game.
    if (header.unpackedSize < 4 * kModelWords ||
        uint64_t{header.unpackedSize} + kArenaAlign > HighArenaLeft()) {
        DebugPrintf("character model %d: %u bytes refused\n", slot, header.unpackedSize);
        return;
    }
    auto* base = static_cast<uint8_t*>(HighArenaAlloc(header.unpackedSize));
    // mended: an unknown method or short data left the slot holding whatever
    // the memory held.
    if (UnpackByMethod(header.method, file + header.dataOffset, base, header.unpackedSize,
                       header.packedSize) != UnpackResult::Unpacked) {
        DebugPrintf("character model %d: not unpacked\n", slot);
        return;
    }
    if (!ParseCharacterModel(base, header.unpackedSize, &model))
        DebugPrintf("character model %d left out\n", slot);
}

void LoadAllCharacterModels()
{
    for (int32_t slot = 0; slot < kCharacterSlots; ++slot)
        LoadCharacterModel(slot);
}

void CharacterModelNoOp(int32_t)
{
}

void ClearCharacterDLCache()
{
    for (CacheEntry& entry : g_CharacterDLCache)
        entry = {0, -1};
}

void SkinCharacter(const CharacterModelSlot& model, const BoneMatrix* bones, Vtx* out)
{
    const uint8_t* at = model.skin + kSkinHeaderBytes;
    const uint32_t groups = LoadBe16(model.skin + 6);
    for (uint32_t i = 0; i < groups; ++i, at += kGroupBytes) {
        const SkinGroup g = ReadSkinGroup(at);
        const BoneMatrix& m = bones[g.entry];
        for (uint32_t p = g.first; p < g.first + g.rigid; ++p) {
            int16_t bind[3];
            for (int c = 0; c < 3; ++c)
                bind[c] = LoadLeS16(model.positions + 6 * p + 2 * c);
            TransformBoneVertex(m, bind, g_skinPositions[p]);
            const auto* b = reinterpret_cast<const int8_t*>(model.normals + 3 * p);
            const int32_t n[3] = {static_cast<int32_t>(b[0] / kStoredNormalScale),
                                  static_cast<int32_t>(-b[2] / kStoredNormalScale),
                                  static_cast<int32_t>(b[1] / kStoredNormalScale)};
            for (int r = 0; r < 3; ++r)
                g_skinNormals[p][r] =
                    static_cast<int8_t>((m.r[r][0] * n[0] + m.r[r][1] * n[1] + m.r[r][2] * n[2]) >> 12);
        }
        const uint8_t* pair = at + kGroupBytes;
        for (uint32_t k = 0; k < g.blended; ++k, pair += 4) {
            const uint32_t p = LoadBe16(pair);
            const int32_t w = LoadBe16(pair + 2);
            int16_t bind[3], moved[3];
            for (int c = 0; c < 3; ++c)
                bind[c] = LoadLeS16(model.positions + 6 * p + 2 * c);
            TransformBoneVertex(m, bind, moved);
            // At most 2^31 in magnitude: the weights add up to 65536.
            for (int c = 0; c < 3; ++c)
                g_skinPositions[p][c] =
                    static_cast<int16_t>((moved[c] * (65536 - w) + g_skinPositions[p][c] * w) >> 16);
        }
        at += 4 * g.blended;
    }
    for (int32_t v = 0; v < model.vertices; ++v) {
        const int32_t k = LoadLeS16(model.vertexMap + 2 * v);
        Vtx& o = out[v];
        o.x = g_skinPositions[k][0];
        o.y = g_skinPositions[k][1];
        o.z = g_skinPositions[k][2];
        o.flag = 0;
        o.s = static_cast<int16_t>(2 * LoadLeS16(model.texCoords + 4 * v));
        o.t = static_cast<int16_t>(2 * LoadLeS16(model.texCoords + 4 * v + 2));
        for (int c = 0; c < 3; ++c)
            o.normal[c] = static_cast<int8_t>(-g_skinNormals[k][c]);
        // The alpha of a lit vertex: the model is opaque.
        o.rgba[3] = 255;
    }
}

void RenderCharacterPosed(int32_t slot, const AnimationSource& anim, int32_t time, int32_t cacheIndex)
{
    // mended: a slot outside the 13, or one whose model did not load, draws nothing.
    if (slot < 0 || slot >= kCharacterSlots || !g_CharacterModels[slot].base || !FrameListHasRoom(2))
        return;
    const CharacterModelSlot& model = g_CharacterModels[slot];
    // mended: indices past the 4 entries wrote outside the cache; they skin every call.
    CacheEntry* cache =
        cacheIndex >= 0 && cacheIndex < kCharacterCacheEntries ? &g_CharacterDLCache[cacheIndex] : nullptr;
    // mended: the cache is keyed by the model as well, so a rider of another
    // character never takes these vertices.
    if (cache && cache->vertices != 0 && cache->slot == slot) {
        AppendGbi(dl::Segment(8, cache->vertices));
        AppendGbi(dl::Call(model.list));
        return;
    }
    auto* vertices = static_cast<Vtx*>(FramePoolTake(static_cast<uint32_t>(model.vertices) * sizeof(Vtx)));
    if (!vertices) {
        DebugPrintf("RenderCharacter: no room in the frame pool\n");
        return;
    }
    BoneMatrix bones[kBoneMatrixCount];
    SampleAnimation(model.skeleton, anim, time, &g_CharacterBaseMatrix, bones);
    SkinCharacter(model, bones, vertices);
    AppendGbi(dl::Segment(8, console::ToConsole(vertices)));
    AppendGbi(dl::Call(model.list));
    if (cache)
        *cache = {console::ToConsole(vertices), slot};
}

void RenderCharacter(int32_t slot, uint32_t anim, int32_t time, int32_t cacheIndex)
{
    // References from kFirstDirectAnimation on name records a caller holds;
    // without their size they are not read here: such callers pass the record
    // to RenderCharacterPosed.
    RenderCharacterPosed(slot, anim < kFirstDirectAnimation ? BankAnimation(anim) : AnimationSource{}, time,
                         cacheIndex);
}
