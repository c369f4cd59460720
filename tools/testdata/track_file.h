// Track geometry files (".pcb") and the track data inside them.
//
// A file is a chain of pieces; each piece is an 80-byte header of
// little-endian words followed by its group headers and five LZHUF blocks:
// the texture table, the texture data, the data block (collision mesh,
// sections, triangles, trees), the texture coordinates and one token stream
// holding every group's tokens, each group ended by a 0 byte. The builder
// counts the vertex blocks and vertices the tokens use and writes the counts
// into the header.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testdata {

// The tokens of one group, without the 0 that ends it.
class TrackTokens {
public:
    struct Vertex {
        int16_t x, y, z;
        uint8_t coordinate;  // index into the piece's texture coordinates
        uint8_t r, g, b;
    };
    using Point = std::array<int16_t, 3>;

    void Vertices(const std::vector<Vertex>& vertices);                                     // 1
    void Texture(uint8_t entry);                                                            // 2
    void PrimColour(uint8_t r, uint8_t g, uint8_t b);                                       // 3
    void Triangle(uint8_t flags, int a, int b, int c);                                      // 4
    void TrianglePair(uint8_t flags, std::array<int, 3> first, std::array<int, 3> second);  // 5
    void CompactVertices(const std::vector<Point>& points);                                 // 8
    void ModifyVertex(uint8_t vertex, uint8_t coordinate);                                  // 9
    void SharedTexture(int bank, uint8_t entry);                                            // 12, 13
    void TwoTextures(uint8_t first, uint8_t second);                                        // 20
    // A token without operands (6, 7, 10, 11, 14 to 19, above 20).
    void Plain(uint8_t token);
    void Raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    uint32_t VertexBlocks() const { return blocks_; }
    uint32_t VertexCount() const { return vertices_; }
    uint32_t CompactCount() const { return compact_; }

    // The packed triangle word: a in bits 10-14, b in 5-9, c in 0-4.
    static uint16_t Pack(int a, int b, int c);

private:
    std::vector<uint8_t> bytes_;
    uint32_t blocks_ = 0;
    uint32_t vertices_ = 0;
    uint32_t compact_ = 0;
};

struct TrackGroupDesc {
    std::array<int32_t, 3> origin{};
    std::array<int32_t, 3> corner1{};
    std::array<int32_t, 3> corner2{};
    TrackTokens tokens;
    // For a group relit by section: per vertex of its tokens, in order, the
    // section it belongs to and its base colour and alpha.
    struct Relit {
        uint16_t section;
        std::array<uint8_t, 4> base;
    };
    std::vector<Relit> relit;
};

struct TrackTextureDesc {
    uint8_t width = 8;  // pixels, 0 = 256
    uint8_t height = 8;
    uint8_t kind = 1;  // 1: 8-bit indexed, 2: 4-bit indexed, 3: 16-bit
    std::vector<uint8_t> texels;
    std::vector<uint8_t> palette;  // empty for kind 3
    int sharePaletteWith = -1;     // use this earlier entry's palette instead
};

struct TrackSectionDesc {
    std::array<int32_t, 3> position{};
    std::array<int16_t, 3> gravity{0, -4096, 0};
    uint16_t flags = 0x1C;  // every route, group 0
    uint16_t link = 0;
    uint16_t branch = 0;  // index into the track's branch records
    uint8_t extent1 = 16, extent2 = 16;
    std::array<uint16_t, 3> lap{};  // lap position per route variant
    uint16_t clearance = 0;
    uint32_t carrier = 0;
    // A hazy sky-blue distance and daylight on the riders.
    std::array<uint8_t, 3> fogColour{150, 190, 230};
    std::array<uint8_t, 3> lightColour{200, 200, 190};
    uint16_t fogFar = 12000;
    uint8_t fogNear = 94;  // units of 10
    // The cloud grid's and the sky backdrop's slot (low two bits) and
    // strength (high six bits): slot 0 of each, shown fully.
    std::array<uint8_t, 2> environment{0xFC, 0xFC};
    // The section's vertex colour entries: how many, from which.
    uint8_t colourCount = 0;
    uint16_t firstColour = 0;
};

inline constexpr uint16_t kSectionEnd = 0x8000;

struct MeshTriangleDesc {
    int a = 0, b = 0, c = 0;
    uint8_t routes = 7;
    uint8_t type = 0;    // surface type and axis bits
    uint16_t block = 0;  // absolute; the file holds the difference from the triangle before
    uint16_t normal = 0;
    // The triangles across edges a-b, b-c and c-a, as offsets from this
    // one's index; 0: none.
    std::array<int8_t, 3> neighbours{};
};

struct TrackDataDesc {
    std::array<int32_t, 3> upper{};
    std::array<int32_t, 3> lower{};
    std::vector<TrackSectionDesc> sections;
    std::vector<MeshTriangleDesc> triangles;
    std::vector<uint16_t> bspNodes;  // u16 words; root node at word 0
    std::vector<uint16_t> leafLists;
    std::vector<uint16_t> secondTree;  // empty = none
    uint32_t marker = 0;
    std::vector<int32_t> script;  // the piece's transform script; empty = none
    // The light tree: nodes of three u16 (plane = a triangle, front child,
    // back child; a child with bit 15 set is a leaf holding that many lights,
    // whose first entry in the light list is the word two places after it),
    // the light list and the placed lights. No nodes: no tree.
    // Vertices the dynamic lights relight: a base colour, the vertex block
    // (for its offset) and the vertex's number in the first piece's vertices.
    struct ColourEntry {
        std::array<uint8_t, 4> base;
        uint16_t block;
        uint16_t vertex;
    };
    std::vector<ColourEntry> colourEntries;
    std::vector<uint16_t> lightNodes;
    std::vector<uint16_t> lightList;
    struct PlacedLight {
        std::array<int32_t, 3> position;
        int16_t outer, inner;
        std::array<uint8_t, 3> colour;
    };
    std::vector<PlacedLight> placedLights;
};

// The data block: the 376-byte mesh head (identity matrices), then the
// sections, the triangles and the trees, with the head's table words as
// offsets from the block's start.
std::vector<uint8_t> BuildTrackDataBlock(const TrackDataDesc& data);

struct TrackPieceDesc {
    std::vector<TrackGroupDesc> groups;
    std::vector<TrackTextureDesc> textures;
    std::vector<std::array<int16_t, 2>> texCoords;  // s, t pairs
    TrackDataDesc data;
    // Drawn after the objects, blended over what lies behind; header word 72
    // counts them.
    std::vector<TrackGroupDesc> translucentGroups;
    uint32_t word76 = 0;  // 99 tints the piece's translucent groups for debugging
};

std::vector<uint8_t> BuildTrackFile(const std::vector<TrackPieceDesc>& pieces);

// `count` sections round a circle of `radius` at height 0, on every route,
// lap positions rising from 0, between an end-of-list record at index 0 and
// a record at count + 1 that continues at 1, so the list is a loop.
std::vector<TrackSectionDesc> LoopSections(int count, int32_t radius);

// One texture of a kind: 8 × 8 (4 × 4 for kind 3) with a pattern and, for
// the indexed kinds, a palette.
TrackTextureDesc SampleTexture(uint8_t kind, uint8_t seed);

// A small piece: a floor quad drawn with every kind of texture and most
// token kinds, the same floor as a compact block with two collision
// triangles under a one-node tree, and six sections in a loop.
TrackPieceDesc SampleTrackPiece(uint8_t seed = 0);

// A race course: a closed stadium loop of 70 sections on a floor, the start
// line 5000 units into the first straight (section 1, lap position 0), a
// fork on the second straight whose other lane rejoins four sections on,
// markers and respawn points every 20 sections, the straights longer on
// higher track numbers. On kShadedTrack the first section past the line is
// flagged to shade the view.
inline constexpr int kShadedTrack = 2;
std::vector<TrackSectionDesc> CourseSections(int track);

// The course's branch records (16 bytes each: two weights, a word and a
// percentage, signed 32-bit little-endian), which its track bank carries as
// entry 1: record 0 neutral, 1 the fork's first lane, 2 its second lane.
std::vector<uint8_t> CourseBranchTable(int track);

// The course's object stream: weapon pickups floating over every sixth
// section, each on one of a few icon scripts; together they offer every
// weapon.
std::vector<uint8_t> BuildCoursePickupStream(int track);

// The track file the data set carries for each of the twelve tracks: the
// sample piece's drawing on a floor that holds the whole course. With
// respawnAt past the course's sections, the table is padded so that section
// respawnAt is a respawn point of its own over the middle of the lap, a lane
// that rejoins the course after it (the courses are far shorter than the
// tables the game's fixed section numbers point into). With runOff, the
// outer barrier beside the first straight, from six sections past the line
// to a fifth of the lap, stands 9,000 units out: a rider steered off the road
// there rides over the field until it is lost.
std::vector<uint8_t> BuildSampleTrackFile(int track, int respawnAt = 0, bool runOff = false);

// The sign hanging over the start straight: its centre (unmoved) and the
// height of its lower edge.
std::array<int32_t, 3> StartSignCentre(const std::vector<TrackSectionDesc>& sections);
int32_t StartSignBottom();
// The tracks (2 and 6) that carry what would change the pictures or races
// of the others: their sign rocks and bobs gently instead of swinging, with a
// flame bound to it under its lower edge, and the placed scenery that moves
// unseen (jumpers and a flock) draws on the race's random numbers.
bool IsShowcaseTrack(int track);
// The track whose start straight has a steel plate across the road a little
// after the start line: the riders' wheels throw sparks on it.
inline constexpr int kSparkTrack = 5;
// The section at which its plate begins.
inline constexpr int kSparkPlateSection = 9;
// The track with a strip of rough ground across the start straight, behind
// the grid of four: a rider stopped on it to the end of its shield rides,
// knocked out, over the line before its bike blows up.
inline constexpr int kRoughStripTrack = 8;
// The track whose first two pickups deal the flamethrower, then the
// two-missile salvo.
inline constexpr int kSalvoTrack = 7;
// The track whose pickups deal, each alone, the four-missile salvo, the
// three and four homing missiles, the cloak, the timed bomb and the auto gun.
inline constexpr int kWeaponsTrack = 3;
// On it a roof swings over the road at section kRoofSection, its lower face
// kRoofHeight above the road.
inline constexpr int kRoofSection = 47;
inline constexpr int32_t kRoofHeight = 190;

}  // namespace testdata
