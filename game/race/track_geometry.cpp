/*
 * Loads a track's geometry from the image into the arena and links it as a chain of piece records.
 * LoadTrackGeometry writes three small fixed lists, then follows each piece's next offset from the
 * track file's start; LoadTrackPiece reads and checks a piece's header and unpacks its LZHUF
 * textures, data block and texture coordinates. It then turns each group's token stream into
 * display-list commands written at the arena top through TopLists, after the group's box and cull
 * test. All memory comes from the arena; if any piece fails, the arena is rewound to where loading
 * began and the track globals are cleared. With g_MirrorTrack set, x is negated, triangle winding
 * is reversed and group boxes are flipped.
 */
#include "race/track_geometry.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "common/le_reader.h"
#include "console/debug_print.h"
#include "data/arena.h"
#include "data/lzhuf.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "data/rom_stream.h"
#include "data/rom_transfer.h"
#include "frontend/game_data.h"
#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/track_section.h"
#include "render/gbi_builders.h"
#include "render/scene_lists.h"
#include "world/effects/effect_helpers.h"
#include "world/objects/transform_scripts.h"

TrackPieceNode* g_TrackPieces = nullptr;
TrackPieceRecord* g_Track = nullptr;
GbiCommand* g_TexScrollDL = nullptr;
GbiCommand* g_TileScrollDL = nullptr;
GbiCommand* g_TileNoiseDL = nullptr;
// These vertex and block figures come from the first piece only.
Vtx* g_TrackVertices = nullptr;
uint32_t g_TrackVertexCount = 0;
uint32_t g_TrackVertexGroupCount = 0;
uint32_t g_TrackColourEntryCount = 0;
uint32_t g_TrackArenaBytes = 0;
// The two banks that tokens 12 and 13 draw from; a bank with no entries makes those tokens emit
// nothing.
SharedTextureBank g_SharedTextureBanks[2] = {};

namespace {

// Set on every texel address passed to the texture commands in this file.
constexpr uint32_t kTexelFlag = 0x80000000;
// Texel formats of the texture commands, by texture kind.
constexpr uint32_t kFormatIndexed4 = 0;
constexpr uint32_t kFormatIndexed8 = 1;
constexpr uint32_t kFormatDirect16 = 2;
constexpr uint32_t kDebugTextureCheat = 2;
// The most vertices one token loads; triangle entries are 5-bit indices (0 to 31), so no block can
// be addressed past 32.
constexpr int kMaxTokenVertices = 32;
// Each group's box takes eight vertices, which the vertex capacity reserves on top of the header's
// count.
constexpr int kBoxVertices = 8;

// The 32 × 32 4-bit checker every texture becomes under the debug cheat.
struct DebugTexture {
    uint8_t texels[32 * 32 / 2];
    uint16_t palette[16];
};

// Two 4-bit indices per byte; 8 × 8 squares alternate between palette entries 0 and 1, so (x 8, y
// 0) is entry 1 and (x 8, y 8) is entry 0.
constexpr DebugTexture MakeDebugTexture()
{
    DebugTexture t{};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; x += 2) {
            uint8_t index = ((x / 8 + y / 8) & 1) ? 1 : 0;
            t.texels[(y * 32 + x) / 2] = static_cast<uint8_t>(index << 4 | index);
        }
    }
    t.palette[0] = 0xF83F;  // magenta
    t.palette[1] = 0xFFFF;  // white
    return t;
}

CONSOLE_STATIC DebugTexture g_debugTexture = MakeDebugTexture();

// The one-shot texture list of the pieces loaded so far; published when the
// whole track has loaded.
GbiCommand* g_pendingOneShot = nullptr;

struct TrackFile {
    // The size is the rest of the image window, or the ROM file's own size when FileOfTrack can
    // match it.
    uint32_t start = 0;  // image address
    uint32_t size = 0;
};

// The header at the start of each piece; offsets are from the file's start.
struct TrackPieceHeader {
    uint32_t next;              // +0  0 = last piece
    uint32_t groupHeaders;      // +4
    uint32_t groupCount;        // +8
    uint32_t unused12;          // +12
    uint32_t textureTable;      // +16 LZHUF
    uint32_t textureCount;      // +20
    uint32_t textureData;       // +24 LZHUF
    uint32_t textureDataSize;   // +28
    uint32_t dataBlock;         // +32 LZHUF
    uint32_t dataBlockSize;     // +36
    uint32_t vertexBlockCount;  // +40
    uint32_t vertexCount;       // +44
    uint32_t compactCount;      // +48
    uint32_t mesh;              // +52 inside the data block
    uint32_t texCoords;         // +56 LZHUF
    uint32_t texCoordBytes;     // +60
    uint32_t tokens;            // +64 the TrackTokenStream, LZHUF
    uint32_t unused68;          // +68
    uint32_t word72;            // +72
    uint32_t word76;            // +76
};
// Header reads and bound checks use kTrackPieceHeaderSize, so the struct must be exactly that
// size.
static_assert(sizeof(TrackPieceHeader) == kTrackPieceHeaderSize);

// Always false, so callers can log and fail in one return.
bool Refuse(const char* why)
{
    DebugPrintf("LoadTrackPiece: %s\n", why);
    return false;
}

uint64_t ArenaRoom()
{
    // g_BankTop bounds the arena from above; an arena that has already reached it has no room.
    return g_BankTop > g_ArenaPtr ? g_BankTop - g_ArenaPtr : 0;
}

// Arena memory for something a file sizes; null (logged) when it would not
// fit below the resource banks.
template <typename T> T* Take(uint64_t bytes, const char* what)
{
    // The room check uses the size rounded up to kArenaAlign (13 bytes with an 8-byte alignment
    // counts as 16), while ArenaAlloc is given the byte count asked for.
    uint64_t rounded = (bytes + kArenaAlign - 1) & ~static_cast<uint64_t>(kArenaAlign - 1);
    if (rounded > ArenaRoom()) {
        DebugPrintf("LoadTrackPiece: no room for the %s (%llu bytes)\n", what,
                    static_cast<unsigned long long>(bytes));
        return nullptr;
    }
    return static_cast<T*>(ArenaAlloc(static_cast<uint32_t>(bytes)));
}

// Display lists written at the arena top and claimed when done.
class TopLists {
public:
    // Commands are written straight above the arena pointer without allocating, so nothing may
    // take arena memory between Begin and Claim or it would be written over.
    void Begin()
    {
        start_ = static_cast<GbiCommand*>(ArenaTop());
        used_ = 0;
        room_ = (ArenaRoom() & ~static_cast<uint64_t>(kArenaAlign - 1)) / sizeof(GbiCommand);
        ok_ = true;
    }
    GbiCommand* Here() const { return start_ + used_; }
    uint32_t HereAddress() const { return console::ToConsole(Here()); }
    // A full buffer drops the command and clears ok_, so an overflow is reported at ok() or Claim
    // rather than on each Put.
    void Put(GbiCommand command)
    {
        if (used_ >= room_) {
            ok_ = false;
            return;
        }
        start_[used_++] = command;
    }
    bool ok() const { return ok_; }
    // Allocates exactly the commands written, which makes them part of the arena; on overflow
    // nothing is claimed.
    bool Claim()
    {
        if (!ok_)
            return Refuse("no room for the display lists");
        MainArenaAlloc(static_cast<uint32_t>(used_ * sizeof(GbiCommand)));
        return true;
    }

private:
    GbiCommand* start_ = nullptr;
    uint64_t used_ = 0;
    uint64_t room_ = 0;
    bool ok_ = true;
};

// The piece's token stream, read through the streaming LZHUF decoder; once
// it runs past its end every read after is flagged.
struct TrackTokenStream {
    // Sticky: once set it stays set for the rest of the piece.
    bool truncated = false;

    uint8_t Byte()
    {
        uint8_t b = TrackTokenByte();
        // The end is checked after every byte, so a token whose operands run past the stream is
        // caught even when its first byte was read whole.
        truncated = truncated || LzhufStreamEnded();
        return b;
    }
    uint16_t U16()
    {
        // Little-endian; the low byte is read in its own statement so that it is taken from the
        // stream first.
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
};

// All state of one piece's load. lists holds two console addresses per texture: the full list,
// then the list without the palette load.
struct Piece {
    TrackFile file;
    TrackPieceHeader h{};
    TextureEntry* textures = nullptr;
    uint8_t* textureData = nullptr;
    uint32_t* lists = nullptr;  // full, texels-only per entry
    uint8_t* dataBlock = nullptr;
    uint8_t* texCoords = nullptr;
    uint32_t texCoordPairs = 0;
    VertexBlock* blocks = nullptr;
    uint32_t blocksUsed = 0;
    // One vertex count per block, handed to ComputeTrackNormals; it lives on the host heap, not in
    // the arena.
    std::vector<uint8_t> blockVertexCounts;
    Vtx* vertices = nullptr;
    uint64_t vertexCapacity = 0;
    uint32_t verticesUsed = 0;
    int16_t* compact = nullptr;
    uint32_t compactUsed = 0;
    TrackGroupRecord* groups = nullptr;
    TrackPieceRecord* record = nullptr;
    TopLists out;
    uint32_t lastPalette = 0;
    bool paletteLoaded = false;
    int32_t origin[3] = {};
    TrackTokenStream tokens;
    // These counts feed only the debug log.
    uint32_t tokenCount = 0, extraCount = 0, textureLoads = 0;
};

// A slot out of range, or a start outside the image window, gives a zero file, which
// LoadTrackPiece refuses. Otherwise the size is the rest of the image, cut down to the ROM file
// table's size when that entry has the same start and a smaller non-zero size.
TrackFile FileOfTrack(int32_t track)
{
    TrackFile file;
    if (track < 0 || track >= kTrackFileSlots)
        return file;
    file.start = g_TrackFiles[track];
    uint64_t imageSize = console::WindowSize(console::kImageWindow);
    if (file.start < console::kImageBase || file.start - console::kImageBase >= imageSize)
        return TrackFile{};
    uint64_t imageLeft = imageSize - (file.start - console::kImageBase);
    file.size = static_cast<uint32_t>(imageLeft);
    int index = RomTrackFileIndex(track);
    if (index >= 0 && g_RomFileAddress[index] == file.start && g_RomFileSize[index] != 0 &&
        g_RomFileSize[index] < file.size)
        file.size = g_RomFileSize[index];
    return file;
}

// Fields are read little-endian one by one; the two unused words are skipped, so they keep the
// zero of Piece's h{}.
bool ReadPieceHeader(uint32_t address, TrackPieceHeader* h)
{
    uint8_t bytes[kTrackPieceHeaderSize] = {};
    RomReadAligned(address, bytes, sizeof bytes);
    LeReader r(bytes, sizeof bytes);
    h->next = r.U32();
    h->groupHeaders = r.U32();
    h->groupCount = r.U32();
    r.Skip(4);
    h->textureTable = r.U32();
    h->textureCount = r.U32();
    h->textureData = r.U32();
    h->textureDataSize = r.U32();
    h->dataBlock = r.U32();
    h->dataBlockSize = r.U32();
    h->vertexBlockCount = r.U32();
    h->vertexCount = r.U32();
    h->compactCount = r.U32();
    h->mesh = r.U32();
    h->texCoords = r.U32();
    h->texCoordBytes = r.U32();
    h->tokens = r.U32();
    r.Skip(4);
    h->word72 = r.U32();
    h->word76 = r.U32();
    return r.ok();
}

// The group table holds the opaque groups, then the translucent ones (their
// count is header word 72); the token stream carries both in that order.
uint64_t AllGroups(const TrackPieceHeader& h)
{
    // Summed in 64 bits so two large counts cannot wrap.
    return uint64_t{h.groupCount} + h.word72;
}

bool InFile(const TrackFile& f, uint64_t offset, uint64_t length)
{
    // Both arguments are 64-bit, so offset plus length cannot wrap before the comparison.
    return offset + length <= f.size;
}

// mended: every offset and count of the header is checked against the file
// and the data block before anything is read through it.
bool CheckHeader(const Piece& p, uint32_t pieceOffset)
{
    const TrackPieceHeader& h = p.h;
    const TrackFile& f = p.file;
    if (!InFile(f, h.groupHeaders, kTrackGroupHeaderSize * AllGroups(h)))
        return Refuse("the group headers lie outside the file");
    // Only each packed block's start is checked here; its length is bounded when Unpack gives the
    // decoder only the bytes left in the file.
    uint32_t packed[] = {h.textureTable, h.textureData, h.dataBlock, h.texCoords, h.tokens};
    for (uint32_t offset : packed) {
        if (offset >= f.size)
            return Refuse("a packed block lies outside the file");
    }
    // The mesh must start inside the data block at a multiple of 4 from its start, with room for a
    // whole CollisionMesh; FinishPiece reads it there without further checks.
    if (h.mesh < h.dataBlock || (h.mesh - h.dataBlock) % 4 != 0 ||
        uint64_t{h.mesh - h.dataBlock} + sizeof(CollisionMesh) > h.dataBlockSize)
        return Refuse("the collision mesh lies outside the data block");
    // A chain that does not move forward through the file would never end.
    if (h.next != 0 && (h.next <= pieceOffset || !InFile(f, h.next, kTrackPieceHeaderSize)))
        return Refuse("the next piece does not lie further on in the file");
    return true;
}

bool Unpack(const Piece& p, uint32_t offset, void* dst, uint32_t size, const char* what)
{
    // An empty block needs no decoding and never touches its offset.
    if (size == 0)
        return true;
    // The decoder reads only up to the end of the file.
    const void* src = console::ToHost(p.file.start + offset);
    // The piece is refused unless exactly `size` bytes come out.
    if (LzhufDecodeBuffer(src, p.file.size - offset, dst, size) != size) {
        DebugPrintf("LoadTrackPiece: the %s ends early\n", what);
        return false;
    }
    return true;
}

uint32_t PixelSize(uint8_t code)
{
    // A code of 0 stands for 256, so sizes 1 to 256 fit a byte.
    return code == 0 ? 256 : code;
}

// A 32 × 32 4-bit texture needs 512 bytes; an odd pixel count rounds up a byte. Direct and unknown
// kinds count two bytes per pixel.
uint64_t TexelBytes(const TextureEntry& e)
{
    uint64_t pixels = uint64_t{PixelSize(e.widthCode)} * PixelSize(e.heightCode);
    switch (e.kind) {
    case kTextureIndexed8:
        return pixels;
    case kTextureIndexed4:
        return (pixels + 1) / 2;
    default:
        return pixels * 2;
    }
}

uint32_t PaletteBytes(uint8_t kind)
{
    // 256 or 16 entries of two bytes each; direct textures have no palette.
    return kind == kTextureIndexed8 ? 256 * 2 : kind == kTextureIndexed4 ? 16 * 2 : 0;
}

// Reads entry i field by field and makes its offsets console addresses.
// mended: an entry whose texels or palette do not lie wholly inside the
// texture data is refused.
bool PrepareTextureEntry(Piece& p, uint32_t i)
{
    // The packed file bytes and the decoded entry share this memory, so every field is read into a
    // local before any is written.
    TextureEntry& e = p.textures[i];
    LeReader r(&e, kTextureEntrySize);
    uint8_t width = r.U8();
    uint8_t height = r.U8();
    uint8_t kind = r.U8();
    r.Skip(1);
    uint32_t texels = r.U32();
    uint32_t palette = r.U32();
    e.widthCode = width;
    e.heightCode = height;
    e.kind = kind;
    uint32_t base = console::ToConsole(p.textureData);
    bool known = kind >= kTextureIndexed8 && kind <= kTextureDirect16;
    if (known && uint64_t{texels} + TexelBytes(e) > p.h.textureDataSize)
        return Refuse("a texture's texels lie outside the texture data");
    if (known && uint64_t{palette} + PaletteBytes(kind) > p.h.textureDataSize)
        return Refuse("a texture's palette lies outside the texture data");
    // An offset at or past the end of the data becomes 0. This matters for unknown kinds, which
    // skip the checks above, and for a direct texture's palette, which has no bytes.
    e.texels = texels < p.h.textureDataSize ? base + texels : 0;
    e.palette = palette < p.h.textureDataSize ? base + palette : 0;
    return true;
}

// The texture command of entry e with its texels and format.
GbiCommand SetEntryTexture(const TextureEntry& e, uint32_t format)
{
    return dl::SetTexture(e.texels | kTexelFlag, e.widthCode, e.heightCode, format);
}

// The full list and the texels-only list of entry i; the texels-only list is
// the tail of the full one.
void BuildTextureLists(Piece& p, uint32_t i, const GbiCommand* emptyList)
{
    // The texels-only list of an indexed texture starts one command after the full list, skipping
    // the palette load.
    const TextureEntry& e = p.textures[i];
    uint32_t* lists = p.lists + 2 * i;
    uint32_t full = p.out.HereAddress();
    // Under the cheat each entry gets its own three-command list, all pointing at the one shared
    // checker texture and palette.
    if (g_RaceCheatFlags & kDebugTextureCheat) {
        p.out.Put(dl::SetTlut16(console::ToConsole(g_debugTexture.palette)));
        p.out.Put(dl::SetTexture(console::ToConsole(g_debugTexture.texels) | kTexelFlag, 32, 32));
        p.out.Put(dl::End());
        lists[0] = full;
        lists[1] = full + sizeof(GbiCommand);
        return;
    }
    switch (e.kind) {
    case kTextureIndexed8:
    case kTextureIndexed4:
        if (e.kind == kTextureIndexed8) {
            p.out.Put(dl::SetTlut256(e.palette));
            p.out.Put(SetEntryTexture(e, kFormatIndexed8));
        } else {
            p.out.Put(dl::SetTlut16(e.palette));
            p.out.Put(SetEntryTexture(e, kFormatIndexed4));
        }
        p.out.Put(dl::End());
        lists[0] = full;
        lists[1] = full + sizeof(GbiCommand);
        return;
    case kTextureDirect16:
        p.out.Put(dl::SetOtherModeH(kModeTlut, kTlutNone));
        p.out.Put(SetEntryTexture(e, kFormatDirect16));
        p.out.Put(dl::End());
        // A direct texture's two lists are one list, so the texture mode is set even when the
        // previous palette matches.
        lists[0] = lists[1] = full;
        return;
    default:
        // mended: an entry of an unknown kind had no lists, and a token
        // naming it called whatever its list words held.
        DebugPrintf("LoadTrackPiece: texture %u has unknown kind %u\n", i, e.kind);
        // Both lists point at the piece's empty list, so a token naming this entry calls a list
        // that only ends.
        lists[0] = lists[1] = console::ToConsole(emptyList);
        return;
    }
}

bool LoadTextures(Piece& p)
{
    uint32_t count = p.h.textureCount;
    p.textures = Take<TextureEntry>(uint64_t{count} * kTextureEntrySize, "texture table");
    if (!p.textures || !Unpack(p, p.h.textureTable, p.textures, count * kTextureEntrySize, "texture table"))
        return false;
    p.textureData = Take<uint8_t>(p.h.textureDataSize, "texture data");
    if (!p.textureData || !Unpack(p, p.h.textureData, p.textureData, p.h.textureDataSize, "texture data"))
        return false;
    // Two 4-byte console addresses per texture.
    p.lists = Take<uint32_t>(uint64_t{count} * 8, "texture list table");
    if (!p.lists)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!PrepareTextureEntry(p, i))
            return false;
    }

    p.out.Begin();
    // The first command of the piece's lists: one End shared by every entry of unknown kind.
    const GbiCommand* emptyList = p.out.Here();
    p.out.Put(dl::End());
    for (uint32_t i = 0; i < count; ++i)
        BuildTextureLists(p, i, emptyList);
    // The one-shot list loads every texture of the track once; a later
    // piece's list first runs the lists of the pieces before it.
    GbiCommand* oneShot = p.out.Here();
    // The first piece has nothing to chain to, since LoadTrackGeometry clears g_pendingOneShot
    // before loading.
    if (g_pendingOneShot)
        p.out.Put(dl::Call(console::ToConsole(g_pendingOneShot)));
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = p.textures[i].kind;
        // Unknown kinds are left out, so the one-shot list loads only real textures.
        if (kind >= kTextureIndexed8 && kind <= kTextureDirect16)
            p.out.Put(dl::Call(p.lists[2 * i]));
    }
    p.out.Put(dl::End());
    if (!p.out.Claim())
        return false;
    // The chain moves on only after Claim succeeds, so a failed piece never becomes part of it.
    g_pendingOneShot = oneShot;
    return true;
}

// Each allocation is attempted only if the one before it succeeded, so any failure leaves record
// null and the piece refused.
bool AllocatePiece(Piece& p)
{
    const TrackPieceHeader& h = p.h;
    p.dataBlock = Take<uint8_t>(h.dataBlockSize, "data block");
    if (!p.dataBlock || !Unpack(p, h.dataBlock, p.dataBlock, h.dataBlockSize, "data block"))
        return false;
    // quirk: four times the table's size is taken, as the original loader did.
    p.texCoords = Take<uint8_t>(uint64_t{h.texCoordBytes} * 4, "texture coordinates");
    if (!p.texCoords || !Unpack(p, h.texCoords, p.texCoords, h.texCoordBytes, "texture coordinates"))
        return false;
    // Each coordinate pair is two 16-bit values: 400 bytes give 100 pairs, and a trailing partial
    // pair is never named.
    p.texCoordPairs = h.texCoordBytes / 4;
    p.blocks = Take<VertexBlock>(uint64_t{h.vertexBlockCount} * sizeof(VertexBlock), "vertex-block table");
    // For 1000 vertices and 10 groups this is 1080: the header's count plus eight box corners per
    // group.
    p.vertexCapacity = uint64_t{h.vertexCount} + uint64_t{kBoxVertices} * AllGroups(h);
    p.vertices = p.blocks ? Take<Vtx>(p.vertexCapacity * sizeof(Vtx), "vertices") : nullptr;
    // Three 16-bit coordinates per compact vertex.
    p.compact = p.vertices ? Take<int16_t>(uint64_t{h.compactCount} * 6, "compact vertices") : nullptr;
    p.groups = p.compact ? Take<TrackGroupRecord>(AllGroups(h) * 40, "group records") : nullptr;
    p.record = p.groups ? Take<TrackPieceRecord>(sizeof(TrackPieceRecord), "piece record") : nullptr;
    if (!p.record)
        return false;
    // One count per block in the header, filled in the order TakeBlock uses the blocks.
    p.blockVertexCounts.assign(h.vertexBlockCount, 0);
    return true;
}

struct TriangleEntries {
    uint32_t a, b, c;
};

// Three 5-bit indices, in bits 10–14, 5–9 and 0–4: 0x0443 gives a 1, b 2, c 3. Mirroring swaps a
// and b to reverse the winding, since x is negated.
TriangleEntries Triangle(uint16_t packed)
{
    uint32_t a = (packed >> 10) & 31;
    uint32_t b = (packed >> 5) & 31;
    uint32_t c = packed & 31;
    if (g_MirrorTrack)
        std::swap(a, b);
    return {a, b, c};
}

GbiCommand Tri1(TriangleEntries t)
{
    return dl::Tri1(t.a, t.b, t.c);
}

// Negation without overflow: the most negative value stays as it is.
int32_t Negated(int32_t v)
{
    // Done in unsigned arithmetic so that the most negative value does not overflow.
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}

// A box corner relative to the origin, cut to 16 bits as the vertex holds it.
int16_t Relative(int32_t corner, int32_t origin)
{
    // The difference is worked out in unsigned arithmetic and then cut to 16 bits: a corner of
    // 70000 from an origin of 0 becomes 4464.
    return static_cast<int16_t>(static_cast<uint32_t>(corner) - static_cast<uint32_t>(origin));
}

int16_t MirroredX(uint16_t x)
{
    int16_t value = static_cast<int16_t>(x);
    return g_MirrorTrack ? static_cast<int16_t>(-value) : value;
}

// Each block records its vertex address and the origin of the group it belongs to.
bool TakeBlock(Piece& p, uint32_t address, uint32_t count)
{
    if (p.blocksUsed >= p.h.vertexBlockCount)
        return Refuse("more vertex blocks than the header holds");
    VertexBlock& block = p.blocks[p.blocksUsed];
    block.vertices = address;
    for (int k = 0; k < 3; ++k)
        block.origin[k] = p.origin[k];
    p.blockVertexCounts[p.blocksUsed++] = static_cast<uint8_t>(count);
    return true;
}

// mended: a vertex count above the 32 a block can hold (or one that passes
// the buffers the header sized) is refused instead of overrunning them.
bool TokenVertices(Piece& p)
{
    // Each vertex takes ten stream bytes: x, y and z as 16-bit values, a texture-coordinate index,
    // then three colour bytes. Alpha is 0, and s and t are copied unmirrored from the coordinate
    // table.
    uint32_t n = p.tokens.Byte();
    // A count of 1 to 32 that still fits the capacity the header sized.
    if (n == 0 || n > kMaxTokenVertices || p.verticesUsed + n > p.vertexCapacity)
        return Refuse("a vertex token holds more vertices than there is room for");
    Vtx* first = p.vertices + p.verticesUsed;
    for (uint32_t i = 0; i < n; ++i) {
        Vtx& v = first[i];
        v.x = MirroredX(p.tokens.U16());
        v.y = static_cast<int16_t>(p.tokens.U16());
        v.z = static_cast<int16_t>(p.tokens.U16());
        v.flag = 0;
        uint8_t coordinate = p.tokens.Byte();
        if (coordinate >= p.texCoordPairs)
            return Refuse("a vertex names a texture coordinate that does not exist");
        std::memcpy(&v.s, p.texCoords + 4 * coordinate, 2);
        std::memcpy(&v.t, p.texCoords + 4 * coordinate + 2, 2);
        v.rgba[0] = p.tokens.Byte();
        v.rgba[1] = p.tokens.Byte();
        v.rgba[2] = p.tokens.Byte();
        v.rgba[3] = 0;
    }
    p.verticesUsed += n;
    uint32_t address = console::ToConsole(first);
    p.out.Put(dl::Vertices(address, n));
    return TakeBlock(p, address, n);
}

bool TokenCompactVertices(Piece& p)
{
    // Collision-only vertices: three 16-bit coordinates each and no display command. Only a block
    // is recorded, with kVertexBlockCompact added to its address.
    uint32_t n = p.tokens.Byte();
    if (n == 0 || n > kMaxTokenVertices || p.compactUsed + n > p.h.compactCount)
        return Refuse("a compact vertex token holds more vertices than there is room for");
    int16_t* first = p.compact + 3 * p.compactUsed;
    for (uint32_t i = 0; i < n; ++i) {
        first[3 * i] = MirroredX(p.tokens.U16());
        first[3 * i + 1] = static_cast<int16_t>(p.tokens.U16());
        first[3 * i + 2] = static_cast<int16_t>(p.tokens.U16());
    }
    p.compactUsed += n;
    return TakeBlock(p, console::ToConsole(first) | kVertexBlockCompact, n);
}

const TextureEntry* TextureAt(Piece& p, uint32_t k)
{
    // Logs and gives null; the caller then refuses the piece.
    if (k >= p.h.textureCount) {
        Refuse("a token names a texture that does not exist");
        return nullptr;
    }
    return &p.textures[k];
}

bool TokenTexture(Piece& p)
{
    uint32_t k = p.tokens.Byte();
    const TextureEntry* e = TextureAt(p, k);
    if (!e)
        return false;
    // The palette load is skipped only when this group has already loaded the same palette; groups
    // and token 11 clear paletteLoaded.
    bool samePalette = p.paletteLoaded && e->palette == p.lastPalette;
    p.out.Put(dl::Call(p.lists[2 * k + (samePalette ? 1 : 0)]));
    p.lastPalette = e->palette;
    p.paletteLoaded = true;
    return true;
}

bool AllTrianglesKept()
{
    // A single view keeps every triangle. With split screens only triangles flagged 0x08 (0x88 for
    // pairs) are kept, and the route mask still applies.
    return g_NumViews == 1;
}

void TokenTriangle(Piece& p)
{
    uint8_t flags = p.tokens.Byte();
    uint16_t packed = p.tokens.U16();
    if ((AllTrianglesKept() || (flags & 0x08)) && (flags & g_RouteMask))
        p.out.Put(Tri1(Triangle(packed)));
    // Every triangle token is counted for the log, drawn or not.
    ++p.extraCount;
}

void TokenTrianglePair(Piece& p)
{
    uint8_t flags = p.tokens.Byte();
    uint16_t first = p.tokens.U16();
    uint16_t second = p.tokens.U16();
    ++p.extraCount;
    // The low nibble holds the first triangle's route bits and the high nibble the second's. Flags
    // 0x31 with a route mask of 1 turn both on and emit one Tri2.
    if (!AllTrianglesKept() && !(flags & 0x88))
        return;
    bool firstOn = (flags & g_RouteMask) != 0;
    bool secondOn = ((flags >> 4) & g_RouteMask) != 0;
    if (firstOn && secondOn) {
        TriangleEntries t0 = Triangle(first), t1 = Triangle(second);
        p.out.Put(dl::Tri2(t0.a, t0.b, t0.c, t1.a, t1.b, t1.c));
        ++p.textureLoads;
    } else if (firstOn) {
        p.out.Put(Tri1(Triangle(first)));
    } else if (secondOn) {
        p.out.Put(Tri1(Triangle(second)));
    }
}

// k names a vertex of the last loaded block, and its coordinates are set to half of table pair m's
// values; an s of -6 becomes -3.
bool TokenModifyVertex(Piece& p)
{
    uint32_t k = p.tokens.Byte();
    uint32_t m = p.tokens.Byte();
    if (m >= p.texCoordPairs)
        return Refuse("a token names a texture coordinate that does not exist");
    int16_t s, t;
    std::memcpy(&s, p.texCoords + 4 * m, 2);
    std::memcpy(&t, p.texCoords + 4 * m + 2, 2);
    // mended: each half is cut to its 16 bits; a negative t filled the s half
    // with its sign bits.
    p.out.Put(dl::ModifyTexCoords(k, s / 2, t / 2));
    return true;
}

void TokenSharedTexture(Piece& p, int bankIndex)
{
    // An index past the bank still uses up its operand byte and emits nothing.
    uint32_t k = p.tokens.Byte();
    ++p.textureLoads;
    const SharedTextureBank& bank = g_SharedTextureBanks[bankIndex];
    if (!bank.entries || k >= bank.count)
        return;
    const SharedTextureEntry& e = bank.entries[k];
    uint32_t palette = bank.base + e.palette;
    if (!p.paletteLoaded || palette != p.lastPalette) {
        p.out.Put(dl::SetTlut256(palette));
        p.lastPalette = palette;
        p.paletteLoaded = true;
    }
    // mended: sizes outside 1..256 no longer spill into the neighbouring
    // fields of the command (256 is written as 0, as the command reads it).
    bool sizeFits = e.width > 0 && e.width <= 256 && e.height > 0 && e.height <= 256;
    // At most 2048 texels: 64 × 32 is loaded, while 64 × 64 leaves the texture command out.
    if (sizeFits && e.width * e.height < 2049) {
        p.out.Put(dl::SetTexture((bank.base + e.texels) | kTexelFlag, static_cast<uint32_t>(e.width),
                                 static_cast<uint32_t>(e.height), kFormatIndexed8));
    }
}

bool TokenTwoTextures(Piece& p)
{
    uint32_t k1 = p.tokens.Byte();
    uint32_t k2 = p.tokens.Byte();
    const TextureEntry* e1 = TextureAt(p, k1);
    // The second index is looked up only when the first exists, so a single refusal is logged.
    const TextureEntry* e2 = e1 ? TextureAt(p, k2) : nullptr;
    if (!e2)
        return false;
    p.out.Put(dl::SetOtherModeH(kModeTlut, kTlutNone));
    // The two textures take formats 2 and 1 whatever their kinds.
    p.out.Put(dl::SetTextureTinted(e1->texels | kTexelFlag, e1->widthCode, e1->heightCode, 2));
    p.out.Put(dl::SetTextureTinted(e2->texels | kTexelFlag, e2->widthCode, e2->heightCode, 1));
    ++p.textureLoads;
    return true;
}

// How much each token adds to the logged token count.
uint32_t TokenWeight(uint8_t t)
{
    // Weights for the debug token count only; they do not affect conversion.
    switch (t) {
    case 3:
        return 4;
    case 4:
        return 3;
    case 5:
        return 5;
    case 6:
    case 7:
    case 9:
        return 1;
    default:
        return 2;
    }
}

bool ConvertToken(Piece& p, uint8_t t)
{
    p.tokenCount += TokenWeight(t);
    // Each case reads exactly its token's operand bytes. Tokens 14 to 17 and above 20 read none.
    switch (t) {
    case 1:  // vertices
        return TokenVertices(p);
    case 2:  // texture
        return TokenTexture(p);
    case 3: {  // primitive colour
        uint32_t r = p.tokens.Byte(), g = p.tokens.Byte(), b = p.tokens.Byte();
        // The primitive colour's alpha is 128.
        p.out.Put(dl::SetPrimColor(r << 24 | g << 16 | b << 8 | 128));
        return true;
    }
    case 4:
        TokenTriangle(p);
        return true;
    case 5:
        TokenTrianglePair(p);
        return true;
    case 6:
    case 7:
        p.out.Put(dl::PipeSync());
        return true;
    case 8:  // collision-only vertices
        return TokenCompactVertices(p);
    case 9:
        return TokenModifyVertex(p);
    case 10:
        p.out.Put(dl::Call(console::ToConsole(g_TexScrollDL)));
        return true;
    case 11:
        p.out.Put(dl::SetTileSize(0, 0, 0, 0, 0));
        // After this token the next texture loads its palette again.
        p.paletteLoaded = false;
        return true;
    case 12:
    case 13:
        TokenSharedTexture(p, t - 12);
        return true;
    case 18:
        p.out.Put(dl::Call(console::ToConsole(g_TileNoiseDL)));
        return true;
    case 19:
        p.out.Put(dl::SetTileSize(0, 0, 0, 0, 0));
        return true;
    case 20:
        return TokenTwoTextures(p);
    default:  // 14 to 17 and above 20: nothing
        return true;
    }
}

bool ReadGroupHeader(Piece& p, uint32_t g, TrackGroupRecord* record)
{
    uint8_t bytes[kTrackGroupHeaderSize];
    // CheckHeader has already held the whole group table inside the file, so every header read
    // here lies in it.
    RomCopy(p.file.start + p.h.groupHeaders + g * kTrackGroupHeaderSize, bytes, sizeof bytes);
    LeReader r(bytes, sizeof bytes);
    int32_t origin[3], corner1[3], corner2[3];
    for (int32_t& v : origin)
        v = r.S32();
    for (int32_t& v : corner1)
        v = r.S32();
    for (int32_t& v : corner2)
        v = r.S32();
    if (!r.ok())
        return false;
    for (int k = 0; k < 3; ++k) {
        record->origin[k] = origin[k];
        record->corner1[k] = corner1[k];
        record->corner2[k] = corner2[k];
    }
    // Negating x and swapping the corners keeps them in the same order along x.
    if (g_MirrorTrack) {
        record->origin[0] = Negated(origin[0]);
        record->corner1[0] = Negated(corner2[0]);
        record->corner2[0] = Negated(corner1[0]);
    }
    return true;
}

// The group's list opens with its eight box corners and the cull test.
bool BeginGroup(Piece& p, const TrackGroupRecord& record)
{
    // Corner i takes x, y and z from corner2 where bits 0, 1 and 2 are set: i = 5 gives corner2's
    // x, corner1's y and corner2's z, each relative to the group origin.
    if (p.verticesUsed + kBoxVertices > p.vertexCapacity)
        return Refuse("no vertices left for a group's box");
    Vtx* box = p.vertices + p.verticesUsed;
    for (int i = 0; i < kBoxVertices; ++i) {
        const int32_t* xCorner = (i & 1) ? record.corner2 : record.corner1;
        const int32_t* yCorner = ((i >> 1) & 1) ? record.corner2 : record.corner1;
        const int32_t* zCorner = ((i >> 2) & 1) ? record.corner2 : record.corner1;
        box[i] = Vtx{};
        box[i].x = Relative(xCorner[0], record.origin[0]);
        box[i].y = Relative(yCorner[1], record.origin[1]);
        box[i].z = Relative(zCorner[2], record.origin[2]);
    }
    p.verticesUsed += kBoxVertices;
    p.out.Put(dl::Vertices(console::ToConsole(box), kBoxVertices));
    // The cull test runs over the eight box vertices just loaded.
    p.out.Put(dl::CullDl(0, kBoxVertices));
    return true;
}

bool ConvertGroups(Piece& p)
{
    // The stream is read only up to the end of its file.
    LzhufStreamOpenBuffer(console::ToHost(p.file.start + p.h.tokens), p.file.size - p.h.tokens);
    // One TopLists run holds every group's list; each group's list starts where the previous one
    // ended.
    p.out.Begin();
    // The header check holds every group header inside the file, so the count
    // fits.
    const auto total = static_cast<uint32_t>(AllGroups(p.h));
    for (uint32_t g = 0; g < total; ++g) {
        RomStreamWait();
        TrackGroupRecord& record = p.groups[g];
        if (!ReadGroupHeader(p, g, &record))
            return Refuse("a group header lies outside the file");
        record.displayList = p.out.HereAddress();
        for (int k = 0; k < 3; ++k)
            p.origin[k] = record.origin[k];
        // mended: the last palette is forgotten at each group, since a group
        // whose box is off screen skips its commands and the next group must
        // load its own palette.
        p.paletteLoaded = false;
        if (!BeginGroup(p, record))
            return false;
        for (;;) {
            // Truncation is checked after the token byte and again after its operands, so a stream
            // that ends anywhere refuses the piece rather than converting bytes past its end.
            uint8_t t = p.tokens.Byte();
            if (p.tokens.truncated)
                return Refuse("the token stream ends inside a group");
            // Token 0 ends the group's list.
            if (t == 0)
                break;
            if (!ConvertToken(p, t))
                return false;
            if (p.tokens.truncated)
                return Refuse("the token stream ends inside a token");
        }
        p.out.Put(dl::End());
        // An overflow is caught at the end of the group that caused it, so no later group is
        // converted.
        if (!p.out.ok())
            return Refuse("no room for the group display lists");
    }
    RomStreamWait();
    return p.out.Claim();
}

bool FinishPiece(Piece& p, bool first)
{
    // CheckHeader placed the mesh inside the data block at a 4-byte step from its start.
    auto* mesh = reinterpret_cast<CollisionMesh*>(p.dataBlock + (p.h.mesh - p.h.dataBlock));
    mesh->vertexBlocks = console::ToConsole(p.blocks);
    TrackPieceRecord& record = *p.record;
    record = TrackPieceRecord{};
    record.mesh.set(mesh);
    record.groups.set(p.groups);
    record.groupCount = p.h.groupCount;
    record.translucentCount = p.h.word72;
    record.marker = p.h.word76;
    if (first) {
        g_TrackVertices = p.vertices;
        g_TrackVertexCount = static_cast<uint32_t>(p.verticesUsed);
        g_TrackVertexGroupCount = p.blocksUsed;
    }
    if (!ComputeTrackNormals(mesh, p.dataBlock, p.h.dataBlockSize, p.blockVertexCounts.data(), p.blocksUsed))
        return false;
    // The script's words are counted by its opcode; they may run at most to
    // the end of the data block.
    if (mesh->script != 0)
        record.scriptWords = (console::ToConsole(p.dataBlock) + p.h.dataBlockSize - mesh->script) / 4;
    if (first) {
        // The table has no count of its own: the entries run at most to the
        // end of the data block.
        const uint32_t at = mesh->colourEntries ? mesh->colourEntries - console::ToConsole(p.dataBlock) : 0;
        // Eight bytes per entry: entries starting 0x200 into a 0x400-byte block give 64.
        g_TrackColourEntryCount = mesh->colourEntries ? (p.h.dataBlockSize - at) / 8 : 0;
    }
    DebugPrintf("%d tokens, %d size (extra %d)\n", static_cast<int>(p.tokenCount),
                static_cast<int>(p.verticesUsed * sizeof(Vtx)), static_cast<int>(p.extraCount));
    DebugPrintf("%d texture loads\n", static_cast<int>(p.textureLoads));
    return true;
}

// Seven commands forming three lists: the texture-offset list (token 10), the tile-size list, and
// the tile-size plus environment-colour list (token 18). They are written without a room check,
// which LoadTrackGeometry makes first.
void WriteFixedLists()
{
    auto* top = static_cast<GbiCommand*>(ArenaTop());
    top[0] = dl::TexOffset(0, 0);
    top[1] = dl::End();
    top[2] = dl::SetTileSize(0, 0, 0, 0, 0);
    top[3] = dl::End();
    top[4] = dl::SetTileSize(0, 0, 0, 0, 0);
    top[5] = dl::SetEnvColor(0);
    top[6] = dl::End();
    g_TexScrollDL = top;
    g_TileScrollDL = top + 2;
    g_TileNoiseDL = top + 4;
    MainArenaAlloc(7 * sizeof(GbiCommand));
}

void ForgetTrack(console::Addr arenaStart)
{
    // Rewinding the arena pointer drops everything taken since loading began, so every global that
    // could point into it is cleared as well.
    g_ArenaPtr = arenaStart;
    g_Track = nullptr;
    g_TrackPieces = nullptr;
    g_TrackVertices = nullptr;
    g_TrackVertexCount = g_TrackVertexGroupCount = g_TrackColourEntryCount = 0;
    g_TexScrollDL = g_TileScrollDL = g_TileNoiseDL = nullptr;
    g_pendingOneShot = nullptr;
    InitScriptedPieces();
}

}  // namespace

void TrackTokenOpen(uint32_t address)
{
    LzhufStreamOpen(address);
}

uint8_t TrackTokenByte()
{
    return LzhufStreamGetByte();
}

uint16_t TrackTokenU16()
{
    uint16_t low = TrackTokenByte();
    // Little-endian; the low byte is read first in its own statement.
    return static_cast<uint16_t>(low | TrackTokenByte() << 8);
}

// Powers of two from 2 to 256 give 1 to 8: 64 gives 6. A size of 1, or one that is not a power of
// two, gives 0.
int32_t TextureSizeLog2(int32_t size)
{
    for (int32_t log = 1; log <= 8; ++log) {
        if (size == 1 << log)
            return log;
    }
    return 0;
}

// Returns the next piece's image address, or 0 both at the last piece and on failure; *recordOut
// is null only on failure. Memory taken by a failed piece is not released here; LoadTrackGeometry
// rewinds the arena.
uint32_t LoadTrackPiece(int32_t track, uint32_t pieceAddress, TrackPieceRecord** recordOut, int32_t first)
{
    *recordOut = nullptr;
    Piece p;
    p.file = FileOfTrack(track);
    if (p.file.start == 0 || pieceAddress < p.file.start)
        return 0;
    uint32_t pieceOffset = pieceAddress - p.file.start;
    if (!InFile(p.file, pieceOffset, kTrackPieceHeaderSize) || !ReadPieceHeader(pieceAddress, &p.h)) {
        Refuse("the piece header lies outside the file");
        return 0;
    }
    if (!CheckHeader(p, pieceOffset) || !LoadTextures(p) || !AllocatePiece(p) || !ConvertGroups(p) ||
        !FinishPiece(p, first != 0))
        return 0;
    *recordOut = p.record;
    // next is an offset in the file and is turned into an image address.
    return p.h.next != 0 ? p.file.start + p.h.next : 0;
}

bool LoadTrackGeometry(int32_t track)
{
    console::Addr arenaStart = g_ArenaPtr;
    // Cleared so that the new track's one-shot chain does not call the lists of a track loaded
    // before.
    g_pendingOneShot = nullptr;
    g_Track = nullptr;
    g_TrackPieces = nullptr;
    uint32_t file = track >= 0 && track < kTrackFileSlots ? g_TrackFiles[track] : 0;
    if (file == 0) {
        DebugPrintf("LoadTrackGeometry: track %d has no file\n", track);
        return false;
    }
    // Covers the fixed lists, which are written unchecked, and the first piece node, with
    // alignment slack.
    if (ArenaRoom() < 7 * sizeof(GbiCommand) + 2 * sizeof(TrackPieceNode) + 2 * kArenaAlign) {
        DebugPrintf("LoadTrackGeometry: no room in the arena\n");
        return false;
    }
    WriteFixedLists();

    TrackPieceNode* head = nullptr;
    TrackPieceNode* last = nullptr;
    uint32_t piece = file;
    // first is 1 for the first piece only. CheckHeader lets the chain move only forward through
    // the file, so the loop ends.
    for (int32_t first = 1; piece != 0; first = 0) {
        auto* node = Take<TrackPieceNode>(sizeof(TrackPieceNode), "piece node");
        TrackPieceRecord* record = nullptr;
        // With no node there is no record, and the track is refused below.
        if (node)
            piece = LoadTrackPiece(track, piece, &record, first);
        if (!record) {
            DebugPrintf("LoadTrackGeometry: track %d refused\n", track);
            ForgetTrack(arenaStart);
            return false;
        }
        *node = TrackPieceNode{};
        node->record.set(record);
        if (last)
            last->next.set(node);
        else
            head = node;
        last = node;
    }
    g_TrackPieces = head;
    // The first piece is the track; its mesh prepares the track sections.
    g_Track = head->record.get();
    PrepareTrackSections(g_Track->mesh.get());
    InitScriptedPieces();
    // The one-shot list is published only once every piece has loaded.
    g_OneShotDisplayList = g_pendingOneShot;
    // Counts the fixed lists as well as every piece.
    g_TrackArenaBytes = g_ArenaPtr - arenaStart;
    return true;
}

CollisionMesh* MovingPiece(CollisionMesh* mesh)
{
    // Null for the first piece's mesh, and also for a null mesh when no track is loaded; any other
    // mesh is returned unchanged.
    const CollisionMesh* track = g_Track != nullptr ? g_Track->mesh.get() : nullptr;
    return mesh == track ? nullptr : mesh;
}

// Unlinks the first node whose mesh matches and does nothing when none does; the node's arena
// memory stays taken, and g_Track is left as it is.
void RemoveMarkedPiece(const CollisionMesh* mesh)
{
    TrackPieceNode* previous = nullptr;
    for (TrackPieceNode* node = g_TrackPieces; node; node = node->next.get()) {
        if (node->record->mesh.get() == mesh) {
            if (previous)
                previous->next = node->next;
            else
                g_TrackPieces = node->next.get();
            return;
        }
        previous = node;
    }
}
