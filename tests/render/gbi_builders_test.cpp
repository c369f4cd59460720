// Each builder against the words the game's lists carry and against the
// interpreter's reading of them.
#include "render/gbi_builders.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "render/display_list_internal.h"
#include "tests/render/gbi_rig.h"

namespace {

// Every address-carrying command keeps this value unchanged in w1, so each such case expects kAddr
// both as its w1 and as its last operand.
constexpr uint32_t kAddr = 0x06001230;  // a segmented address: segment 6, offset 0x1230

// The operands of a command as the interpreter's handlers read them.
std::vector<int32_t> Decoded(GbiCommand c)
{
    // Operands are compared as int32_t so that signed fields and whole words fit one vector; u
    // keeps the bit pattern, so 0xC8103078 matches int32_t(0xC8103078) in the cases.
    auto u = [](uint32_t v) { return static_cast<int32_t>(v); };
    const uint32_t w0 = c.w0, w1 = c.w1;
    // Each branch reads the fields that the interpreter's handler for that opcode reads, so a case
    // passes only if the builder and the reader agree on every bit position.
    switch (GbiOpcodeOf(w0)) {
    case G_MTX:
        // The matrix flags come from w0: 0x01020040 reads 2 for a load, 3 with projection added,
        // and 4 for a push.
        return {u(GbiMtxParams::Get(w0)), u(w1)};
    case G_MOVEMEM:
        // MoveMemLight(1) reads 0x88 and MoveMemLight(7) reads 0x94, two apart per light.
        return {u(GbiMoveMemIndex::Get(w0)), u(w1)};
    case G_VTX:
        return {u(GbiVtxCount::Get(w0)), u(GbiVtxFirst::Get(w0)), u(w1)};
    case G_TRI1:
        // Each byte of w1 holds twice the vertex index, so 0x00020406 reads back as 1, 2, 3.
        return {TriangleVertexIndex<GbiTriA>(w1), TriangleVertexIndex<GbiTriB>(w1),
                TriangleVertexIndex<GbiTriC>(w1)};
    case G_TRI2:
        // The first triangle sits in w0 and the second in w1, with the same layout as G_TRI1.
        return {TriangleVertexIndex<GbiTriA>(w0), TriangleVertexIndex<GbiTriB>(w0),
                TriangleVertexIndex<GbiTriC>(w0), TriangleVertexIndex<GbiTriA>(w1),
                TriangleVertexIndex<GbiTriB>(w1), TriangleVertexIndex<GbiTriC>(w1)};
    case G_MODIFYVTX:
        // The entry index is stored doubled and halved here, and S and T are the signed halves of
        // w1: 0x0040FFE0 gives 64 and -32.
        return {u(GbiModifyWhat::Get(w0)), u(GbiModifyEntry::Get(w0) / 2), GbiModifyS::GetSigned(w1),
                GbiModifyT::GetSigned(w1)};
    case G_SETOTHERMODE_L:
    case G_SETOTHERMODE_H:
        // Shift and length come from w0: 0xB900031D reads shift 3 and length 29 for the whole
        // render mode.
        return {u(GbiModeShift::Get(w0)), u(GbiModeLength::Get(w0)), u(w1)};
    case G_TEXTURE:
        return {u(GbiTextureOn::Get(w0)), u(GbiTextureScaleS::Get(w1)), u(GbiTextureScaleT::Get(w1))};
    case G_MOVEWORD:
        switch (GbiMoveWordIndex::Get(w0)) {
        case kMoveWordSegment:
            // The offset is the segment number times 4, so 0xBC001406 has offset 0x14, which reads
            // as segment 5.
            return {GbiMoveWordOffset::GetSigned(w0) / 4, u(w1)};
        case kMoveWordNumLights:
            // The field holds one more than the count passed to NumLights, so 1 is subtracted.
            return {u(GbiLightCount::Get(w1)) - 1};
        case kMoveWordFog:
            return {u(GbiFogMultiplier::Get(w1)), u(GbiFogOffset::Get(w1))};
        default:
            // The other indices keep their raw fields: ClipRatio(kClipNegX, 2) reads {4, 0x04, 2}.
            return {u(GbiMoveWordIndex::Get(w0)), u(GbiMoveWordOffset::Get(w0)), u(w1)};
        }
    case G_SETTEXTURE:
    case G_SETTEXTURE_TINTED:
        // SetTexture(kAddr, 256, 256, 1, 3) reads width and height 0, so 256 does not survive in
        // these fields.
        return {u(GbiTexWidth::Get(w0)),
                u(GbiTexHeight::Get(w0)),
                u(GbiTexFormat::Get(w0)),
                u(GbiTexSize::Get(w0)),
                u(GbiTexSMode::Get(w0)),
                u(GbiTexTMode::Get(w0)),
                u(w1)};
    case G_TEXOFFSET:
        // U sits in the low half of w1: 0x003F007F reads 0x7F, 0x3F.
        return {u(GbiTexOffsetU::Get(w1)), u(GbiTexOffsetV::Get(w1))};
    case G_RENDERPRESET:
        return {u(w1), u(GbiPresetArgument::Get(w0))};
    case G_SETSCISSOR:  // upper-left, lower-right
    case G_TEXRECT:     // lower-right, upper-left
    case G_FILLRECT:
        // Coordinates are stored in quarter pixels and read in whole pixels with the fraction
        // dropped: 320 * 4 reads 320 and 7 reads 1. TexRect's words hold the lower-right corner in
        // w0, so TexRect(4, 8, 1280, 960) reads {320, 240, 1, 2}.
        return {u(ScreenCoordinate<GbiRectX>(w0)), u(ScreenCoordinate<GbiRectY>(w0)),
                u(ScreenCoordinate<GbiRectX>(w1)), u(ScreenCoordinate<GbiRectY>(w1))};
    case G_RDPHALF_1:  // whole texels
        // Shifting by 5 drops the five fraction bits, so 3 << 5 reads back as 3.
        return {u(GbiTexRectS::Get(w1) >> 5), u(GbiTexRectT::Get(w1) >> 5)};
    case G_RDPHALF_2:
        return {u(GbiTexRectDsDx::Get(w1)), u(GbiTexRectDtDy::Get(w1))};
    case G_SETPRIMCOLOR:
    case G_SETENVCOLOR:
    case G_SETFOGCOLOR:
        // Red is the highest byte: 0x10203040 reads 0x10, 0x20, 0x30, 0x40.
        return {RedOf(w1), GreenOf(w1), BlueOf(w1), AlphaOf(w1)};
    case G_SETCIMG:
        // The height is not a field of the words; ConsoleFrameFromColourImage derives it, giving
        // 240 for SetColourImage(0, 2, 320, kAddr).
        return {ConsoleFrameFromColourImage(c).width, ConsoleFrameFromColourImage(c).height, u(w1)};
    case G_SETTILESIZE:
        // Unlike the rectangles, the tile corners are compared raw, not converted to pixels.
        return {u(GbiTile::Get(w1)), u(GbiRectX::Get(w0)), u(GbiRectY::Get(w0)), u(GbiRectX::Get(w1)),
                u(GbiRectY::Get(w1))};
    case G_SETTILE:
        return {u(GbiTile::Get(w1))};
    case G_SETPRIMDEPTH:
        return {u(GbiPrimDepthZ::Get(w1)), u(GbiPrimDepthDz::Get(w1))};
    default:
        // Commands whose w0 carries no field, such as syncs, End and the geometry-mode commands,
        // compare their w1 alone.
        return {u(w1)};
    }
}

// The builder's output, the expected name from GbiCommandName, the words the game's lists carry,
// and the operands Decoded must recover from the built command.
struct BuilderCase {
    GbiCommand built;
    const char* name;
    uint32_t w0, w1;  // as the game's lists carry the command
    std::vector<int32_t> operands;
};

// The function-local static builds the table once on first use, and both tests share it. The cases
// include the edges: index 31, negative coordinates, and the 0xFFFE and 0xFFFF extremes.
const std::vector<BuilderCase>& Cases()
{
    static const std::vector<BuilderCase> cases = {
        {dl::Matrix(kAddr, kMtxLoad), "G_MTX", 0x01020040, kAddr, {2, kAddr}},
        {dl::Matrix(kAddr, kMtxProjection | kMtxLoad), "G_MTX", 0x01030040, kAddr, {3, kAddr}},
        {dl::Matrix(kAddr, kMtxPush), "G_MTX", 0x01040040, kAddr, {4, kAddr}},
        {dl::PopMatrix(), "G_POPMTX", 0xBD000000, 0, {0}},
        {dl::MoveMem(kMoveMemViewport, kAddr), "G_MOVEMEM", 0x03800010, kAddr, {0x80, kAddr}},
        {dl::MoveMem(kMoveMemLookAtX, kAddr), "G_MOVEMEM", 0x03840010, kAddr, {0x84, kAddr}},
        {dl::MoveMem(MoveMemLight(1), kAddr), "G_MOVEMEM", 0x03880010, kAddr, {0x88, kAddr}},
        {dl::MoveMem(MoveMemLight(7), kAddr), "G_MOVEMEM", 0x03940010, kAddr, {0x94, kAddr}},
        {dl::Vertices(kAddr, 8), "G_VTX", 0x0400207F, kAddr, {8, 0, kAddr}},
        {dl::Vertices(kAddr, 32), "G_VTX", 0x040081FF, kAddr, {32, 0, kAddr}},
        {dl::Vertices(kAddr, 2, 31), "G_VTX", 0x043E081F, kAddr, {2, 31, kAddr}},
        {dl::Call(kAddr), "G_DL", 0x06000000, kAddr, {kAddr}},
        {dl::End(), "G_ENDDL", 0xB8000000, 0, {0}},
        {dl::CullDl(0, 8), "G_CULLDL", 0xBE000000, 16, {16}},
        {dl::Tri1(1, 2, 3), "G_TRI1", 0xBF000000, 0x00020406, {1, 2, 3}},
        {dl::Tri1(31, 0, 30), "G_TRI1", 0xBF000000, 0x003E003C, {31, 0, 30}},
        {dl::Tri2(0, 1, 2, 2, 1, 3), "G_TRI2", 0xB1000204, 0x00040206, {0, 1, 2, 2, 1, 3}},
        {dl::ModifyTexCoords(2, 64, -32), "G_MODIFYVTX", 0xB2140004, 0x0040FFE0, {0x14, 2, 64, -32}},
        {dl::ModifyTexCoords(31, -1, -32768), "G_MODIFYVTX", 0xB214003E, 0xFFFF8000, {0x14, 31, -1, -32768}},
        {dl::SetGeometryMode(0x00010205), "G_SETGEOMETRYMODE", 0xB7000000, 0x00010205, {0x00010205}},
        {dl::ClearGeometryMode(0x001F3205), "G_CLEARGEOMETRYMODE", 0xB6000000, 0x001F3205, {0x001F3205}},
        {dl::RenderMode(0xC8103078),
         "G_SETOTHERMODE_L",
         0xB900031D,
         0xC8103078,
         {3, 29, int32_t(0xC8103078)}},
        {dl::SetOtherModeL(kModeAlphaCompare, kAlphaCompareThreshold),
         "G_SETOTHERMODE_L",
         0xB9000002,
         1,
         {0, 2, 1}},
        {dl::SetOtherModeL(kModeDepthSource, kDepthSourcePrimitive),
         "G_SETOTHERMODE_L",
         0xB9000201,
         4,
         {2, 1, 4}},
        {dl::SetOtherModeH(kModeAlphaDither, kAlphaDitherNoise),
         "G_SETOTHERMODE_H",
         0xBA000402,
         0x20,
         {4, 2, 0x20}},
        {dl::SetOtherModeH(kModeColourDither, kColourDitherNoise),
         "G_SETOTHERMODE_H",
         0xBA000602,
         0x80,
         {6, 2, 0x80}},
        {dl::SetOtherModeH(kModeColourKey, 0), "G_SETOTHERMODE_H", 0xBA000801, 0, {8, 1, 0}},
        {dl::SetOtherModeH(kModeTextureConvert, kTextureConvertFiltered),
         "G_SETOTHERMODE_H",
         0xBA000903,
         0xC00,
         {9, 3, 0xC00}},
        {dl::SetOtherModeH(kModeTextureFilter, kTextureFilterBilerp),
         "G_SETOTHERMODE_H",
         0xBA000C02,
         0x2000,
         {12, 2, 0x2000}},
        {dl::SetOtherModeH(kModeTlut, kTlutRgba16), "G_SETOTHERMODE_H", 0xBA000E02, 0x8000, {14, 2, 0x8000}},
        {dl::SetOtherModeH(kModeTextureLod, 0), "G_SETOTHERMODE_H", 0xBA001001, 0, {16, 1, 0}},
        {dl::SetOtherModeH(kModeTextureDetail, 0), "G_SETOTHERMODE_H", 0xBA001102, 0, {17, 2, 0}},
        {dl::SetOtherModeH(kModeTexturePersp, kTexturePerspOn),
         "G_SETOTHERMODE_H",
         0xBA001301,
         0x80000,
         {19, 1, 0x80000}},
        {dl::SetOtherModeH(kModeCycleType, kCycleFill),
         "G_SETOTHERMODE_H",
         0xBA001402,
         0x300000,
         {20, 2, 0x300000}},
        {dl::SetOtherModeH(kModeCycleType, kCycleTwo),
         "G_SETOTHERMODE_H",
         0xBA001402,
         0x100000,
         {20, 2, 0x100000}},
        {dl::SetOtherModeH(kModePipeline, 0x800000),
         "G_SETOTHERMODE_H",
         0xBA001701,
         0x800000,
         {23, 1, 0x800000}},
        {dl::Texture(0x8000, 0x8000), "G_TEXTURE", 0xBB000001, 0x80008000, {1, 0x8000, 0x8000}},
        {dl::Texture(0x0800, 0x1000), "G_TEXTURE", 0xBB000001, 0x10000800, {1, 0x0800, 0x1000}},
        {dl::Texture(0, 0, false), "G_TEXTURE", 0xBB000000, 0, {0, 0, 0}},
        {dl::Segment(0, 0), "G_MOVEWORD", 0xBC000006, 0, {0, 0}},
        {dl::Segment(5, kAddr), "G_MOVEWORD", 0xBC001406, kAddr, {5, kAddr}},
        {dl::Segment(15, kAddr), "G_MOVEWORD", 0xBC003C06, kAddr, {15, kAddr}},
        {dl::NumLights(1), "G_MOVEWORD", 0xBC000002, 0x80000040, {1}},
        {dl::NumLights(7), "G_MOVEWORD", 0xBC000002, 0x80000100, {7}},
        {dl::Fog(0x3200, 0xCF00), "G_MOVEWORD", 0xBC000008, 0x3200CF00, {0x3200, 0xCF00}},
        {dl::PerspNormalise(112), "G_MOVEWORD", 0xBC00000E, 112, {14, 0, 112}},
        {dl::ClipRatio(kClipNegX, 2), "G_MOVEWORD", 0xBC000404, 2, {4, 0x04, 2}},
        {dl::ClipRatio(kClipNegY, 2), "G_MOVEWORD", 0xBC000C04, 2, {4, 0x0C, 2}},
        {dl::ClipRatio(kClipPosX, 0xFFFE), "G_MOVEWORD", 0xBC001404, 0xFFFE, {4, 0x14, 0xFFFE}},
        {dl::ClipRatio(kClipPosY, 0xFFFE), "G_MOVEWORD", 0xBC001C04, 0xFFFE, {4, 0x1C, 0xFFFE}},
        {dl::SetTexture(kAddr, 32, 32), "G_SETTEXTURE", 0xAE002020, kAddr, {32, 32, 0, 0, 0, 0, kAddr}},
        {dl::SetTexture(kAddr, 16, 15, 0, 2, 2, 2),
         "G_SETTEXTURE",
         0xAEA2100F,
         kAddr,
         {16, 15, 0, 2, 2, 2, kAddr}},
        {dl::SetTexture(kAddr, 256, 256, 1, 3), "G_SETTEXTURE", 0xAE070000, kAddr, {0, 0, 1, 3, 0, 0, kAddr}},
        {dl::SetTextureTinted(kAddr, 32, 32, 2, 0, 0, 1),
         "G_SETTEXTURE_TINTED",
         0xA7482020,
         kAddr,
         {32, 32, 2, 0, 0, 1, kAddr}},
        {dl::SetTlut16(kAddr), "G_SETTLUT16", 0xAD000000, kAddr, {kAddr}},
        {dl::SetTlut256(kAddr), "G_SETTLUT256", 0xAC000000, kAddr, {kAddr}},
        {dl::TexOffset(0x7F, 0x3F), "G_TEXOFFSET", 0xA8000000, 0x003F007F, {0x7F, 0x3F}},
        {dl::ClearZBuffer(16384), "G_CLEARZBUFFER", 0xA9000000, 16384, {16384}},
        {dl::RenderPreset(kPresetConstantDepth, 254), "G_RENDERPRESET", 0xAA0000FE, 8, {8, 254}},
        {dl::RenderPreset(kPresetTwoPass, 2), "G_RENDERPRESET", 0xAA000002, 15, {15, 2}},
        {dl::NoTexture(true), "G_NOTEXTURE", 0xAB000000, 1, {1}},
        {dl::NoTexture(false), "G_NOTEXTURE", 0xAB000000, 0, {0}},
        {dl::SetScissor(0, 0, 320 * 4, 240 * 4), "G_SETSCISSOR", 0xED000000, 0x005003C0, {0, 0, 320, 240}},
        {dl::SetScissor(2, 7, 1023 * 4 + 3, 4), "G_SETSCISSOR", 0xED002007, 0x00FFF004, {0, 1, 1023, 1}},
        {dl::TexRect(4, 8, 1280, 960), "G_TEXRECT", 0xE45003C0, 0x00004008, {320, 240, 1, 2}},
        {dl::TexRectOrigin(3 << 5, 7 << 5), "G_RDPHALF_1", 0xB4000000, 0x006000E0, {3, 7}},
        {dl::TexRectStep(1024, 512), "G_RDPHALF_2", 0xB3000000, 0x04000200, {1024, 512}},
        {dl::FillRect(0, 0, 319 * 4, 239 * 4), "G_FILLRECT", 0xF64FC3BC, 0, {319, 239, 0, 0}},
        {dl::SetColourImage(0, 2, 320, kAddr), "G_SETCIMG", 0xFF10013F, kAddr, {320, 240, kAddr}},
        {dl::SetDepthImage(kAddr), "G_SETZIMG", 0xFE000000, kAddr, {kAddr}},
        {dl::SetFillColor(0xFFFCFFFC), "G_SETFILLCOLOR", 0xF7000000, 0xFFFCFFFC, {int32_t(0xFFFCFFFC)}},
        {dl::SetFogColor(0x10203040), "G_SETFOGCOLOR", 0xF8000000, 0x10203040, {0x10, 0x20, 0x30, 0x40}},
        {dl::SetPrimColor(0xFFFFFF00), "G_SETPRIMCOLOR", 0xFA000000, 0xFFFFFF00, {0xFF, 0xFF, 0xFF, 0}},
        {dl::SetEnvColor(0x000000FF), "G_SETENVCOLOR", 0xFB000000, 0x000000FF, {0, 0, 0, 0xFF}},
        {dl::SetBlendColor(0x10101010), "G_SETBLENDCOLOR", 0xF9000000, 0x10101010, {0x10101010}},
        {dl::SetTileSize(0, 0, 0, 0, 0), "G_SETTILESIZE", 0xF2000000, 0, {0, 0, 0, 0, 0}},
        {dl::SetTileSize(1, 0x10, 0x40, 0x7C, 0x7C),
         "G_SETTILESIZE",
         0xF2010040,
         0x0107C07C,
         {1, 0x10, 0x40, 0x7C, 0x7C}},
        {dl::SetTile(1), "G_SETTILE", 0xF5000000, 0x01000000, {1}},
        {dl::SetPrimDepth(0x1234, 1), "G_SETPRIMDEPTH", 0xEE000000, 0x12340001, {0x1234, 1}},
        {dl::PipeSync(), "G_RDPPIPESYNC", 0xE7000000, 0, {0}},
        {dl::FullSync(), "G_RDPFULLSYNC", 0xE9000000, 0, {0}},
    };
    return cases;
}

// Several cases share a command name, so the hex word streamed on a mismatch tells them apart
// within the SCOPED_TRACE.
TEST(GbiBuilders, WriteTheGameWordsThatTheInterpreterReadsBack)
{
    for (const BuilderCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built.w0, c.w0) << std::hex << c.built.w0;
        EXPECT_EQ(c.built.w1, c.w1) << std::hex << c.built.w1;
        const char* name = GbiCommandName(GbiCommandOpcode(c.built));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(Decoded(c.built), c.operands);
    }
}

// A command the interpreter knows has a builder, and every builder is usable
// where a list is a constant.
TEST(GbiBuilders, CoverEveryCommandOfTheInterpreter)
{
    std::set<uint8_t> built;
    for (const BuilderCase& c : Cases())
        built.insert(GbiCommandOpcode(c.built));
    // Opcodes with no name are not interpreter commands and are skipped; every named opcode among
    // the 256 must come from some case.
    for (int op = 0; op < 256; ++op) {
        const char* name = GbiCommandName(static_cast<uint8_t>(op));
        if (name) {
            EXPECT_TRUE(built.count(static_cast<uint8_t>(op))) << name;
        }
    }

    // Declaring the array constexpr forces each of these builders to be evaluated at compile time,
    // and the static_assert checks their words there: Vertices(kAddr, 4) gives 0x0400103F.
    constexpr GbiCommand list[] = {dl::Segment(1, 0), dl::Vertices(kAddr, 4), dl::Tri1(0, 1, 2), dl::End()};
    static_assert(list[1].w0 == 0x0400103F && list[3].w0 == 0xB8000000);
}

// A list written only with builders leaves the interpreter in the state its
// operands name.
TEST(GbiBuilders, DriveTheInterpreter)
{
    gbi::Rig rig(640, 480, false);
    gbi::List list;
    // The commands cover segments, lights, colours, modes, texture scale, frame width and presets,
    // followed by vertex loading and a coordinate edit, so every check below traces back to one
    // builder.
    list.Cmd(dl::Segment(3, 0x00123400))
        .Cmd(dl::NumLights(2))
        .Cmd(dl::SetPrimColor(0x11223344))
        .Cmd(dl::SetEnvColor(0x55667788))
        .Cmd(dl::SetOtherModeH(kModeTlut, kTlutIa16))
        .Cmd(dl::SetGeometryMode(kGeomFog | kGeomCullBack))
        .Cmd(dl::ClearGeometryMode(kGeomCullBack))
        .Cmd(dl::Texture(0x8000, 0x4000))
        .Cmd(dl::SetColourImage(0, 2, 448, 0))
        .Cmd(dl::RenderPreset(kPresetPrimColour, 1))
        .Cmd(dl::NoTexture(true))
        .Vertices({gbi::V(0, 0, 0), gbi::V(1, 0, 0), gbi::V(0, 1, 0, 0x7F0000FF)}, 5)
        .Cmd(dl::ModifyTexCoords(6, 64, -32))
        .End()
        .Cmd(dl::SetPrimColor(0));  // after the end: not run
    rig.Run(list);

    EXPECT_EQ(g_Gbi.segments[3], 0x00123400u);
    EXPECT_EQ(g_Geometry.lightCount, 2);
    // A red of 0x11 also shows that the SetPrimColor(0) placed after End never ran.
    EXPECT_EQ(g_Gbi.primColour.r, 0x11);
    EXPECT_EQ(g_Gbi.primColour.a, 0x44);
    EXPECT_EQ(g_Gbi.envColour.g, 0x66);
    EXPECT_EQ(g_Gbi.tlutMode, kTlutIa16);
    // Setting fog and back culling and then clearing back culling leaves fog alone.
    EXPECT_EQ(g_Gbi.geometryMode, kGeomFog);
    // The scales read as the value divided by 0x200000: 0x8000 gives 1/64 and 0x4000 gives 1/128.
    EXPECT_FLOAT_EQ(g_Gbi.textureScaleS, 1.0f / 64);
    EXPECT_FLOAT_EQ(g_Gbi.textureScaleT, 1.0f / 128);
    EXPECT_EQ(g_Gbi.frame.width, 448);
    EXPECT_TRUE(g_Presets.primColourMode);
    EXPECT_TRUE(g_Presets.textureSuppressed);
    EXPECT_EQ(g_DisplayListStats.vertices, 3u);
    // Loading from slot 5 fills entries 5 to 7, so the third vertex's colour 0x7F0000FF puts 0x7F
    // in entry 7, and entry 8 stays 0.
    EXPECT_EQ(g_Geometry.vertices[7].colour[0], 0x7F);  // entries 5 to 7
    EXPECT_EQ(g_Geometry.vertices[8].colour[0], 0);
    // ModifyTexCoords(6, 64, -32) reads back on entry 6 as s 2.0 and t -1.0.
    EXPECT_FLOAT_EQ(g_Geometry.vertices[6].s, 2.0f);
    EXPECT_FLOAT_EQ(g_Geometry.vertices[6].t, -1.0f);
    EXPECT_EQ(g_DisplayListStats.stoppedLists, 0u);
}

}  // namespace
