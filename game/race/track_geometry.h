// The track geometry loader.
//
// A track's ".pcb" file is a chain of pieces, each starting with an 80-byte
// header of little-endian words (offsets from the file's start):
//   +0  next piece's header, 0 = last     +4  group headers (40 bytes each)
//   +8  number of groups                  +12 not read
//   +16 texture table (LZHUF)             +20 number of texture entries
//   +24 texture data (LZHUF)              +28 its unpacked size
//   +32 data block (LZHUF)                +36 its unpacked size
//   +40 vertex-block entries              +44 vertices
//   +48 compact vertices                  +52 collision mesh (inside the data block)
//   +56 texture coordinates (LZHUF)       +60 their unpacked size in bytes
//   +64 token stream (one LZHUF stream)   +68 not read
//   +72 number of translucent groups  +76 copied into the piece record
// The translucent groups' headers follow the opaque groups' headers, and
// their tokens follow the opaque groups' in the stream.
// A group header is nine s32 (origin, box corner 1, box corner 2) and a word
// not read. A texture entry (12 bytes) is a width and a height code (pixels,
// 0 = 256), a kind (1: 8-bit indexed, 2: 4-bit indexed, 3: 16-bit), a byte
// not read, then the texel and palette offsets in the texture data.
//
// Loading turns each piece into ready display lists: two texture-load lists
// per texture entry, and one list per group of geometry, converted from the
// token stream and culled as a whole by the group's box. All lists are
// written at the top of the main arena and then claimed, so nothing may be
// allocated between starting a list and claiming it. Every address a list
// holds is a console address.
//
// A file is outside input: every offset, count and index in it is checked
// against what it refers to, and a piece that fails a check is refused,
// logged, and fails the whole load (the arena is given back).
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "render/gbi_command.h"

struct CollisionMesh;

inline constexpr uint32_t kTrackPieceHeaderSize = 80;
inline constexpr uint32_t kTrackGroupHeaderSize = 40;
inline constexpr uint32_t kTextureEntrySize = 12;

enum TextureKind : uint8_t {
    kTextureIndexed8 = 1,
    kTextureIndexed4 = 2,
    kTextureDirect16 = 3,
};

// A texture entry after loading: the offsets made console addresses.
struct TextureEntry {
    uint8_t widthCode;   // +0
    uint8_t heightCode;  // +1
    uint8_t kind;        // +2
    uint8_t unused3;     // +3
    uint32_t texels;     // +4
    uint32_t palette;    // +8
};
static_assert(sizeof(TextureEntry) == kTextureEntrySize);

// One group of a piece: its box and its display list.
struct TrackGroupRecord {
    int32_t origin[3];     // +0
    int32_t corner1[3];    // +12
    int32_t corner2[3];    // +24
    uint32_t displayList;  // +36 console address
};
static_assert(sizeof(TrackGroupRecord) == 40);

struct TrackPieceRecord {
    uint32_t word0;                       // +0  0
    uint32_t word1;                       // +4  0
    ConsolePtr<CollisionMesh> mesh;       // +8  the head of the piece's data block
    uint32_t words3[3];                   // +12
    ConsolePtr<TrackGroupRecord> groups;  // +24
    uint32_t groupCount;                  // +28
    uint32_t translucentCount;            // +32 translucent groups after the opaque ones
    uint32_t marker;                      // +36 99: the translucent groups are tinted for debugging
    uint32_t scriptWords;                 // +40 words from the mesh's script to the data block's end
    uint32_t words11[31];                 // +44
};
static_assert(sizeof(TrackPieceRecord) == 168);

struct TrackPieceNode {
    ConsolePtr<TrackPieceNode> next;      // +0
    uint32_t words1[32];                  // +4
    ConsolePtr<TrackPieceRecord> record;  // +132
};
static_assert(sizeof(TrackPieceNode) == 136);

// The pieces of the loaded track, and the first piece's record (which holds
// the sections); null when no track is loaded.
extern TrackPieceNode* g_TrackPieces;
extern TrackPieceRecord* g_Track;

// The three small lists the loader writes first; the world pass rewrites
// their first commands every view. Token 10 calls the first, token 18 the
// third.
extern GbiCommand* g_TexScrollDL;
extern GbiCommand* g_TileScrollDL;
extern GbiCommand* g_TileNoiseDL;

// The first piece's vertex buffer.
extern Vtx* g_TrackVertices;
// What the track relighting may index: the first piece's vertices, its
// vertex groups (the collision mesh's vertex-block table) and the colour
// entries its data block holds from their table on (0 when it has none).
extern uint32_t g_TrackVertexCount;
extern uint32_t g_TrackVertexGroupCount;
extern uint32_t g_TrackColourEntryCount;
// Main-arena bytes the last track load used.
extern uint32_t g_TrackArenaBytes;

// A bank of textures shared between tracks, named by tokens 12 and 13:
// 8-byte entries {palette offset u16, texel offset u16, width s16, height s16}
// with the offsets counted from `base`. Nothing is loaded into these by
// default; a token naming an empty bank loads nothing.
struct SharedTextureEntry {
    uint16_t palette;
    uint16_t texels;
    int16_t width;
    int16_t height;
};
static_assert(sizeof(SharedTextureEntry) == 8);

struct SharedTextureBank {
    const SharedTextureEntry* entries;
    uint32_t count;
    console::Addr base;
};
extern SharedTextureBank g_SharedTextureBanks[2];

// Loads track `track` (0..11) from the track-file table. mended: returns
// false (logged, with g_Track and g_TrackPieces null and the arena given
// back) for a track without a file or a file that fails a check.
bool LoadTrackGeometry(int32_t track);

// Loads the piece whose header is at image address pieceAddress into
// *recordOut; returns the image address of the next piece's header, or 0.
// mended: *recordOut is null when the piece was refused.
uint32_t LoadTrackPiece(int32_t track, uint32_t pieceAddress, TrackPieceRecord** recordOut, int32_t first);

// The token stream: the streaming LZHUF decoder under the loader's names.
void TrackTokenOpen(uint32_t address);
uint8_t TrackTokenByte();
uint16_t TrackTokenU16();  // low byte first

// 1..8 for 2, 4, 8 .. 256, else 0.
int32_t TextureSizeLog2(int32_t size);

// Prepares a piece's collision mesh, which lies inside the data block of
// blockSize bytes at `block`: makes its table words absolute, marks the
// triangles the trees name, numbers and computes the normals of the
// triangles in use (mirroring them on mirrored tracks) and classifies each
// for the queries. The mesh's vertex-block table must be set, with
// blockVertexCounts[i] vertices in block i. false (logged) when a table lies
// outside the block, a tree is malformed or a triangle names a vertex that
// does not exist.
bool ComputeTrackNormals(CollisionMesh* mesh, uint8_t* block, uint32_t blockSize,
                         const uint8_t* blockVertexCounts, uint32_t blockCount);

// Unlinks the piece whose collision mesh is `mesh` from g_TrackPieces.
void RemoveMarkedPiece(const CollisionMesh* mesh);

// The piece a contact touched when it is one that carries what rests on it:
// the first piece is the track itself, tested where it lies, the others move
// by their scripts. Null for the track's own mesh or none. A piece's mesh
// lives as long as the track is loaded (unlinking a marked piece at load
// leaves it in place).
CollisionMesh* MovingPiece(CollisionMesh* mesh);
