#include "tools/testdata/track_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>

#include "race/track_section.h"
#include "tools/testdata/lzhuf_encoder.h"
#include "tools/testdata/object_stream.h"
#include "tools/testdata/packed_file.h"
#include "tools/testdata/sky_art.h"

namespace testdata {

namespace {

constexpr uint32_t kHeaderBytes = 80;
constexpr uint32_t kMeshBytes = 376;
constexpr uint32_t kStreamPadding = 4;

void PutS32(std::vector<uint8_t>& out, int32_t v)
{
    PutLe32(out, static_cast<uint32_t>(v));
}

void PutS16(std::vector<uint8_t>& out, int16_t v)
{
    PutLe16(out, static_cast<uint16_t>(v));
}

void SetLe32(std::vector<uint8_t>& out, uint32_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Align(std::vector<uint8_t>& out, size_t step)
{
    while (out.size() % step != 0)
        out.push_back(0);
}

void PutIdentity(std::vector<uint8_t>& out)
{
    for (int i = 0; i < 16; ++i) {
        float f = (i % 5 == 0) ? 1.0f : 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutLe32(out, bits);
    }
}

void PutSection(std::vector<uint8_t>& out, const TrackSectionDesc& s)
{
    for (int32_t v : s.position)
        PutS32(out, v);  // +0
    for (int16_t v : s.gravity)
        PutS16(out, v);        // +12
    PutLe16(out, 0);           // +18 lap position, set at load
    PutLe16(out, s.branch);    // +20 branch record index
    PutLe16(out, s.flags);     // +22
    PutLe16(out, s.link);      // +24
    out.push_back(s.extent1);  // +26
    out.push_back(s.extent2);  // +27
    for (uint8_t c : s.fogColour)
        out.push_back(c);  // +28
    for (uint8_t c : s.lightColour)
        out.push_back(c);             // +31
    PutLe16(out, s.fogFar);           // +34
    out.push_back(s.fogNear);         // +36 units of 10
    out.push_back(s.colourCount);     // +37 vertex colour entries
    PutLe16(out, s.firstColour);      // +38
    PutLe16(out, 0);                  // +40 frame stamp
    out.push_back(s.environment[0]);  // +42 environment: the grid's, then the backdrop's
    out.push_back(s.environment[1]);
    for (uint16_t lap : s.lap)
        PutLe16(out, lap);      // +44
    PutLe16(out, s.clearance);  // +50
    PutLe32(out, s.carrier);    // +52
}

void PutTriangles(std::vector<uint8_t>& out, const std::vector<MeshTriangleDesc>& triangles)
{
    uint16_t previous = 0;
    for (const MeshTriangleDesc& t : triangles) {
        PutLe16(out, TrackTokens::Pack(t.c, t.b, t.a));  // a in bits 0-4
        out.push_back(t.routes);
        out.push_back(t.type);
        PutLe16(out, static_cast<uint16_t>((t.block - previous) & 0x7FFF));
        previous = t.block;
        PutLe16(out, t.normal);
        for (int8_t n : t.neighbours)
            out.push_back(static_cast<uint8_t>(n));
        out.push_back(0);  // the three neighbours in the bytes before
    }
}

uint32_t PutTable(std::vector<uint8_t>& out, const std::vector<uint16_t>& words)
{
    if (words.empty())
        return 0;
    Align(out, 4);
    uint32_t at = static_cast<uint32_t>(out.size());
    for (uint16_t w : words)
        PutLe16(out, w);
    return at;
}

// The texture data of a piece and each entry's {texel, palette} offsets.
std::vector<uint8_t> TextureData(const std::vector<TrackTextureDesc>& textures,
                                 std::vector<std::array<uint32_t, 2>>* offsets)
{
    std::vector<uint8_t> data;
    for (const TrackTextureDesc& t : textures) {
        Align(data, 8);
        uint32_t texels = static_cast<uint32_t>(data.size());
        data.insert(data.end(), t.texels.begin(), t.texels.end());
        uint32_t palette = 0;
        if (t.sharePaletteWith >= 0) {
            palette = (*offsets)[static_cast<size_t>(t.sharePaletteWith)][1];
        } else if (!t.palette.empty()) {
            Align(data, 8);
            palette = static_cast<uint32_t>(data.size());
            data.insert(data.end(), t.palette.begin(), t.palette.end());
        }
        offsets->push_back({texels, palette});
    }
    return data;
}

uint32_t AppendPacked(std::vector<uint8_t>& file, const std::vector<uint8_t>& data)
{
    uint32_t at = static_cast<uint32_t>(file.size());
    std::vector<uint8_t> packed = LzhufEncode(data);
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), kStreamPadding, 0);
    return at;
}

// Appends one piece at the end of `file`; returns the offset of its header.
uint32_t AppendPiece(std::vector<uint8_t>& file, const TrackPieceDesc& piece)
{
    uint32_t header = static_cast<uint32_t>(file.size());
    file.resize(file.size() + kHeaderBytes, 0);

    uint32_t groupHeaders = static_cast<uint32_t>(file.size());
    uint32_t blocks = 0, vertices = 0, compact = 0;
    std::vector<uint8_t> tokens;
    std::vector<const TrackGroupDesc*> all;
    for (const TrackGroupDesc& g : piece.groups)
        all.push_back(&g);
    for (const TrackGroupDesc& g : piece.translucentGroups)
        all.push_back(&g);
    for (const TrackGroupDesc* pg : all) {
        const TrackGroupDesc& g = *pg;
        for (int32_t v : g.origin)
            PutS32(file, v);
        for (int32_t v : g.corner1)
            PutS32(file, v);
        for (int32_t v : g.corner2)
            PutS32(file, v);
        PutLe32(file, 0);
        const std::vector<uint8_t>& bytes = g.tokens.Bytes();
        tokens.insert(tokens.end(), bytes.begin(), bytes.end());
        tokens.push_back(0);
        blocks += g.tokens.VertexBlocks();
        vertices += g.tokens.VertexCount();
        compact += g.tokens.CompactCount();
    }

    std::vector<uint8_t> table;
    std::vector<std::array<uint32_t, 2>> offsets;
    std::vector<uint8_t> textureData = TextureData(piece.textures, &offsets);
    for (size_t i = 0; i < piece.textures.size(); ++i) {
        const TrackTextureDesc& t = piece.textures[i];
        table.push_back(t.width);
        table.push_back(t.height);
        table.push_back(t.kind);
        table.push_back(0);
        PutLe32(table, offsets[i][0]);
        PutLe32(table, offsets[i][1]);
    }
    std::vector<uint8_t> coords;
    for (const auto& st : piece.texCoords) {
        PutS16(coords, st[0]);
        PutS16(coords, st[1]);
    }
    std::vector<uint8_t> block = BuildTrackDataBlock(piece.data);

    uint32_t tableAt = AppendPacked(file, table);
    uint32_t textureAt = AppendPacked(file, textureData);
    uint32_t blockAt = AppendPacked(file, block);
    uint32_t coordsAt = AppendPacked(file, coords);
    uint32_t tokensAt = AppendPacked(file, tokens);

    uint32_t words[20] = {
        0,                                                      // +0 next, set by the chain
        groupHeaders,                                           // +4
        static_cast<uint32_t>(piece.groups.size()),             // +8
        0,                                                      // +12
        tableAt,                                                // +16
        static_cast<uint32_t>(piece.textures.size()),           // +20
        textureAt,                                              // +24
        static_cast<uint32_t>(textureData.size()),              // +28
        blockAt,                                                // +32
        static_cast<uint32_t>(block.size()),                    // +36
        blocks,                                                 // +40
        vertices,                                               // +44
        compact,                                                // +48
        blockAt,                                                // +52 the mesh opens the data block
        coordsAt,                                               // +56
        static_cast<uint32_t>(coords.size()),                   // +60
        tokensAt,                                               // +64
        0,                                                      // +68
        static_cast<uint32_t>(piece.translucentGroups.size()),  // +72
        piece.word76,                                           // +76
    };
    for (uint32_t i = 0; i < 20; ++i)
        SetLe32(file, header + 4 * i, words[i]);
    return header;
}

std::vector<uint8_t> Pattern(size_t bytes, uint8_t seed)
{
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + seed);
    return out;
}

}  // namespace

void TrackTokens::Vertices(const std::vector<Vertex>& vertices)
{
    bytes_.push_back(1);
    bytes_.push_back(static_cast<uint8_t>(vertices.size()));
    for (const Vertex& v : vertices) {
        PutS16(bytes_, v.x);
        PutS16(bytes_, v.y);
        PutS16(bytes_, v.z);
        bytes_.push_back(v.coordinate);
        bytes_.push_back(v.r);
        bytes_.push_back(v.g);
        bytes_.push_back(v.b);
    }
    ++blocks_;
    vertices_ += static_cast<uint32_t>(vertices.size());
}

void TrackTokens::Texture(uint8_t entry)
{
    Raw({2, entry});
}

void TrackTokens::PrimColour(uint8_t r, uint8_t g, uint8_t b)
{
    Raw({3, r, g, b});
}

uint16_t TrackTokens::Pack(int a, int b, int c)
{
    return static_cast<uint16_t>((a & 31) << 10 | (b & 31) << 5 | (c & 31));
}

void TrackTokens::Triangle(uint8_t flags, int a, int b, int c)
{
    Raw({4, flags});
    PutLe16(bytes_, Pack(a, b, c));
}

void TrackTokens::TrianglePair(uint8_t flags, std::array<int, 3> first, std::array<int, 3> second)
{
    Raw({5, flags});
    PutLe16(bytes_, Pack(first[0], first[1], first[2]));
    PutLe16(bytes_, Pack(second[0], second[1], second[2]));
}

void TrackTokens::CompactVertices(const std::vector<Point>& points)
{
    bytes_.push_back(8);
    bytes_.push_back(static_cast<uint8_t>(points.size()));
    for (const Point& p : points) {
        for (int16_t v : p)
            PutS16(bytes_, v);
    }
    ++blocks_;
    compact_ += static_cast<uint32_t>(points.size());
}

void TrackTokens::ModifyVertex(uint8_t vertex, uint8_t coordinate)
{
    Raw({9, vertex, coordinate});
}

void TrackTokens::SharedTexture(int bank, uint8_t entry)
{
    Raw({static_cast<uint8_t>(12 + bank), entry});
}

void TrackTokens::TwoTextures(uint8_t first, uint8_t second)
{
    Raw({20, first, second});
}

void TrackTokens::Plain(uint8_t token)
{
    bytes_.push_back(token);
}

void TrackTokens::Raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> BuildTrackDataBlock(const TrackDataDesc& data)
{
    std::vector<uint8_t> out(kMeshBytes, 0);
    Align(out, 4);
    uint32_t sections = 0;
    if (!data.sections.empty()) {
        sections = static_cast<uint32_t>(out.size());
        for (const TrackSectionDesc& s : data.sections)
            PutSection(out, s);
    }
    uint32_t triangles = 0;
    if (!data.triangles.empty()) {
        Align(out, 4);
        triangles = static_cast<uint32_t>(out.size());
        PutTriangles(out, data.triangles);
    }
    uint32_t nodes = PutTable(out, data.bspNodes);
    uint32_t leaves = PutTable(out, data.leafLists);
    uint32_t second = PutTable(out, data.secondTree);
    Align(out, 4);
    uint32_t colours = 0;
    if (!data.colourEntries.empty()) {
        Align(out, 4);
        colours = static_cast<uint32_t>(out.size());
        for (const TrackDataDesc::ColourEntry& e : data.colourEntries) {
            out.insert(out.end(), e.base.begin(), e.base.end());
            PutLe16(out, e.block);
            PutLe16(out, e.vertex);
        }
    }
    uint32_t lightNodes = PutTable(out, data.lightNodes);
    uint32_t lightList = data.lightNodes.empty() ? 0 : PutTable(out, data.lightList);
    uint32_t placedLights = 0;
    if (!data.lightNodes.empty() && !data.placedLights.empty()) {
        Align(out, 4);
        placedLights = static_cast<uint32_t>(out.size());
        for (const TrackDataDesc::PlacedLight& l : data.placedLights) {
            for (int32_t v : l.position)
                PutS32(out, v);
            PutS16(out, l.outer);
            PutS16(out, l.inner);
            out.insert(out.end(), l.colour.begin(), l.colour.end());
            out.push_back(0);
        }
    }
    Align(out, 4);
    uint32_t script = 0;
    if (!data.script.empty()) {
        script = static_cast<uint32_t>(out.size());
        for (int32_t w : data.script)
            PutS32(out, w);
    }

    std::vector<uint8_t> head;
    PutLe32(head, 0);  // +0
    for (int32_t v : data.upper)
        PutS32(head, v);  // +4
    for (int32_t v : data.lower)
        PutS32(head, v);  // +16
    head.resize(48, 0);
    PutLe32(head, colours);  // +48
    head.resize(56, 0);
    PutLe32(head, sections);                                      // +56
    PutLe32(head, second);                                        // +60
    PutLe32(head, static_cast<uint32_t>(data.sections.size()));   // +64
    PutLe32(head, 0);                                             // +68 vertex blocks, set at load
    PutLe32(head, static_cast<uint32_t>(data.triangles.size()));  // +72
    PutLe32(head, 0);                                             // +76 normals, set at load
    PutLe32(head, triangles);                                     // +80
    PutLe32(head, 0);                                             // +84
    PutLe32(head, data.marker);                                   // +88
    PutLe32(head, script);                                        // +92
    for (int m = 0; m < 4; ++m)
        PutIdentity(head);        // +96 .. +351
    PutLe32(head, nodes);         // +352
    PutLe32(head, leaves);        // +356
    PutLe32(head, lightNodes);    // +360 light tree
    PutLe32(head, lightList);     // +364
    PutLe32(head, placedLights);  // +368
    head.resize(kMeshBytes, 0);   // +372 neighbours: none
    std::copy(head.begin(), head.end(), out.begin());
    return out;
}

std::vector<uint8_t> BuildTrackFile(const std::vector<TrackPieceDesc>& pieces)
{
    std::vector<uint8_t> file;
    uint32_t previous = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        uint32_t header = AppendPiece(file, pieces[i]);
        if (i > 0)
            SetLe32(file, previous, header);
        previous = header;
    }
    return file;
}

std::vector<TrackSectionDesc> LoopSections(int count, int32_t radius)
{
    std::vector<TrackSectionDesc> sections;
    TrackSectionDesc end;
    end.link = kSectionEnd;
    sections.push_back(end);
    for (int i = 0; i < count; ++i) {
        double angle = 2 * M_PI * i / count;
        TrackSectionDesc s;
        s.position = {static_cast<int32_t>(std::lround(radius * std::sin(angle))), 0,
                      static_cast<int32_t>(std::lround(radius * std::cos(angle)))};
        s.link = static_cast<uint16_t>(i + 1);
        auto lap = static_cast<uint16_t>(i * 65536 / count);
        s.lap = {lap, lap, lap};
        sections.push_back(s);
    }
    TrackSectionDesc back;
    back.link = static_cast<uint16_t>(kSectionEnd | 1);
    sections.push_back(back);
    return sections;
}

TrackTextureDesc SampleTexture(uint8_t kind, uint8_t seed)
{
    TrackTextureDesc t;
    t.kind = kind;
    switch (kind) {
    case 1:
        t.texels = Pattern(8 * 8, seed);
        t.palette = Pattern(256 * 2, static_cast<uint8_t>(seed + 1));
        break;
    case 2:
        t.texels = Pattern(8 * 8 / 2, seed);
        t.palette = Pattern(16 * 2, static_cast<uint8_t>(seed + 1));
        break;
    default:
        t.width = t.height = 4;
        t.texels = Pattern(4 * 4 * 2, seed);
        break;
    }
    return t;
}

namespace {

// The sample piece's drawing and collision, a floor square of half-size
// `half` at height 0.
TrackPieceDesc FloorPiece(uint8_t seed, int16_t half)
{
    const auto lo = static_cast<int16_t>(-half);
    TrackPieceDesc piece;
    for (uint8_t kind = 1; kind <= 3; ++kind)
        piece.textures.push_back(SampleTexture(kind, static_cast<uint8_t>(seed + kind)));
    piece.texCoords = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};

    TrackGroupDesc group;
    group.corner1 = {lo, -100, lo};
    group.corner2 = {half, 200, half};
    TrackTokens& t = group.tokens;
    t.Vertices({{lo, 0, lo, 0, 200, 200, 200},
                {half, 0, lo, 1, 200, 200, 200},
                {half, 0, half, 2, 200, 200, 200},
                {lo, 0, half, 3, 200, 200, 200}});
    t.Texture(0);
    t.PrimColour(255, 255, 255);
    t.TrianglePair(0x77, {0, 2, 1}, {0, 3, 2});
    t.Plain(6);
    t.Texture(1);
    t.Triangle(0x0F, 0, 2, 1);
    t.Texture(2);
    t.Triangle(0x0F, 0, 3, 2);
    t.ModifyVertex(0, 1);
    t.Plain(10);
    t.Plain(11);
    t.TwoTextures(0, 2);
    t.Plain(18);
    t.Plain(19);
    t.Plain(7);
    t.CompactVertices({{lo, 0, lo}, {half, 0, lo}, {half, 0, half}, {lo, 0, half}});
    piece.groups.push_back(group);

    TrackDataDesc& data = piece.data;
    data.upper = {half, 200, half};
    data.lower = {lo, -100, lo};
    // The floor as two collision triangles of the compact block (block 1),
    // wound so that their normals point up; one normal for both.
    data.triangles = {{0, 2, 1, 7, 0, 1, 0}, {0, 3, 2, 7, 0, 1, 0}};
    data.bspNodes = {0, 0xFE00, 0xFE01, 0, 0};  // triangle 0, its back leaf holds triangle 1
    data.leafLists = {1};
    return piece;
}

}  // namespace

TrackPieceDesc SampleTrackPiece(uint8_t seed)
{
    TrackPieceDesc piece = FloorPiece(seed, 1000);
    piece.data.sections = LoopSections(6, 600);
    return piece;
}

namespace {

// A stadium course: two straights joined by half circles, driven
// anticlockwise seen from above, starting on the first straight.
struct Stadium {
    double straight;
    double radius;

    double Length() const { return 2 * straight + 2 * M_PI * radius; }

    std::array<int32_t, 3> At(double p) const
    {
        double arc = M_PI * radius;
        double half = straight / 2;
        double x, z;
        p = std::fmod(p, Length());
        if (p < straight) {
            x = radius;
            z = -half + p;
        } else if (p < straight + arc) {
            double a = (p - straight) / radius;
            x = radius * std::cos(a);
            z = half + radius * std::sin(a);
        } else if (p < 2 * straight + arc) {
            x = -radius;
            z = half - (p - straight - arc);
        } else {
            double a = (p - 2 * straight - arc) / radius;
            x = -radius * std::cos(a);
            z = -half - radius * std::sin(a);
        }
        return {static_cast<int32_t>(std::lround(x)), 0, static_cast<int32_t>(std::lround(z))};
    }
};

constexpr int kCourseSections = 70;
constexpr double kStartInto = 5000;  // the start line lies this far into the first straight
constexpr int kForkAt = 34;          // the section whose link opens the fork
constexpr int kForkLength = 4;       // sections of the second lane
// How far the second lane runs outside the first, section by section: it
// leaves from the fork section itself, so a rider there lies on both lanes
// and the nearer one wins.
constexpr int32_t kForkOffsets[kForkLength] = {0, 500, 800, 500};
// The run-off beside the first straight, sections kRunOffFirst to
// kRunOffLast, past the glass screens: a rider steered off the road there
// rides on over the field until it is lost, far from the course.
constexpr size_t kRunOffFirst = 7;
constexpr size_t kRunOffLast = 15;
constexpr double kRunOffWidth = 9000;
constexpr uint16_t kMainLaneBranch = 1;  // branch records of the fork's two lanes
constexpr uint16_t kSecondLaneBranch = 2;
constexpr uint16_t kSetMarker = 1 << 0;
constexpr uint16_t kRespawnPoint = 1 << 1;
constexpr uint16_t kEveryRoute = 0x1C;
constexpr uint16_t kShadedSection = 1 << 7;
constexpr int16_t kCourseGravity = -2867;  // 0.7
constexpr uint8_t kCourseExtent = 62;      // 992 units either side, the road

TrackSectionDesc CourseSection(std::array<int32_t, 3> at, uint16_t lap, uint16_t link, uint16_t group)
{
    TrackSectionDesc s;
    s.position = at;
    s.gravity = {0, kCourseGravity, 0};
    s.flags = static_cast<uint16_t>(kEveryRoute | group << 11);
    s.link = link;
    s.extent1 = s.extent2 = kCourseExtent;
    s.lap = {lap, lap, lap};
    // Open sky over every section, as the game measures it. The game keeps
    // the file's clearance on a track with animated objects, and a clearance
    // of 0 there would pull the chase camera below the road.
    s.clearance = kNoClearance;
    return s;
}

TrackSectionDesc Link(uint16_t link)
{
    TrackSectionDesc s;
    s.flags = kEveryRoute;
    s.link = link;
    return s;
}

}  // namespace

std::vector<TrackSectionDesc> CourseSections(int track)
{
    // Bends of radius 4,000, a little wider than a bike's full lock at racing
    // speed; the straights are long enough to keep a lap 78,265 + 1,000 x the
    // track long.
    Stadium course{26566.0 + 500.0 * track, 4000.0};
    double step = course.Length() / kCourseSections;
    auto lapAt = [](int i) { return static_cast<uint16_t>((i - 1) * 65536 / kCourseSections); };
    constexpr int kBranchStart = kCourseSections + 3;

    std::vector<TrackSectionDesc> sections;
    sections.push_back(Link(kSectionEnd));
    for (int i = 1; i <= kCourseSections; ++i) {
        uint16_t link = static_cast<uint16_t>(i == kForkAt ? kBranchStart : i);
        TrackSectionDesc s = CourseSection(course.At(kStartInto + (i - 1) * step), lapAt(i), link, 0);
        if (i == kForkAt)
            s.branch = kMainLaneBranch;
        if (i % 20 == 10)
            s.flags |= kSetMarker;
        // A lost rider is put back at the next of these ahead with the laps
        // it had, so the last section before the line is one too: from the
        // last bend the next would otherwise lie past the line, and the rider
        // would ride most of that lap again before it counted.
        if (i % 20 == 12 || i == kCourseSections)
            s.flags |= kRespawnPoint;
        // The shaded course: the first section past the line turns the
        // view's fog white. A white sky leaves nothing for the HUD's
        // readouts, which add their light to the view, to stand out from,
        // so the stretch is one section, crossed in a moment on each lap,
        // and not the grid, where the HUD shows before the start.
        if (track == kShadedTrack && i == 1)
            s.flags |= kShadedSection;
        sections.push_back(s);
    }
    sections.push_back(Link(static_cast<uint16_t>(kSectionEnd | 1)));  // the loop closes
    sections.push_back(Link(kSectionEnd));
    // The second lane runs beside the second straight, outside it, and
    // rejoins after kForkLength sections.
    for (int j = 0; j < kForkLength; ++j) {
        int twin = kForkAt + j;
        std::array<int32_t, 3> at = course.At(kStartInto + (twin - 1) * step);
        at[0] += at[0] < 0 ? -kForkOffsets[j] : kForkOffsets[j];
        auto index = static_cast<uint16_t>(sections.size());
        sections.push_back(CourseSection(at, lapAt(twin), index, 1));
        if (j == 0)
            sections.back().branch = kSecondLaneBranch;
    }
    sections.push_back(Link(static_cast<uint16_t>(kSectionEnd | (kForkAt + kForkLength))));
    sections.push_back(Link(kSectionEnd));
    // The fog takes the sky's colour where it meets it, so what lies far
    // down the course fades into the sky.
    const std::array<uint8_t, 3> haze = SkyHaze(track);
    for (TrackSectionDesc& s : sections)
        s.fogColour = haze;
    return sections;
}

std::vector<uint8_t> CourseBranchTable(int track)
{
    // Two weights and a percentage per record; record 0 weighs nothing. The
    // second lane's weights differ between odd and even tracks, so the
    // riders' choice at the fork does too.
    const int32_t main[4] = {3, 3, 0, 50};
    const int32_t second[4] = {track % 2 ? 2 : 4, track % 2 ? 2 : 4, 0, 40};
    std::vector<uint8_t> out(16, 0);
    for (int32_t v : main)
        PutS32(out, v);
    for (int32_t v : second)
        PutS32(out, v);
    return out;
}

namespace {

// An 8 × 8 texture of 16-bit colour texels (5-5-5-1, in the host's order) from a
// colour function of the texel position.
template <typename F> TrackTextureDesc ColourTexture(F colour)
{
    TrackTextureDesc t;
    t.kind = 3;
    t.width = t.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::array<int, 3> c = colour(x, y);
            auto texel = static_cast<uint16_t>((c[0] >> 3) << 11 | (c[1] >> 3) << 6 | (c[2] >> 3) << 1 | 1);
            t.texels.push_back(static_cast<uint8_t>(texel));
            t.texels.push_back(static_cast<uint8_t>(texel >> 8));
        }
    }
    return t;
}

int Grain(int x, int y, int seed)
{
    return ((x * 73 + y * 151 + seed * 31) * 2654435761u >> 27) & 15;
}

enum CourseTexture : uint8_t { kAsphalt, kGrass, kBarrier, kGlass, kPlate };
enum CourseCoordinate : uint8_t { kAcross0, kAcross1, kAlong0, kAlong1, kGround0 };

// A road 2000 wide: room for a rider who takes a bend with two firm presses
// of the steering key to run wide or tight between them.
constexpr int16_t kRoadHalfWidth = 1000;
constexpr int16_t kBarrierOffset = 1120;
constexpr int16_t kBarrierHeight = 260;
constexpr int16_t kFloorY = -16;  // the collision floor under the whole course
constexpr int kSectionsPerGroup = 4;
// Both triangles of a pair drawn, on every route.
constexpr uint8_t kDrawnEveryRoute = 0xFF;

using Vec3 = std::array<double, 3>;

// Appends a triangle pair for the quad a, b, c, d (in order around it), wound
// so that its face looks along `facing`.
void Quad(TrackTokens& t, const std::vector<TrackTokens::Vertex>& v, int a, int b, int c, int d, Vec3 facing)
{
    auto at = [&](int i) { return Vec3{double(v[i].x), double(v[i].y), double(v[i].z)}; };
    Vec3 pa = at(a), pb = at(b), pc = at(c);
    Vec3 e1{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]}, e2{pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
    Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2] >= 0)
        t.TrianglePair(kDrawnEveryRoute, {a, b, c}, {a, c, d});
    else
        t.TrianglePair(kDrawnEveryRoute, {a, c, b}, {a, d, c});
}

// The main-loop sections (counted from 0 at the start line) at which the
// spark track's steel plates begin: each lies across the road from its
// section, kPlateLength along it. A plate holds a wheel on it with no
// lateral friction, so a bike steered on it turns without its path
// following, and where the wheels find the road again they grip at once: a
// person still correcting there (a rider sways 20 to 30 degrees either way
// on a straight) turned a whole section's plate 40 degrees and more away
// from its path and was thrown at the far edge. A plate a bike crosses in a
// sixth of a second leaves it too little time to turn.
// How far the plate stands proud of the floor: a wheel rolling onto it is
// lifted clear of the floor, so the plate alone holds it.
constexpr int16_t kPlateRise = 4;
constexpr uint8_t kSparkSurface = 14;
constexpr uint8_t kRoughSurface = 1;

// A plate across a track's straight: from main-loop point `section`, `into`
// units along the road towards the next point, `length` long, of a
// surface that wears down the shield of a rider on it.
struct PlateSpot {
    int track;
    size_t section;
    double into, length;
    uint8_t surface;
};
constexpr PlateSpot kPlates[] = {
    {kSparkTrack, kSparkPlateSection - 1, 0, 500, kSparkSurface},
    // Rough ground from where the first straight begins, some 4,900 units
    // behind the start line, to 3,400 behind it: behind the first four
    // places of the grid (the fourth stands 2,763 behind the line), far
    // enough that a bike starting from rest on it takes three to four
    // seconds to the line.
    {kRoughStripTrack, kCourseSections - 4, 0, 1240, kRoughSurface},
    {kRoughStripTrack, kCourseSections - 3, 0, 300, kRoughSurface},
};

const PlateSpot* PlateOn(int track, size_t section)
{
    for (const PlateSpot& plate : kPlates)
        if (plate.track == track && plate.section == section)
            return &plate;
    return nullptr;
}

// The main loop's section points, in order.
std::vector<Vec3> MainLoopPoints(const std::vector<TrackSectionDesc>& sections)
{
    std::vector<Vec3> points;
    for (size_t i = 1; i < sections.size() && (sections[i].link & 0x8000) == 0; ++i)
        points.push_back({double(sections[i].position[0]), 0.0, double(sections[i].position[2])});
    return points;
}

// The unit vector across the course at main-loop point j, from the points
// either side of it.
Vec3 AcrossAt(const std::vector<Vec3>& points, size_t j)
{
    const size_t n = points.size();
    const Vec3& prev = points[(j + n - 1) % n];
    const Vec3& next = points[(j + 1) % n];
    double fx = next[0] - prev[0], fz = next[2] - prev[2];
    double len = std::sqrt(fx * fx + fz * fz);
    return {-fz / len, 0.0, fx / len};
}

// How far each barrier stands across the course from main-loop point j, on
// the negative and the positive side: kBarrierOffset, except that beside the
// fork the outer barrier stands wide of the second lane, so that the lane
// runs inside it, and beside a run-off it stands kRunOffWidth out.
std::array<double, 2> BarrierOffsets(const std::vector<TrackSectionDesc>& sections,
                                     const std::vector<Vec3>& points, size_t j, bool runOff)
{
    std::array<double, 2> offsets{-kBarrierOffset, kBarrierOffset};
    if (runOff && j + 1 >= kRunOffFirst && j + 1 <= kRunOffLast) {
        const Vec3 across = AcrossAt(points, j);
        const bool outerIsPositive = points[j][0] * across[0] + points[j][2] * across[2] > 0;
        offsets[outerIsPositive ? 1 : 0] = outerIsPositive ? kRunOffWidth : -kRunOffWidth;
        return offsets;
    }
    const auto fork = static_cast<size_t>(kForkAt - 1);
    if (j < fork || j >= fork + kForkLength)
        return offsets;
    const auto& twin = sections[static_cast<size_t>(kCourseSections + 3) + (j - fork)].position;
    const Vec3 across = AcrossAt(points, j);
    const double out = (twin[0] - points[j][0]) * across[0] + (twin[2] - points[j][2]) * across[2];
    offsets[out < 0 ? 0 : 1] += out;
    return offsets;
}

// A plate across the road from main-loop point p towards q (from `into`
// along it), drawn just above the road where its collision stands proud of
// it.
void DrawPlate(TrackTokens& t, const Vec3& p, const Vec3& q, const Vec3& across, const PlateSpot& plate)
{
    const double fx = q[0] - p[0], fz = q[2] - p[2];
    const double length = std::sqrt(fx * fx + fz * fz);
    const double into = plate.into;
    const double along = std::min<double>(into + plate.length, length);
    auto corner = [&](double aside, double ahead, uint8_t coordinate) {
        return TrackTokens::Vertex{
            static_cast<int16_t>(std::lround(p[0] + across[0] * aside + fx / length * ahead)),
            static_cast<int16_t>(16 + kPlateRise),
            static_cast<int16_t>(std::lround(p[2] + across[2] * aside + fz / length * ahead)),
            coordinate,
            255,
            255,
            255};
    };
    const std::vector<TrackTokens::Vertex> v = {
        corner(-kRoadHalfWidth, into, kAcross0), corner(kRoadHalfWidth, into, kAcross1),
        corner(kRoadHalfWidth, along, kAlong1), corner(-kRoadHalfWidth, along, kAlong0)};
    t.Vertices(v);
    t.Texture(kPlate);
    Quad(t, v, 0, 1, 2, 3, {0, 1, 0});
}

// The course's drawing: a grass field, then the road with a barrier either
// side, a group for every few sections so that the view leaves out what lies
// behind it. The field's group keeps the collision floor's compact block.
void DrawCourse(TrackPieceDesc& piece, const std::vector<TrackSectionDesc>& sections, int16_t half, int track,
                bool runOff)
{
    piece.textures = {
        ColourTexture([](int x, int y) {
            int g = 70 + Grain(x, y, 1) * 2;
            // The lines are muted: the HUD adds its gauges to the road, and
            // a near light line under them would swallow the bars.
            if (x == 0 || x == 7)
                return std::array<int, 3>{130, 130, 130};  // edge lines
            if ((x == 3 || x == 4) && y < 4)
                return std::array<int, 3>{150, 130, 40};  // the dashed centre line
            return std::array<int, 3>{g, g, g + 6};
        }),
        ColourTexture([](int x, int y) {
            int g = Grain(x, y, 2) * 4;
            return std::array<int, 3>{40 + g / 2, 120 + g, 40};
        }),
        // The barrier: dark panels with a red band along its foot, so that
        // light texts and boxes in front of it stay readable. Its height
        // spans two texels across, so the band is texel 0, blended into the
        // dark texels beside it.
        ColourTexture([](int x, int y) {
            if (x == 0)
                return std::array<int, 3>{200, 36, 36};
            const int g = 44 + Grain(x, y, 3) + (y == 0 ? 16 : 0);
            return std::array<int, 3>{g, g, g + 8};
        }),
    };
    piece.texCoords = {{0, 0}, {256, 0}, {0, 1024}, {256, 1024}, {0, 0}, {1280, 0}, {1280, 1280}, {0, 1280}};

    const auto lo = static_cast<int16_t>(-half);
    TrackGroupDesc field;
    field.corner1 = {lo, -100, lo};
    field.corner2 = {half, 200, half};
    TrackTokens& f = field.tokens;
    // The collision floor's compact block stays the piece's second block; the
    // grass follows as a grid of cells small enough to clip well near the eye.
    // The floor lies well below the road's collision surface, which runs
    // from barrier to barrier: a wheel on the road, or driven past a
    // barrier's foot and pushed back, never touches it, so its contact stays
    // a road or barrier triangle. The floor's triangles have no neighbours,
    // and a wheel whose cached contact named one would roll on through the
    // barrier on the cached queries.
    f.Vertices({{lo, -2, lo, kGround0, 255, 255, 255}});
    f.CompactVertices({{lo, kFloorY, lo}, {half, kFloorY, lo}, {half, kFloorY, half}, {lo, kFloorY, half}});
    f.Texture(kGrass);
    f.PrimColour(255, 255, 255);
    constexpr int kCells = 12;
    const int cell = 2 * half / kCells;
    for (int row = 0; row < kCells; ++row) {
        std::vector<TrackTokens::Vertex> strip;
        for (int col = 0; col <= kCells; ++col) {
            auto x = static_cast<int16_t>(lo + col * cell);
            auto coordinate = static_cast<uint8_t>(kGround0 + (col % 2));
            strip.push_back({x, -2, static_cast<int16_t>(lo + row * cell), coordinate, 255, 255, 255});
            strip.push_back({x, -2, static_cast<int16_t>(lo + (row + 1) * cell),
                             static_cast<uint8_t>(kGround0 + 3 - (col % 2)), 255, 255, 255});
        }
        f.Vertices(strip);
        for (int col = 0; col < kCells; ++col)
            Quad(f, strip, 2 * col, 2 * col + 2, 2 * col + 3, 2 * col + 1, {0, 1, 0});
    }
    piece.groups.push_back(field);

    const std::vector<Vec3> points = MainLoopPoints(sections);
    const size_t n = points.size();
    for (size_t first = 0; first < n; first += kSectionsPerGroup) {
        TrackGroupDesc group;
        std::vector<TrackTokens::Vertex> v;
        std::array<int32_t, 3> mn{INT32_MAX, -100, INT32_MAX}, mx{INT32_MIN, kBarrierHeight + 100, INT32_MIN};
        for (size_t k = 0; k <= kSectionsPerGroup; ++k) {
            size_t j = (first + k) % n;
            const Vec3& p = points[j];
            const Vec3 across = AcrossAt(points, j);
            const double sx = across[0], sz = across[2];
            const std::array<double, 2> barrier = BarrierOffsets(sections, points, j, runOff);
            auto along = static_cast<uint8_t>(k % 2 ? kAlong0 : kAcross0);
            auto point = [&](double offset, int16_t y, uint8_t coordinate) {
                auto x = static_cast<int16_t>(std::lround(p[0] + sx * offset));
                auto z = static_cast<int16_t>(std::lround(p[2] + sz * offset));
                mn[0] = std::min<int32_t>(mn[0], x), mn[2] = std::min<int32_t>(mn[2], z);
                mx[0] = std::max<int32_t>(mx[0], x), mx[2] = std::max<int32_t>(mx[2], z);
                v.push_back({x, y, z, coordinate, 255, 255, 255});
            };
            point(barrier[0], kBarrierHeight, along);                    // +0 barrier top, one side
            point(barrier[0], 0, static_cast<uint8_t>(along + 1));       // +1 its foot
            point(-kRoadHalfWidth, 16, along);                           // +2 road edge
            point(kRoadHalfWidth, 16, static_cast<uint8_t>(along + 1));  // +3 road edge
            point(barrier[1], 0, along);                                 // +4 barrier foot, other side
            point(barrier[1], kBarrierHeight, static_cast<uint8_t>(along + 1));  // +5 its top
        }
        group.corner1 = {mn[0] - 10, mn[1], mn[2] - 10};
        group.corner2 = {mx[0] + 10, mx[1], mx[2] + 10};
        TrackTokens& t = group.tokens;
        t.Vertices(v);
        t.Texture(kAsphalt);
        t.PrimColour(255, 255, 255);
        for (int k = 0; k < kSectionsPerGroup; ++k)
            Quad(t, v, 6 * k + 2, 6 * k + 3, 6 * k + 9, 6 * k + 8, {0, 1, 0});
        t.Texture(kBarrier);
        for (int k = 0; k < kSectionsPerGroup; ++k) {
            const auto& c = points[(first + k) % n];
            const auto& w0 = v[static_cast<size_t>(6 * k)];
            const auto& w1 = v[static_cast<size_t>(6 * k + 5)];
            Quad(t, v, 6 * k, 6 * k + 1, 6 * k + 7, 6 * k + 6, {c[0] - w0.x, 0, c[2] - w0.z});
            Quad(t, v, 6 * k + 4, 6 * k + 5, 6 * k + 11, 6 * k + 10, {c[0] - w1.x, 0, c[2] - w1.z});
        }
        for (int k = 0; k < kSectionsPerGroup; ++k)
            if (const PlateSpot* plate = PlateOn(track, first + k))
                DrawPlate(t, points[(first + k) % n], points[(first + k + 1) % n],
                          AcrossAt(points, (first + k) % n), *plate);
        piece.groups.push_back(group);
    }
}

// Glass: light stripes with clear gaps between them. The track's vertices
// carry no alpha, so a blended group takes it from its palette: entry 0 is
// clear (adds nothing), the others are grey levels.
TrackTextureDesc GlassTexture()
{
    TrackTextureDesc t;
    t.kind = 1;
    t.width = t.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t.texels.push_back(static_cast<uint8_t>((x + y) % 4 == 3 ? 0 : 1 + (x * 3 + y) % 8));
    for (int i = 0; i < 256; ++i) {
        const int level = i == 0 ? 0 : std::min(255, 150 + 12 * i);
        auto entry = static_cast<uint16_t>((level >> 3) << 11 | (level >> 3) << 6 | (level >> 3) << 1 |
                                           (i == 0 ? 0 : 1));
        t.palette.push_back(static_cast<uint8_t>(entry));
        t.palette.push_back(static_cast<uint8_t>(entry >> 8));
    }
    return t;
}

// A see-through pane from a to b (at the foot) up to `top`, in a colour, drawn
// from both sides. The track's vertices carry no alpha of their own: the
// relighting gives the pane's its alpha from its section's colour entries.
void Pane(TrackGroupDesc& group, std::array<int16_t, 2> a, std::array<int16_t, 2> b, int16_t foot,
          int16_t top, std::array<uint8_t, 3> c, uint16_t section, uint8_t alpha)
{
    for (int k = 0; k < 4; ++k)
        group.relit.push_back({section, {c[0], c[1], c[2], alpha}});
    TrackTokens& t = group.tokens;
    std::vector<TrackTokens::Vertex> v = {
        {a[0], foot, a[1], kAcross0, c[0], c[1], c[2]},
        {b[0], foot, b[1], kAcross1, c[0], c[1], c[2]},
        {b[0], top, b[1], kAlong1, c[0], c[1], c[2]},
        {a[0], top, a[1], kAlong0, c[0], c[1], c[2]},
    };
    t.Vertices(v);
    t.Texture(kGlass);
    t.PrimColour(255, 255, 255);
    t.TrianglePair(kDrawnEveryRoute, {0, 1, 2}, {0, 2, 3});
    t.TrianglePair(kDrawnEveryRoute, {0, 2, 1}, {0, 3, 2});
    for (int k = 0; k < 2; ++k) {
        group.corner1[k * 2] = std::min({group.corner1[k * 2], int32_t{a[k]} - 10, int32_t{b[k]} - 10});
        group.corner2[k * 2] = std::max({group.corner2[k * 2], int32_t{a[k]} + 10, int32_t{b[k]} + 10});
    }
    group.corner1[1] = std::min<int32_t>(group.corner1[1], foot);
    group.corner2[1] = std::max<int32_t>(group.corner2[1], top);
}

TrackGroupDesc EmptyGroup()
{
    TrackGroupDesc g;
    g.corner1 = {INT32_MAX, INT32_MAX, INT32_MAX};
    g.corner2 = {INT32_MIN, INT32_MIN, INT32_MIN};
    return g;
}

// The course's see-through parts, drawn after everything else: a glowing
// banner across the road a little after the start line, and glass screens on
// the barriers along the start straight. They add their light (and the
// fog's colour where the fog falls on them) to the sky behind them, so the
// banner glows faint and a cool blue with little red: a strong orange one
// washed the sky to white just where the HUD's red and orange figures, which
// add their own light, pass in front of it.
void DrawTranslucentParts(TrackPieceDesc& piece, const std::vector<TrackSectionDesc>& sections)
{
    piece.textures.push_back(GlassTexture());
    // The start straight runs along +z at x = the first section's x.
    const auto x = static_cast<int16_t>(sections[1].position[0]);
    const auto z0 = static_cast<int16_t>(sections[1].position[2]);
    const auto step = static_cast<int16_t>(sections[2].position[2] - sections[1].position[2]);
    TrackGroupDesc banner = EmptyGroup();
    const auto bz = static_cast<int16_t>(z0 + 2 * step);
    Pane(banner, {static_cast<int16_t>(x - kBarrierOffset), bz},
         {static_cast<int16_t>(x + kBarrierOffset), bz}, 420, 600, {40, 150, 220}, 3, 64);
    piece.translucentGroups.push_back(banner);
    for (int side = -1; side <= 1; side += 2) {
        TrackGroupDesc screens = EmptyGroup();
        const auto sx = static_cast<int16_t>(x + side * kBarrierOffset);
        for (int k = -1; k < 6; ++k) {
            const auto za = static_cast<int16_t>(z0 + k * step);
            const auto section = static_cast<uint16_t>(k < 0 ? kCourseSections : k + 1);
            Pane(screens, {sx, za}, {sx, static_cast<int16_t>(za + step - 40)}, kBarrierHeight,
                 kBarrierHeight + 160, {80, 150, 255}, section, 150);
        }
        piece.translucentGroups.push_back(screens);
    }
}

// The road and barrier vertices of each main-loop section become colour
// entries of that section, so the dynamic lights (and the start's darkness)
// relight the course around them. Every group opens with its eight box
// vertices; each road group's one vertex block holds five rows of six
// vertices, rows 0 to 3 at its sections and row 4 at the next group's first.
void AddRelightEntries(TrackPieceDesc& piece)
{
    std::vector<TrackSectionDesc>& sections = piece.data.sections;
    size_t n = 0;
    while (n + 1 < sections.size() && (sections[n + 1].link & kSectionEnd) == 0)
        ++n;
    std::vector<std::vector<TrackDataDesc::ColourEntry>> bySection(n);
    uint32_t vertex = 0, block = 0;
    for (size_t g = 0; g < piece.groups.size(); ++g) {
        const TrackTokens& t = piece.groups[g].tokens;
        vertex += 8;
        if (g >= 1) {
            const size_t first = (g - 1) * kSectionsPerGroup;
            for (size_t row = 0; row <= kSectionsPerGroup; ++row)
                for (uint32_t k = 0; k < 6; ++k)
                    bySection[(first + row) % n].push_back({{255, 255, 255, 0},
                                                            static_cast<uint16_t>(block),
                                                            static_cast<uint16_t>(vertex + 6 * row + k)});
        }
        vertex += t.VertexCount();
        block += t.VertexBlocks();
    }
    // The translucent groups follow the opaque ones; their vertices say their
    // own sections. Each group's vertices lie in its blocks in order.
    for (const TrackGroupDesc& g : piece.translucentGroups) {
        vertex += 8;
        for (size_t k = 0; k < g.relit.size(); ++k) {
            const TrackGroupDesc::Relit& r = g.relit[k];
            if (r.section >= 1 && r.section <= n)
                bySection[r.section - 1].push_back(
                    {r.base, static_cast<uint16_t>(block + k / 4), static_cast<uint16_t>(vertex + k)});
        }
        vertex += g.tokens.VertexCount();
        block += g.tokens.VertexBlocks();
    }
    for (size_t i = 0; i < n; ++i) {
        TrackSectionDesc& s = sections[i + 1];
        s.firstColour = static_cast<uint16_t>(piece.data.colourEntries.size());
        s.colourCount = static_cast<uint8_t>(bySection[i].size());
        piece.data.colourEntries.insert(piece.data.colourEntries.end(), bySection[i].begin(),
                                        bySection[i].end());
    }
}

// A course's light tree: one plane across the start straight, a little
// past the hanging sign. Behind it (the start) warm lamps by the banner and
// a violet one on the inside; beyond it a cool blue light over the straight.
// The plane is a triangle of a compact block of its own, on every route but in
// no collision tree.
void AddLightTree(TrackPieceDesc& piece)
{
    const std::vector<TrackSectionDesc>& sections = piece.data.sections;
    const int32_t x = sections[1].position[0];
    const int32_t z0 = sections[1].position[2];
    const int32_t step = sections[2].position[2] - sections[1].position[2];
    const auto zs = static_cast<int16_t>(z0 + 7 * step);
    TrackTokens& field = piece.groups[0].tokens;
    const auto block = static_cast<uint16_t>(field.VertexBlocks());
    field.CompactVertices({{static_cast<int16_t>(x - 700), 0, zs},
                           {static_cast<int16_t>(x + 700), 0, zs},
                           {static_cast<int16_t>(x), 500, zs}});
    TrackDataDesc& data = piece.data;
    const auto plane = static_cast<uint16_t>(data.triangles.size());
    data.triangles.push_back({0, 1, 2, 7, 0, block, 2});
    // Node 0: the plane, a front leaf of one light, a back leaf of two; the
    // leaves' first list entries follow at words 3 and 4.
    data.lightNodes = {plane, 0x8001, 0x8002, 0, 1};
    data.lightList = {0, 1, 2};
    data.placedLights = {
        {{x, 900, zs + 4000}, 9000, 2000, {70, 130, 255}},
        {{x + 300, 500, z0 + 2 * step}, 4000, 900, {255, 150, 50}},
        {{x - 900, 300, z0}, 3000, 600, {200, 60, 255}},
    };
}

// Brushed steel with darker seams across it.
TrackTextureDesc PlateTexture()
{
    return ColourTexture([](int x, int y) {
        if (y == 0)
            return std::array<int, 3>{70, 74, 80};
        int g = 150 + Grain(x, y, 5) * 3 + (x % 2) * 10;
        return std::array<int, 3>{g, g + 4, g + 12};
    });
}

// Dark gravel, lighter stones strewn over it.
TrackTextureDesc RoughTexture()
{
    return ColourTexture([](int x, int y) {
        int g = 60 + Grain(x, y, 7) * 4 + ((x * 5 + y * 3) % 7 == 0 ? 50 : 0);
        return std::array<int, 3>{g + 10, g + 4, g - 6};
    });
}

// A collision triangle standing above the floor, for the tree that holds
// them: its index and its extents in x and z.
struct TreeItem {
    uint16_t triangle;
    double lo[2], hi[2];
};

// The plates' collision: for each a quad of its surface (14, the sparking
// kind, or 1, rough ground) a little above the floor, in a compact block of
// its own, tested before the road and the floor under it (it comes first in
// the course tree's leaves: a wheel on the plate lies above them).
void AddSparkStrip(TrackPieceDesc& piece, int track, std::vector<TreeItem>& aboveFloor)
{
    const auto first = std::find_if(std::begin(kPlates), std::end(kPlates),
                                    [track](const PlateSpot& plate) { return plate.track == track; });
    if (first == std::end(kPlates))
        return;
    piece.textures.push_back(first->surface == kSparkSurface ? PlateTexture() : RoughTexture());
    const std::vector<Vec3> points = MainLoopPoints(piece.data.sections);
    TrackTokens& field = piece.groups[0].tokens;
    TrackDataDesc& data = piece.data;
    constexpr uint16_t kPlateNormal = 3;
    for (const PlateSpot& plate : kPlates) {
        if (plate.track != track)
            continue;
        const Vec3& a = points[plate.section % points.size()];
        const Vec3& b = points[(plate.section + 1) % points.size()];
        // The plates lie on the first straight, which runs along +z.
        const auto x0 = static_cast<int16_t>(a[0] - kRoadHalfWidth);
        const auto x1 = static_cast<int16_t>(a[0] + kRoadHalfWidth);
        const auto z0 = static_cast<int16_t>(std::lround(a[2] + plate.into));
        const auto z1 = static_cast<int16_t>(std::lround(std::min(b[2], a[2] + plate.into + plate.length)));
        const auto block = static_cast<uint16_t>(field.VertexBlocks());
        field.CompactVertices(
            {{x0, kPlateRise, z0}, {x1, kPlateRise, z0}, {x1, kPlateRise, z1}, {x0, kPlateRise, z1}});
        // Wound as the floor's triangles, so that the normal points up.
        for (const std::array<int, 3>& tri : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
            aboveFloor.push_back({static_cast<uint16_t>(data.triangles.size()),
                                  {double(x0), double(std::min(z0, z1))},
                                  {double(x1), double(std::max(z0, z1))}});
            data.triangles.push_back({tri[0], tri[1], tri[2], 7, plate.surface, block, kPlateNormal});
        }
    }
}

// The course's collision above the floor: the road between the barriers as
// a strip of triangles, and a wall of solid (type 4, no drag of its own)
// triangles up each drawn barrier facing the road, so that a rider who loses
// his grip stops at the course's edge. The road's triangles link to the
// walls beside them, so that a wheel's cached contact walks on to a wall it
// meets. A tree halves the space by upright planes
// across x and z (planes of triangles on no route, so they never collide)
// down to leaves of a few triangles, each leaf ending with the floor.
constexpr uint8_t kRoadSurface = 0;
constexpr uint8_t kWallSurface = 4;
constexpr uint8_t kEveryRouteTriangle = 7;
constexpr size_t kLeafTriangles = 8;
constexpr uint8_t kWindingBit = 0x20;

class CourseTreeBuilder {
public:
    explicit CourseTreeBuilder(TrackPieceDesc& piece) : tokens_(piece.groups[0].tokens), data_(piece.data) {}

    // Adds the triangle v (wound so that its normal looks along `facing`)
    // with vertices of its own; returns its index.
    uint16_t Triangle(std::array<Vec3, 3> v, const Vec3& facing, uint8_t routes, uint8_t type)
    {
        if (points_.size() + 3 > 30)
            Flush();
        Vec3 n = Normal(v);
        if (n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2] < 0) {
            std::swap(v[1], v[2]);
            n = Normal(v);
        }
        // The inside test's 2D axes drop the normal's dominant axis, as the
        // loader chooses them; the winding bit says which sign is inside.
        const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        const bool xDominant = ax >= ay && ax >= az;
        const int u = xDominant ? 1 : 0;
        const int w = xDominant || ay >= az ? 2 : 1;
        const double area =
            (v[1][u] - v[0][u]) * (v[2][w] - v[0][w]) - (v[1][w] - v[0][w]) * (v[2][u] - v[0][u]);
        const auto first = static_cast<int>(points_.size());
        for (const Vec3& p : v)
            points_.push_back({static_cast<int16_t>(std::lround(p[0])),
                               static_cast<int16_t>(std::lround(p[1])),
                               static_cast<int16_t>(std::lround(p[2]))});
        corners_.push_back(v);
        const auto block = static_cast<uint16_t>(tokens_.VertexBlocks());
        data_.triangles.push_back({first, first + 1, first + 2, routes,
                                   static_cast<uint8_t>(type | (area > 0 ? kWindingBit : 0)), block,
                                   nextNormal_++});
        return static_cast<uint16_t>(data_.triangles.size() - 1);
    }

    // Links each road triangle and the wall triangle standing on its edge,
    // when their indices lie close enough for the links' bytes. Only these:
    // the cached contact's walk has no marks, and triangles linked all
    // round would send it back and forth through every neighbour.
    void LinkNeighbours()
    {
        const size_t base = data_.triangles.size() - corners_.size();
        auto key = [](const Vec3& a, const Vec3& b) {
            auto k = [](const Vec3& p) {
                return std::array<long, 3>{std::lround(p[0]), std::lround(p[1]), std::lround(p[2])};
            };
            return k(a) < k(b) ? std::array<std::array<long, 3>, 2>{k(a), k(b)}
                               : std::array<std::array<long, 3>, 2>{k(b), k(a)};
        };
        std::map<std::array<std::array<long, 3>, 2>, std::vector<size_t>> edges;
        for (size_t i = 0; i < corners_.size(); ++i)
            for (int e = 0; e < 3; ++e)
                edges[key(corners_[i][e], corners_[i][(e + 1) % 3])].push_back(i);
        for (size_t i = 0; i < corners_.size(); ++i)
            for (int e = 0; e < 3; ++e)
                for (size_t other : edges[key(corners_[i][e], corners_[i][(e + 1) % 3])]) {
                    const long offset = static_cast<long>(other) - static_cast<long>(i);
                    const bool roadAndWall =
                        (data_.triangles[base + i].type & 31) != (data_.triangles[base + other].type & 31);
                    if (roadAndWall && offset >= -127 && offset <= 127)
                        data_.triangles[base + i].neighbours[static_cast<size_t>(e)] =
                            static_cast<int8_t>(offset);
                }
    }

    void Flush()
    {
        if (!points_.empty())
            tokens_.CompactVertices(points_);
        points_.clear();
    }

    // The tree over the items, each leaf ending with the `last` triangles;
    // returns the reference to it.
    uint16_t Build(std::vector<TreeItem> items, const std::vector<uint16_t>& last)
    {
        if (items.size() <= kLeafTriangles)
            return Leaf(items, last);
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (const TreeItem& it : items)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], (it.lo[k] + it.hi[k]) / 2);
                hi[k] = std::max(hi[k], (it.lo[k] + it.hi[k]) / 2);
            }
        const int k = hi[0] - lo[0] >= hi[1] - lo[1] ? 0 : 1;
        std::vector<TreeItem> sorted = items;
        std::sort(sorted.begin(), sorted.end(), [k](const TreeItem& a, const TreeItem& b) {
            return a.lo[k] + a.hi[k] < b.lo[k] + b.hi[k];
        });
        const TreeItem& middle = sorted[sorted.size() / 2];
        const double cut = std::round((middle.lo[k] + middle.hi[k]) / 2);
        // Items keep their order (a plate before the road under it); those
        // that span the cut stand on both sides.
        std::vector<TreeItem> front, back;
        for (const TreeItem& it : items) {
            if (it.hi[k] >= cut - 1)
                front.push_back(it);
            if (it.lo[k] <= cut + 1)
                back.push_back(it);
        }
        if (front.size() == items.size() || back.size() == items.size())
            return Leaf(items, last);
        // The plane: an upright triangle on no route, facing +x or +z.
        const double a = middle.lo[1 - k];
        const Vec3 p0 = k == 0 ? Vec3{cut, 0, a} : Vec3{a, 0, cut};
        const Vec3 p1 = k == 0 ? Vec3{cut, 100, a} : Vec3{a + 100, 0, cut};
        const Vec3 p2 = k == 0 ? Vec3{cut, 0, a + 100} : Vec3{a, 100, cut};
        const uint16_t plane = Triangle({p0, p1, p2}, k == 0 ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, 0, 0);
        const auto node = static_cast<uint16_t>(data_.bspNodes.size());
        data_.bspNodes.insert(data_.bspNodes.end(), {plane, kLeafReference, kLeafReference, 0, 0});
        const uint16_t frontRef = Build(front, last);
        data_.bspNodes[node + 1u] = frontRef;
        data_.bspNodes[node + 3u] = lastLeafStart_;
        const uint16_t backRef = Build(back, last);
        data_.bspNodes[node + 2u] = backRef;
        data_.bspNodes[node + 4u] = lastLeafStart_;
        return node;
    }

private:
    static constexpr uint16_t kLeafReference = 0xFE00;

    static Vec3 Normal(const std::array<Vec3, 3>& v)
    {
        Vec3 e1{v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
        Vec3 e2{v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    }

    uint16_t Leaf(const std::vector<TreeItem>& items, const std::vector<uint16_t>& last)
    {
        lastLeafStart_ = static_cast<uint16_t>(data_.leafLists.size());
        for (const TreeItem& it : items)
            data_.leafLists.push_back(it.triangle);
        data_.leafLists.insert(data_.leafLists.end(), last.begin(), last.end());
        return static_cast<uint16_t>(kLeafReference + items.size() + last.size());
    }

    TrackTokens& tokens_;
    TrackDataDesc& data_;
    std::vector<TrackTokens::Point> points_;
    std::vector<std::array<Vec3, 3>> corners_;  // of the triangles added here, in order
    uint16_t nextNormal_ = 16;
    uint16_t lastLeafStart_ = 0;
};

// The course's collision tree replaces the sample floor's: the floor's two
// triangles end every leaf, so a wheel on the road rests on the road's own
// triangles first and its cached contact names one of them.
void AddCourseCollision(TrackPieceDesc& piece, std::vector<TreeItem> items, bool runOff)
{
    TrackDataDesc& data = piece.data;
    const std::vector<Vec3> points = MainLoopPoints(data.sections);
    const size_t n = points.size();
    CourseTreeBuilder tree(piece);
    auto wallPoint = [&](size_t j, int side, double y) {
        const Vec3 across = AcrossAt(points, j);
        const double offset = BarrierOffsets(data.sections, points, j, runOff)[static_cast<size_t>(side)];
        return Vec3{std::round(points[j][0] + across[0] * offset), y,
                    std::round(points[j][2] + across[2] * offset)};
    };
    auto add = [&](const std::array<Vec3, 3>& tri, const Vec3& facing, uint8_t type) {
        TreeItem it{tree.Triangle(tri, facing, kEveryRouteTriangle, type), {1e9, 1e9}, {-1e9, -1e9}};
        for (const Vec3& p : tri)
            for (int k = 0; k < 2; ++k) {
                it.lo[k] = std::min(it.lo[k], p[static_cast<size_t>(k * 2)]);
                it.hi[k] = std::max(it.hi[k], p[static_cast<size_t>(k * 2)]);
            }
        items.push_back(it);
    };
    const Vec3 up{0, 1, 0};
    for (size_t j = 0; j < n; ++j) {
        const size_t next = (j + 1) % n;
        const Vec3 a0 = wallPoint(j, 0, 0), b0 = wallPoint(next, 0, 0);
        const Vec3 a1 = wallPoint(j, 1, 0), b1 = wallPoint(next, 1, 0);
        add({a0, a1, b1}, up, kRoadSurface);
        add({a0, b1, b0}, up, kRoadSurface);
        const Vec3 across = AcrossAt(points, j);
        for (int side = 0; side < 2; ++side) {
            const Vec3 a = side == 0 ? a0 : a1, b = side == 0 ? b0 : b1;
            const Vec3 c = wallPoint(next, side, kBarrierHeight), d = wallPoint(j, side, kBarrierHeight);
            // Towards the road: back across the course from the barrier.
            const Vec3 facing = side == 0 ? across : Vec3{-across[0], 0, -across[2]};
            add({a, b, c}, facing, kWallSurface);
            add({a, c, d}, facing, kWallSurface);
        }
    }
    tree.LinkNeighbours();
    tree.Flush();
    data.bspNodes.clear();
    data.leafLists.clear();
    // The floor: the sample piece's first two triangles.
    tree.Build(items, {0, 1});
    tree.Flush();
}

constexpr int16_t kSignHalfWidth = 480, kSignHalfHeight = 100;
constexpr int32_t kSignCentreY = 600;

// A second piece of the course: a red and white sign hanging over the start
// straight, swinging to and fro about its top edge by its transform script;
// on the tracks with a flame on it, rocking and bobbing gently instead.
TrackPieceDesc SwingingSignPiece(int track, const std::vector<TrackSectionDesc>& sections)
{
    const std::array<int32_t, 3> centre = StartSignCentre(sections);
    const int32_t x = centre[0], z = centre[2];
    constexpr int16_t kHalfWidth = kSignHalfWidth, kHalfHeight = kSignHalfHeight;
    constexpr int32_t kCentreY = kSignCentreY, kPivotY = kCentreY + kHalfHeight + 20;
    TrackPieceDesc piece;
    piece.textures = {ColourTexture([](int u, int v) {
        return (u / 2 + v / 2) % 2 ? std::array<int, 3>{230, 30, 30} : std::array<int, 3>{245, 245, 245};
    })};
    piece.texCoords = {{0, 0}, {1024, 0}, {1024, 256}, {0, 256}};
    TrackGroupDesc sign;
    sign.origin = {x, kCentreY, z};
    sign.corner1 = {x - kHalfWidth - 10, kCentreY - kHalfHeight - 150, z - 300};
    sign.corner2 = {x + kHalfWidth + 10, kPivotY + 10, z + 300};
    TrackTokens& t = sign.tokens;
    const auto lo = static_cast<int16_t>(-kHalfWidth), hi = kHalfWidth;
    const auto bottom = static_cast<int16_t>(-kHalfHeight), top = kHalfHeight;
    t.Vertices({{lo, bottom, 0, 3, 255, 255, 255},
                {hi, bottom, 0, 2, 255, 255, 255},
                {hi, top, 0, 1, 255, 255, 255},
                {lo, top, 0, 0, 255, 255, 255}});
    t.Texture(0);
    t.PrimColour(255, 255, 255);
    t.TrianglePair(kDrawnEveryRoute, {0, 1, 2}, {0, 2, 3});
    t.TrianglePair(kDrawnEveryRoute, {0, 2, 1}, {0, 3, 2});
    piece.groups.push_back(sign);
    piece.data.upper = sign.corner2;
    piece.data.lower = sign.corner1;
    // The board is solid road on both faces (points relative to its origin),
    // so a thrown bomb under it hangs from it and the sign carries it. The
    // tree's one node is an upright plane on no route over a single leaf.
    CourseTreeBuilder tree(piece);
    const Vec3 c0{double(lo), double(bottom), 0}, c1{double(hi), double(bottom), 0};
    const Vec3 c2{double(hi), double(top), 0}, c3{double(lo), double(top), 0};
    const uint16_t plane = tree.Triangle({Vec3{0, 0, 0}, Vec3{0, 100, 0}, Vec3{0, 0, 100}}, {1, 0, 0}, 0, 0);
    std::vector<TreeItem> board;
    for (const Vec3& facing : {Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
        for (const std::array<Vec3, 3>& tri :
             {std::array<Vec3, 3>{c0, c1, c2}, std::array<Vec3, 3>{c0, c2, c3}})
            board.push_back({tree.Triangle(tri, facing, kEveryRouteTriangle, kRoadSurface),
                             {double(lo), 0},
                             {double(hi), 0}});
    }
    tree.Flush();
    piece.data.bspNodes = {plane, 0, 0, 0, 0};
    const uint16_t leaf = tree.Build(board, {});
    piece.data.bspNodes[1] = piece.data.bspNodes[2] = leaf;
    // Swing about the top edge (across the road) from -20 to +30 degrees.
    piece.data.script = {1, 50, -20, x, kPivotY, z, 1, 0, 0};
    if (IsShowcaseTrack(track))
        piece.data.script = {99, x, kPivotY, z, 1, 0, 0, 0, 0, 1, 0, 1, 0};
    return piece;
}

// A roof of the weapons course: a yellow and black board across the whole
// road, its lower face kRoofHeight above the road, rocking a degree either
// way about the road's line through its middle. Both faces are solid road,
// so a bomb thrown under it hangs from it and the board carries it; only its
// lower face is drawn, so a camera above it still sees the road.
TrackPieceDesc SwingingRoofPiece(const TrackSectionDesc& at)
{
    constexpr int16_t kHalfAcross = 1150, kHalfAlong = 1800;
    const int32_t x = at.position[0], y = at.position[1] + kRoofHeight, z = at.position[2];
    TrackPieceDesc piece;
    piece.textures = {ColourTexture([](int u, int v) {
        return (u / 2 + v / 2) % 2 ? std::array<int, 3>{240, 200, 20} : std::array<int, 3>{30, 30, 30};
    })};
    piece.texCoords = {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}};
    TrackGroupDesc roof;
    roof.origin = {x, y, z};
    roof.corner1 = {x - kHalfAcross - 10, y - 200, z - kHalfAlong - 10};
    roof.corner2 = {x + kHalfAcross + 10, y + 200, z + kHalfAlong + 10};
    TrackTokens& t = roof.tokens;
    const auto w = static_cast<int16_t>(-kHalfAcross), e = kHalfAcross;
    const auto s = static_cast<int16_t>(-kHalfAlong), n = kHalfAlong;
    const std::vector<TrackTokens::Vertex> corners = {{w, 0, s, 3, 255, 255, 255},
                                                      {e, 0, s, 2, 255, 255, 255},
                                                      {e, 0, n, 1, 255, 255, 255},
                                                      {w, 0, n, 0, 255, 255, 255}};
    t.Vertices(corners);
    t.Texture(0);
    t.PrimColour(255, 255, 255);
    Quad(t, corners, 0, 1, 2, 3, {0, -1, 0});
    piece.groups.push_back(roof);
    piece.data.upper = roof.corner2;
    piece.data.lower = roof.corner1;
    CourseTreeBuilder tree(piece);
    const Vec3 c0{double(w), 0, double(s)}, c1{double(e), 0, double(s)};
    const Vec3 c2{double(e), 0, double(n)}, c3{double(w), 0, double(n)};
    const uint16_t plane = tree.Triangle({Vec3{0, 0, 0}, Vec3{0, 100, 0}, Vec3{0, 0, 100}}, {1, 0, 0}, 0, 0);
    std::vector<TreeItem> board;
    for (const Vec3& facing : {Vec3{0, 1, 0}, Vec3{0, -1, 0}})
        for (const std::array<Vec3, 3>& tri :
             {std::array<Vec3, 3>{c0, c1, c2}, std::array<Vec3, 3>{c0, c2, c3}})
            board.push_back({tree.Triangle(tri, facing, kEveryRouteTriangle, kRoadSurface),
                             {double(w), double(s)},
                             {double(e), double(n)}});
    tree.Flush();
    piece.data.bspNodes = {plane, 0, 0, 0, 0};
    const uint16_t leaf = tree.Build(board, {});
    piece.data.bspNodes[1] = piece.data.bspNodes[2] = leaf;
    // A degree either way about the road's line.
    piece.data.script = {1, 2, -1, x, y, z, 0, 0, 1};
    return piece;
}

}  // namespace

std::array<int32_t, 3> StartSignCentre(const std::vector<TrackSectionDesc>& sections)
{
    return {sections[1].position[0], kSignCentreY, (sections[4].position[2] + sections[5].position[2]) / 2};
}

int32_t StartSignBottom()
{
    return kSignCentreY - kSignHalfHeight;
}

bool IsShowcaseTrack(int track)
{
    return track == 2 || track == 6;
}

std::vector<uint8_t> BuildSampleTrackFile(int track, int respawnAt, bool runOff)
{
    TrackPieceDesc piece = FloorPiece(static_cast<uint8_t>(track), 30000);
    piece.data.sections = CourseSections(track);
    piece.groups.clear();
    DrawCourse(piece, piece.data.sections, 30000, track, runOff);
    DrawTranslucentParts(piece, piece.data.sections);
    // The odd tracks light their objects from a light tree instead of the
    // grid of their track bank.
    if (track % 2 == 1)
        AddLightTree(piece);
    std::vector<TreeItem> aboveFloor;
    AddSparkStrip(piece, track, aboveFloor);
    AddCourseCollision(piece, aboveFloor, runOff);
    AddRelightEntries(piece);
    TrackPieceDesc sign = SwingingSignPiece(track, piece.data.sections);
    std::vector<TrackPieceDesc> pieces;
    if (track == kWeaponsTrack)
        pieces.push_back(SwingingRoofPiece(piece.data.sections[kRoofSection]));
    std::vector<TrackSectionDesc>& table = piece.data.sections;
    if (respawnAt > static_cast<int>(table.size())) {
        constexpr int kAlongside = 50;  // on the second straight, past the fork
        table.resize(static_cast<size_t>(respawnAt), Link(kSectionEnd));
        TrackSectionDesc spot = table[kAlongside];
        spot.link = static_cast<uint16_t>(respawnAt);
        spot.flags = static_cast<uint16_t>(spot.flags | kRespawnPoint);
        table.push_back(spot);
        table.push_back(Link(static_cast<uint16_t>(kSectionEnd | (kAlongside + 1))));
        table.push_back(Link(kSectionEnd));
    }
    pieces.insert(pieces.begin(), {piece, sign});
    return BuildTrackFile(pieces);
}

std::vector<uint8_t> BuildCoursePickupStream(int track)
{
    // Scripts that cycle through shot-firing and body weapons alike, every
    // twelfth section; between them, six sections on, the scripts of the
    // mortars, the salvo and homing missiles and the rear pods, so that a
    // course offers every weapon. The odd courses put the weapons that the
    // first script reaches only after a dozen takes (flamethrower,
    // invulnerability, smoke, track missile, headlight, shockwave, cloak)
    // in scripts of their own, so that each comes round within a race. The
    // even courses deal the ion side cannon (19), which the first script
    // reaches only after eight takes, alone on the second straight, and the
    // script of types 29 and 25 on the first: the pickups at the bends' exits
    // lie off the riders' lines and are seldom taken.
    constexpr uint8_t kEvenScripts[] = {0, 65, 57, 44, 74, 60};
    constexpr uint8_t kEvenBetweenScripts[] = {55, 59, 58, 51, 62};
    constexpr uint8_t kOddScripts[] = {0, 71, 73, 69, 56, 72};
    constexpr uint8_t kOddBetweenScripts[] = {49, 64, 66, 61, 68};
    constexpr int kScriptCount = sizeof kEvenScripts;
    constexpr int kBetweenCount = sizeof kEvenBetweenScripts;
    const bool odd = track % 2 == 1;
    const uint8_t* scripts = odd ? kOddScripts : kEvenScripts;
    const uint8_t* betweenScripts = odd ? kOddBetweenScripts : kEvenBetweenScripts;
    // The salvo course deals the flamethrower alone at the first of each
    // pair and the two-missile salvo alone between them: a rider who has
    // burnt the riders behind with the one and takes the other holds the
    // salvo with the flamethrower as its last weapon.
    constexpr uint8_t kFlamethrowerOnly = 17, kSalvoOnly = 5;
    const std::vector<uint8_t> salvoScripts(kScriptCount, kFlamethrowerOnly),
        salvoBetween(kBetweenCount, kSalvoOnly);
    if (track == kSalvoTrack) {
        scripts = salvoScripts.data();
        betweenScripts = salvoBetween.data();
    }
    // The weapons course deals what the others seldom hand a player: the
    // four-missile salvo (scripts 54 and 6), the four homing missiles (11),
    // the three (10 on the second straight, and 57 after the six-missile
    // salvo), the timed bomb (19) before the roof, the cloak (47) and, late
    // on the lap as it fires for long, the auto gun (60). Other riders take
    // them too, so which a script shows on a lap depends on the race.
    constexpr uint8_t kWeaponsScripts[] = {54, 11, 10, 19, 57, 47};
    constexpr uint8_t kWeaponsBetweenScripts[] = {47, 6, 19, 60, 60};
    static_assert(sizeof kWeaponsScripts == kScriptCount && sizeof kWeaponsBetweenScripts == kBetweenCount);
    if (track == kWeaponsTrack) {
        scripts = kWeaponsScripts;
        betweenScripts = kWeaponsBetweenScripts;
    }
    static_assert(sizeof kOddScripts == kScriptCount && sizeof kOddBetweenScripts == kBetweenCount);
    std::vector<TrackSectionDesc> sections = CourseSections(track);
    ObjectStreamBuilder stream;
    auto place = [&](const TrackSectionDesc& s, uint8_t script) {
        stream.Add(0, 1).Placed(0, s.position[0], s.position[1] + 100, s.position[2]).U8(27, script);
    };
    int placed = 0;
    for (size_t i = 6; i < sections.size(); i += 12) {
        if (sections[i].flags & kSectionEnd)
            break;
        place(sections[i], scripts[placed % kScriptCount]);
        ++placed;
    }
    // One that would stand on the fork, where riders on the second lane pass
    // it by, stands past the lanes' join instead.
    int between = 0;
    for (size_t i = 12; i < sections.size() && between < kBetweenCount; i += 12) {
        if (sections[i].flags & kSectionEnd)
            break;
        size_t at = i;
        if (at >= kForkAt && at < kForkAt + kForkLength)
            at = kForkAt + kForkLength + 2;
        place(sections[at], betweenScripts[between++]);
    }
    return stream.Build();
}

}  // namespace testdata
