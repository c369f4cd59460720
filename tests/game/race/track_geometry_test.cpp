#include "race/track_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "data/arena.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "frontend/game_data.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "race/cameras.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_section.h"
#include "render/scene_lists.h"
#include "tests/data/codec_fixtures.h"
#include "tests/game/race/race_globals.h"
#include "tools/testdata/track_file.h"

namespace {

using testdata::TrackPieceDesc;
using testdata::TrackTokens;

constexpr uint32_t kEnd = 0xB8000000;
constexpr uint32_t kFlag = 0x80000000;

struct Cmd {
    uint32_t w0, w1;
    bool operator==(const Cmd&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Cmd& c)
{
    return os << std::hex << "{0x" << c.w0 << ", 0x" << c.w1 << "}";
}

// The commands of a list up to and including its end.
std::vector<Cmd> ListAt(uint32_t address)
{
    std::vector<Cmd> out;
    const auto* list = console::ToHostAs<GbiCommand>(address);
    for (int i = 0; i < 256; ++i) {
        out.push_back({list[i].w0, list[i].w1});
        if (list[i].w0 == kEnd)
            break;
    }
    return out;
}

uint32_t Addr(const void* p)
{
    return console::ToConsole(p);
}

// The sample piece with other tokens in its group and no collision
// triangles (they would name the sample's vertex blocks).
TrackPieceDesc PieceWithTokens(const TrackTokens& tokens)
{
    TrackPieceDesc piece = testdata::SampleTrackPiece();
    piece.groups[0].tokens = tokens;
    piece.data.triangles.clear();
    piece.data.bspNodes.clear();
    piece.data.leafLists.clear();
    return piece;
}

class TrackGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitArenas();
        ResetRaceGlobals();
        g_OneShotDisplayList = nullptr;
    }

    // Maps the file as the data image and names it track 3's file.
    bool Load(const std::vector<uint8_t>& file)
    {
        image_.reset();
        image_ = std::make_unique<fixtures::ImageWindow>(file);
        g_TrackFiles[3] = image_->Address();
        return LoadTrackGeometry(3);
    }

    static TrackPieceRecord& Piece(int n)
    {
        TrackPieceNode* node = g_TrackPieces;
        for (int i = 0; i < n; ++i)
            node = node->next.get();
        return *node->record;
    }
    static TrackGroupRecord& Group(int piece, int group) { return Piece(piece).groups.get()[group]; }
    // The textures' full lists, in table order, from the one-shot list.
    static std::vector<uint32_t> FullLists()
    {
        std::vector<uint32_t> lists;
        for (const Cmd& c : ListAt(Addr(g_OneShotDisplayList))) {
            if (c.w0 == 0x06000000)
                lists.push_back(c.w1);
        }
        return lists;
    }

    std::unique_ptr<fixtures::ImageWindow> image_;
};

TEST_F(TrackGeometryTest, EveryTokenKindBecomesItsCommands)
{
    ASSERT_TRUE(Load(testdata::BuildTrackFile({testdata::SampleTrackPiece()})));
    ASSERT_NE(g_Track, nullptr);
    EXPECT_EQ(g_Track, &Piece(0));
    EXPECT_FALSE(g_TrackPieces->next);
    ASSERT_EQ(g_Track->groupCount, 1u);

    std::vector<uint32_t> full = FullLists();
    ASSERT_EQ(full.size(), 3u);
    const TrackGroupRecord& group = Group(0, 0);
    std::vector<Cmd> list = ListAt(group.displayList);
    ASSERT_GE(list.size(), 2u);
    const auto* box = console::ToHostAs<Vtx>(list[0].w1);
    auto texels = [&](uint32_t fullList) { return ListAt(fullList)[1].w1; };
    std::vector<Cmd> expected = {
        {0x0400207F, list[0].w1},           // the box's 8 corners
        {0xBE000000, 16},                   // culled by them
        {0x0400103F, Addr(box + 8)},        // 1: four vertices
        {0x06000000, full[0]},              // 2: a texture, palette not yet loaded
        {0xFA000000, 0xFFFFFF80},           // 3
        {0xB1000402, 0x000604},             // 5: both on route
        {0xE7000000, 0},                    // 6
        {0x06000000, full[1]},              // 2: another palette
        {0xBF000000, 0x000402},             // 4
        {0x06000000, full[2]},              // 2
        {0xBF000000, 0x000604},             // 4
        {0xB2140000, 128u << 16},           // 9: vertex 0 to coordinate 1 (256, 0), halved
        {0x06000000, Addr(g_TexScrollDL)},  // 10
        {0xF2000000, 0},                    // 11
        {0xBA000E02, 0},                    // 20: two textures
        {0xA7080808, texels(full[0])},
        {0xA7040404, texels(full[2])},
        {0x06000000, Addr(g_TileNoiseDL)},  // 18
        {0xF2000000, 0},                    // 19
        {0xE7000000, 0},                    // 7; 8 writes nothing
        {kEnd, 0},
    };
    EXPECT_EQ(list, expected);

    // Box corners relative to the origin; vertices with their coordinates.
    EXPECT_EQ(box[0].x, -1000);
    EXPECT_EQ(box[7].y, 200);
    EXPECT_EQ(box[6].z, 1000);
    EXPECT_EQ(box[5].x, 1000);
    EXPECT_EQ(box[8].x, -1000);
    EXPECT_EQ(box[10].s, 256);
    EXPECT_EQ(box[10].t, 256);
    EXPECT_EQ(box[10].rgba[0], 200);
    EXPECT_EQ(g_TrackVertices, box);

    EXPECT_EQ(ListAt(Addr(g_TexScrollDL)), (std::vector<Cmd>{{0xA8000000, 0}, {kEnd, 0}}));
    EXPECT_EQ(ListAt(Addr(g_TileScrollDL)), (std::vector<Cmd>{{0xF2000000, 0}, {kEnd, 0}}));
    EXPECT_EQ(ListAt(Addr(g_TileNoiseDL)), (std::vector<Cmd>{{0xF2000000, 0}, {0xFB000000, 0}, {kEnd, 0}}));
    EXPECT_GT(g_TrackArenaBytes, 0u);
}

// Each kind gets its palette load and texel load, the texels-only list being
// the full list without its palette; the data they point at is the file's.
TEST_F(TrackGeometryTest, TextureTableKindsBuildTheirLoadLists)
{
    TrackPieceDesc piece = testdata::SampleTrackPiece(5);
    ASSERT_TRUE(Load(testdata::BuildTrackFile({piece})));
    std::vector<uint32_t> full = FullLists();
    ASSERT_EQ(full.size(), 3u);
    struct {
        uint32_t palette;  // command, 0 = none
        uint32_t texels;
    } kinds[] = {{0xAC000000, 0xAE040808}, {0xAD000000, 0xAE000808}, {0xBA000E02, 0xAE080404}};
    for (int k = 0; k < 3; ++k) {
        std::vector<Cmd> list = ListAt(full[k]);
        ASSERT_EQ(list.size(), 3u) << k;
        EXPECT_EQ(list[0].w0, kinds[k].palette) << k;
        EXPECT_EQ(list[1].w0, kinds[k].texels) << k;
        EXPECT_EQ(list[2], (Cmd{kEnd, 0}));
        ASSERT_TRUE(list[1].w1 & kFlag);
        const std::vector<uint8_t>& texels = piece.textures[k].texels;
        EXPECT_EQ(std::memcmp(console::ToHost(list[1].w1 & ~kFlag), texels.data(), texels.size()), 0) << k;
        if (k < 2) {
            const std::vector<uint8_t>& palette = piece.textures[k].palette;
            EXPECT_EQ(std::memcmp(console::ToHost(list[0].w1), palette.data(), palette.size()), 0) << k;
        }
    }
    EXPECT_EQ(ListAt(Addr(g_OneShotDisplayList)).back(), (Cmd{kEnd, 0}));

    // The debug cheat makes every entry the 32 × 32 checker.
    ArenaReset();
    g_RaceCheatFlags = 2;
    ASSERT_TRUE(Load(testdata::BuildTrackFile({piece})));
    for (uint32_t list : FullLists()) {
        std::vector<Cmd> l = ListAt(list);
        ASSERT_EQ(l.size(), 3u);
        EXPECT_EQ(l[0].w0, 0xAD000000u);
        EXPECT_EQ(l[1].w0, 0xAE002020u);
        EXPECT_EQ(l[1].w1 & kFlag, kFlag);
    }
}

// A palette is loaded again only when it changes, within a group; each group
// loads its own, since a culled group skips its commands.
TEST_F(TrackGeometryTest, ASharedPaletteIsLoadedOncePerGroup)
{
    TrackTokens tokens;
    tokens.Texture(0);
    tokens.Texture(1);
    tokens.Plain(11);  // forgets the palette
    tokens.Texture(1);
    TrackPieceDesc piece = PieceWithTokens(tokens);
    piece.textures[1] = testdata::SampleTexture(1, 9);
    piece.textures[1].palette.clear();
    piece.textures[1].sharePaletteWith = 0;
    piece.groups.push_back(piece.groups[0]);
    ASSERT_TRUE(Load(testdata::BuildTrackFile({piece})));
    std::vector<uint32_t> full = FullLists();
    uint32_t texelsOnly1 = full[1] + 8;
    for (int g = 0; g < 2; ++g) {
        std::vector<Cmd> list = ListAt(Group(0, g).displayList);
        ASSERT_EQ(list.size(), 7u);
        EXPECT_EQ(list[2], (Cmd{0x06000000, full[0]})) << g;
        EXPECT_EQ(list[3], (Cmd{0x06000000, texelsOnly1})) << g;
        EXPECT_EQ(list[5], (Cmd{0x06000000, full[1]})) << g;
    }
}

// Triangles are kept by route always, and by their keep bit only when the
// screen shows more than one view.
TEST_F(TrackGeometryTest, TrianglesAreFilteredByRouteAndViewCount)
{
    struct Case {
        int32_t views;
        uint32_t route;
        uint8_t token;  // 4 or 5
        uint8_t flags;
        std::vector<Cmd> out;
    } cases[] = {
        {1, 1, 4, 0x01, {{0xBF000000, 0x020406}}},
        {1, 2, 4, 0x01, {}},
        {2, 1, 4, 0x01, {}},
        {2, 2, 4, 0x0A, {{0xBF000000, 0x020406}}},
        {1, 1, 5, 0x11, {{0xB1020406, 0x00020C}}},
        {1, 2, 5, 0x21, {{0xBF000000, 0x00020C}}},
        {1, 1, 5, 0x21, {{0xBF000000, 0x020406}}},
        {2, 1, 5, 0x11, {}},
        {2, 1, 5, 0x81, {{0xBF000000, 0x020406}}},
    };
    for (const Case& c : cases) {
        ArenaReset();
        g_NumViews = c.views;
        g_RouteMask = c.route;
        TrackTokens tokens;
        if (c.token == 4)
            tokens.Triangle(c.flags, 1, 2, 3);
        else
            tokens.TrianglePair(c.flags, {1, 2, 3}, {0, 1, 6});
        ASSERT_TRUE(Load(testdata::BuildTrackFile({PieceWithTokens(tokens)})));
        std::vector<Cmd> list = ListAt(Group(0, 0).displayList);
        std::vector<Cmd> body(list.begin() + 2, list.end() - 1);
        EXPECT_EQ(body, c.out) << "views " << c.views << " route " << c.route << " token " << int(c.token)
                               << " flags " << std::hex << int(c.flags);
    }
}

TEST_F(TrackGeometryTest, AMirroredTrackIsFlippedInX)
{
    TrackPieceDesc piece = testdata::SampleTrackPiece();
    piece.groups[0].origin = {100, 0, 0};
    piece.groups[0].tokens.Triangle(0x0F, 1, 2, 3);
    g_MirrorTrack = 1;
    ASSERT_TRUE(Load(testdata::BuildTrackFile({piece})));

    const TrackGroupRecord& group = Group(0, 0);
    EXPECT_EQ(group.origin[0], -100);
    EXPECT_EQ(group.corner1[0], -1000);  // the corners trade their x
    EXPECT_EQ(group.corner2[0], 1000);
    std::vector<Cmd> list = ListAt(group.displayList);
    EXPECT_EQ(list[list.size() - 2], (Cmd{0xBF000000, 0x040206}));
    EXPECT_EQ(list[5], (Cmd{0xB1040002, 0x060004}));  // each pair's a and b swapped
    const auto* vertices = console::ToHostAs<Vtx>(list[2].w1);
    EXPECT_EQ(vertices[0].x, 1000);
    EXPECT_EQ(vertices[1].x, -1000);

    CollisionMesh* mesh = g_Track->mesh.get();
    const auto* blocks = console::ToHostAs<VertexBlock>(mesh->vertexBlocks);
    EXPECT_EQ(blocks[0].origin[0], -100);
    ASSERT_TRUE(blocks[1].vertices & kVertexBlockCompact);
    const auto* compact = console::ToHostAs<int16_t>(blocks[1].vertices & ~kVertexBlockCompact);
    EXPECT_EQ(compact[0], 1000);
    // The collision triangles keep facing up: a and b swap with the x flip.
    const auto* triangles = console::ToHostAs<CollisionTriangle>(mesh->triangles);
    EXPECT_EQ(triangles[0].vertices, 2 | 0 << 5 | 1 << 10);
    const auto* normals = console::ToHostAs<float>(mesh->normals);
    EXPECT_FLOAT_EQ(normals[1], 1.0f);
    const TrackSection* sections = TrackSections();
    EXPECT_EQ(sections[2].position[0], -520);  // 600 × sin 60° unmirrored
}

TEST_F(TrackGeometryTest, TheCollisionMeshIsPreparedForTheQueries)
{
    ASSERT_TRUE(Load(testdata::BuildTrackFile({testdata::SampleTrackPiece()})));
    CollisionMesh* mesh = g_Track->mesh.get();
    const auto* blocks = console::ToHostAs<VertexBlock>(mesh->vertexBlocks);
    EXPECT_EQ(blocks[0].vertices & kVertexBlockCompact, 0u);
    EXPECT_EQ(console::ToHostAs<Vtx>(blocks[0].vertices), g_TrackVertices + 8);
    EXPECT_NE(blocks[1].vertices & kVertexBlockCompact, 0u);

    ASSERT_EQ(mesh->triangleCount, 2u);
    const auto* triangles = console::ToHostAs<CollisionTriangle>(mesh->triangles);
    EXPECT_EQ(triangles[0].block, 1);  // running block numbers added up
    EXPECT_EQ(triangles[1].block, 1);
    EXPECT_EQ(triangles[0].routes & kTriangleInTree, kTriangleInTree);  // named by the tree's node
    EXPECT_EQ(triangles[1].routes & kTriangleInTree, 0);                // only in a leaf
    EXPECT_EQ(mesh->normalCount, 1u);
    EXPECT_EQ(triangles[0].normal, 0);
    EXPECT_EQ(triangles[1].normal, 0);
    const auto* n = console::ToHostAs<float>(mesh->normals);
    EXPECT_FLOAT_EQ(n[0], 0.0f);
    EXPECT_FLOAT_EQ(n[1], 1.0f);
    EXPECT_FLOAT_EQ(n[2], 0.0f);
    EXPECT_EQ(triangles[0].type & (kTriangleFirstAxisY | kTriangleSecondAxisY), 0);  // tested in x, z

    EXPECT_EQ(TrackSectionCount(), 8u);
    EXPECT_EQ(TrackSections()[1].lapPosition, 0);
    EXPECT_EQ(TrackSections()[4].lapPosition, 3 * 65536 / 6);

    // Off every route and in no tree: no normal.
    ArenaReset();
    g_RouteMask = 2;
    TrackPieceDesc piece = testdata::SampleTrackPiece();
    piece.data.triangles[1].routes = 1;
    ASSERT_TRUE(Load(testdata::BuildTrackFile({piece})));
    triangles = console::ToHostAs<CollisionTriangle>(g_Track->mesh->triangles);
    EXPECT_EQ(triangles[1].normal, kUnusedNormal);
    EXPECT_EQ(g_Track->mesh->normalCount, 1u);
}

TEST_F(TrackGeometryTest, PiecesChainUntilANextOfZero)
{
    TrackPieceDesc second = testdata::SampleTrackPiece(7);
    // A translucent copy of its floor follows the opaque groups.
    second.translucentGroups = {second.groups[0]};
    second.word76 = 76;
    ASSERT_TRUE(Load(testdata::BuildTrackFile({testdata::SampleTrackPiece(), second})));
    ASSERT_TRUE(g_TrackPieces->next);
    EXPECT_FALSE(g_TrackPieces->next->next);
    EXPECT_EQ(g_Track, &Piece(0));
    EXPECT_EQ(Piece(1).groupCount, 1u);
    EXPECT_EQ(Piece(1).translucentCount, 1u);
    EXPECT_EQ(Piece(1).marker, 76u);
    const TrackGroupRecord* groups = Piece(1).groups.get();
    ASSERT_NE(groups[1].displayList, 0u);
    EXPECT_NE(groups[1].displayList, groups[0].displayList);
    EXPECT_EQ(groups[1].corner2[0], groups[0].corner2[0]);
    EXPECT_NE(Piece(1).mesh.get(), g_Track->mesh.get());
    // The last piece's one-shot list runs the first piece's, then its own.
    std::vector<Cmd> oneShot = ListAt(Addr(g_OneShotDisplayList));
    ASSERT_EQ(oneShot.size(), 5u);
    EXPECT_EQ(ListAt(oneShot[0].w1).size(), 4u);

    // Removing the second piece leaves the first alone in the list.
    RemoveMarkedPiece(Piece(1).mesh.get());
    EXPECT_FALSE(g_TrackPieces->next);
}

// A light tree over the sample floor: its plane is the floor's first
// triangle; above it a leaf of one red light, below it an empty leaf.
void SetWord(std::vector<uint8_t>& file, uint32_t at, uint32_t value)
{
    std::memcpy(file.data() + at, &value, 4);
}

TrackPieceDesc LitPiece()
{
    TrackPieceDesc piece = testdata::SampleTrackPiece();
    piece.data.lightNodes = {0, 0x8001, 0x8000, 0, 0};
    piece.data.lightList = {0};
    piece.data.placedLights = {{{0, 500, 0}, 2000, 400, {200, 20, 10}}};
    return piece;
}

TEST_F(TrackGeometryTest, TheLightTreeLightsAnObjectFromTheLeafOnItsSideAndADamagedOneIsLeftOut)
{
    ASSERT_TRUE(Load(testdata::BuildTrackFile({LitPiece()})));
    ASSERT_NE(g_Track->mesh->lightTree.nodes, 0u);
    g_LightFade = 1.0f;
    g_DynamicLights = nullptr;
    g_RacePaused = 0;
    auto lightAt = [](float y) {
        ObjectLights lights{};
        ++g_FrameCounter;
        ComputeObjectLights(&lights, 100.0f, y, 0.0f);
        return lights.parity[g_FrameParity & 1].light[0];
    };
    // Above the floor, within the inner radius: the whole red.
    ConsoleLight above = lightAt(300.0f);
    EXPECT_EQ(above.colour[0], 200);
    EXPECT_EQ(above.colour[2], 10);
    EXPECT_LT(above.direction[1], 0);  // from the light down to the object
    EXPECT_EQ(lightAt(-300.0f).colour[0], 0);

    // Planes, lists or lights the block does not hold, and a loop, leave the
    // tree out; the track still loads.
    const struct {
        const char* what;
        std::vector<uint16_t> nodes;
        std::vector<uint16_t> list;
    } cases[] = {
        {"a plane that is no triangle", {7, 0x8001, 0x8000, 0, 0}, {0}},
        {"a light that is not there", {0, 0x8001, 0x8000, 0, 0}, {4}},
        {"a list past the block", {0, 0x8001, 0x8000, 0x7000, 0}, {0}},
        {"a loop", {0, 0, 0x8000, 0, 0}, {0}},
    };
    for (const auto& c : cases) {
        ArenaReset();
        TrackPieceDesc piece = LitPiece();
        piece.data.lightNodes = c.nodes;
        piece.data.lightList = c.list;
        ASSERT_TRUE(Load(testdata::BuildTrackFile({piece}))) << c.what;
        EXPECT_EQ(g_Track->mesh->lightTree.nodes, 0u) << c.what;
    }
    g_FrameCounter = 0;
}

// The sections are prepared and the script mirrored in place after the
// mesh is checked: lying over its record (whose table words and matrices the
// queries read) or its triangles, they could rewrite what the checks passed,
// so such a block is refused.
TEST_F(TrackGeometryTest, TablesRewrittenAfterTheChecksMayNotLieOverTheRecordOrTheTriangles)
{
    testdata::TrackDataDesc desc = testdata::SampleTrackPiece().data;
    desc.script = {1, 60, 0, 0, 0, 0, 0, 1, 0};
    const std::vector<uint8_t> good = testdata::BuildTrackDataBlock(desc);
    uint32_t triangles;
    std::memcpy(&triangles, good.data() + 80, 4);
    const struct {
        const char* what;
        uint32_t at, value;  // a word of the record
        bool loads;
    } cases[] = {
        {"as built", 0, 0, true},
        {"sections over the record", 56, 4, false},
        {"sections over the triangles", 56, triangles, false},
        {"script over the record", 92, 8, false},
        {"script over the triangles", 92, triangles, false},
        {"triangles over the record", 80, 8, false},
    };
    for (const auto& c : cases) {
        ArenaReset();
        std::vector<uint8_t> bytes = good;
        if (c.at != 0)
            SetWord(bytes, c.at, c.value);
        auto* block = static_cast<uint8_t*>(ArenaAlloc(static_cast<uint32_t>(bytes.size())));
        std::memcpy(block, bytes.data(), bytes.size());
        auto* mesh = reinterpret_cast<CollisionMesh*>(block);
        // Every triangle's vertices in one block of 32 compact vertices.
        auto* vertices = static_cast<int16_t*>(ArenaAlloc(6 * 32));
        std::memset(vertices, 0, 6 * 32);
        auto* blocks = static_cast<VertexBlock*>(ArenaAlloc(4 * sizeof(VertexBlock)));
        for (int b = 0; b < 4; ++b)
            blocks[b] = VertexBlock{console::ToConsole(vertices) | kVertexBlockCompact, {0, 0, 0}};
        mesh->vertexBlocks = console::ToConsole(blocks);
        const uint8_t counts[4] = {32, 32, 32, 32};
        EXPECT_EQ(ComputeTrackNormals(mesh, block, static_cast<uint32_t>(bytes.size()), counts, 4), c.loads)
            << c.what;
    }
}

// The texture-coordinate table takes four times its size from the arena.
TEST_F(TrackGeometryTest, QuirkTheTextureCoordinatesTakeFourTimesTheirSize)
{
    auto taken = [this](size_t pairs) {
        TrackPieceDesc piece = testdata::SampleTrackPiece();
        piece.texCoords.resize(pairs, {0, 0});
        InitArenas();
        console::Addr before = g_ArenaPtr;
        EXPECT_TRUE(Load(testdata::BuildTrackFile({piece})));
        return static_cast<int64_t>(g_ArenaPtr) - static_cast<int64_t>(before);
    };
    // Four more pairs: 16 more bytes in the file, 64 more taken.
    EXPECT_EQ(taken(8) - taken(4), 64);
}

TEST_F(TrackGeometryTest, ATrackWithoutAFileIsRefused)
{
    g_TrackFiles[12] = 0;
    console::Addr before = g_ArenaPtr;
    EXPECT_FALSE(LoadTrackGeometry(12));
    EXPECT_FALSE(LoadTrackGeometry(-1));
    EXPECT_FALSE(LoadTrackGeometry(40));
    EXPECT_EQ(g_Track, nullptr);
    EXPECT_EQ(g_ArenaPtr, before);
}

// Every fault a file can carry is refused: the loader logs, gives the arena
// back and leaves no track, and never reads or writes outside what it owns
// (the address sanitizer watches the image and the arena).
TEST_F(TrackGeometryTest, MalformedFilesAreRefusedSafely)
{
    const std::vector<uint8_t> good = testdata::BuildTrackFile({testdata::SampleTrackPiece()});
    auto header = [&](uint32_t offset, uint32_t value) {
        std::vector<uint8_t> f = good;
        SetWord(f, offset, value);
        return f;
    };
    auto tokens = [](std::vector<uint8_t> raw) {
        TrackPieceDesc piece = testdata::SampleTrackPiece();
        piece.groups[0].tokens.Raw(raw);
        return testdata::BuildTrackFile({piece});
    };
    auto data = [](auto change) {
        TrackPieceDesc piece = testdata::SampleTrackPiece();
        change(piece.data);
        return testdata::BuildTrackFile({piece});
    };
    // A second piece whose next header is itself would load for ever.
    std::vector<uint8_t> looped =
        testdata::BuildTrackFile({testdata::SampleTrackPiece(), testdata::SampleTrackPiece()});
    uint32_t second;
    std::memcpy(&second, looped.data(), 4);
    SetWord(looped, second, second);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 60)},

        {"cut inside the token stream", std::vector<uint8_t>(good.begin(), good.end() - 12)},
        {"cut inside the blocks", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"group headers past the end", header(8, 0x10000)},
        {"translucent group headers past the end", header(72, 0xFFFFFFFF)},
        {"translucent groups without their tokens", header(72, 1)},
        {"texture count past the table", header(20, 200)},
        {"huge texture count", header(20, 0x40000000)},
        {"huge data block", header(36, 0xFFFFFFF0)},
        {"texture data offset past the end", header(24, 0x7FFFFFFF)},
        {"mesh outside the data block", header(52, 0)},
        {"too few vertices", header(44, 3)},
        {"too few vertex blocks", header(40, 1)},
        {"too few compact vertices", header(48, 0)},
        {"next piece past the end", header(0, 0x7FFFFFF0)},
        {"next piece that is itself", looped},
        {"texture index past the table", tokens({2, 3})},
        {"second of two textures past the table", tokens({20, 0, 9})},
        {"33 vertices in one token", tokens({1, 33})},
        {"coordinate past the table", tokens({9, 0, 4})},
        {"group without its end", tokens({3, 1, 2})},
        {"tree node outside the block", data([](testdata::TrackDataDesc& d) {
             d.bspNodes = {0, 0xFE00, 0x7000};
         })},
        {"tree naming a missing triangle", data([](testdata::TrackDataDesc& d) { d.bspNodes[0] = 5; })},
        {"tree with a loop", data([](testdata::TrackDataDesc& d) {
             d.bspNodes = {0, 0, 0, 0, 0};
         })},
        {"triangle in a missing block", data([](testdata::TrackDataDesc& d) { d.triangles[1].block = 4; })},
        {"triangle naming a missing vertex", data([](testdata::TrackDataDesc& d) { d.triangles[0].c = 9; })},
    };

    for (Case& c : cases) {
        ArenaReset();
        console::Addr before = g_ArenaPtr;
        EXPECT_FALSE(Load(c.file)) << c.what;
        EXPECT_EQ(g_Track, nullptr) << c.what;
        EXPECT_EQ(g_TrackPieces, nullptr) << c.what;
        EXPECT_EQ(g_ArenaPtr, before) << c.what;
    }
}

// A damaged file may put a group's origin anywhere in the 32-bit range: the
// course still loads, and measuring its sections (rays through the blocks)
// sums the far corners without overflowing.
TEST_F(TrackGeometryTest, AGroupOriginAtTheIntegerLimitLoads)
{
    for (int32_t x : {std::numeric_limits<int32_t>::max() - 50, std::numeric_limits<int32_t>::min() + 50}) {
        ArenaReset();
        TrackPieceDesc piece = testdata::SampleTrackPiece();
        piece.groups[0].origin = {x, 0, 0};
        EXPECT_TRUE(Load(testdata::BuildTrackFile({piece}))) << x;
    }
}

TEST(TextureSizeLog2Test, PowersOfTwoFromTwoTo256)
{
    struct {
        int32_t size, log;
    } cases[] = {{2, 1}, {4, 2}, {32, 5}, {256, 8}, {1, 0}, {3, 0}, {512, 0}, {0, 0}, {-2, 0}};
    for (auto c : cases)
        EXPECT_EQ(TextureSizeLog2(c.size), c.log) << c.size;
}

}  // namespace
