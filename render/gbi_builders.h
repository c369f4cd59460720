// Display-list builders: one function per command the game writes, each
// returning the command's two words, so that a list reads as the commands it
// holds:
//
//     AppendGbi(dl::SetPrimColor(0x000000FF));
//     AppendGbi(dl::TexRect(0, 0, right * 4, bottom * 4));
//
// Operands are placed through the interpreter's named fields (gbi_fields.h)
// and its opcode table (gbi_command.h), so a builder and the handler that
// reads its command cannot disagree on a layout. Addresses are console
// addresses, segmented or plain; rectangle corners are 10.2 fixed point
// (quarter pixels) as the commands carry them. An operand too wide for its
// field is cut to the field.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"
#include "render/display_list.h"
#include "render/gbi_command.h"
#include "render/gbi_fields.h"

namespace dl {

// The opcode in place in a first word.
constexpr uint32_t Op(GbiOpcode opcode)
{
    return GbiOpcodeField::Put(opcode);
}

// ---- Lists and matrices ----

// G_DL: call `list` and come back.
constexpr GbiCommand Call(uint32_t list)
{
    return {Op(G_DL), list};
}

// G_NOOP: does nothing.
constexpr GbiCommand Noop()
{
    return {Op(G_NOOP), 0};
}

// G_ENDDL: the list ends.
constexpr GbiCommand End()
{
    return {Op(G_ENDDL), 0};
}

// G_CULLDL: end the list when the `count` entries from `first` (filled with a
// bounding box just before) all lie outside one clip plane.
constexpr GbiCommand CullDl(uint32_t first, uint32_t count)
{
    return {Op(G_CULLDL) | GbiCullEntry::Put(2 * first), GbiCullEntry::Put(2 * (first + count))};
}

// G_MTX: load or multiply the matrix at `matrix`; params kMtxProjection |
// kMtxLoad | kMtxPush.
constexpr GbiCommand Matrix(uint32_t matrix, uint32_t params)
{
    return {Op(G_MTX) | GbiMtxParams::Put(params) | GbiMtxLength::Put(static_cast<uint32_t>(sizeof(Mtx))),
            matrix};
}

// G_POPMTX: drop the top modelview matrix.
constexpr GbiCommand PopMatrix()
{
    return {Op(G_POPMTX), 0};
}

// G_MOVEMEM: load the 16-byte record at `record` into `index`
// (kMoveMemViewport, kMoveMemLookAtX/Y, MoveMemLight(n)).
constexpr GbiCommand MoveMem(uint32_t index, uint32_t record)
{
    return {Op(G_MOVEMEM) | GbiMoveMemIndex::Put(index) | GbiMoveMemLength::Put(16), record};
}

// ---- Words ----

// G_MOVEWORD: `value` into word `index` at `offset`.
constexpr GbiCommand MoveWord(uint32_t index, uint32_t offset, uint32_t value)
{
    return {Op(G_MOVEWORD) | GbiMoveWordOffset::Put(offset) | GbiMoveWordIndex::Put(index), value};
}

// G_MOVEWORD segment: console address `base` for segment 0 to 15.
constexpr GbiCommand Segment(uint32_t segment, uint32_t base)
{
    return MoveWord(kMoveWordSegment, 4 * segment, base);
}

// G_MOVEWORD light count: `lights` directional lights, the ambient light after
// them.
constexpr GbiCommand NumLights(uint32_t lights)
{
    return MoveWord(kMoveWordNumLights, 0, kLightCountBase | GbiLightCount::Put(lights + 1));
}

// G_MOVEWORD fog: the depth `multiplier` and `offset` of the fog ramp.
constexpr GbiCommand Fog(uint32_t multiplier, uint32_t offset)
{
    return MoveWord(kMoveWordFog, 0, GbiFogMultiplier::Put(multiplier) | GbiFogOffset::Put(offset));
}

// G_MOVEWORD perspective normaliser, as the perspective matrix gave it.
constexpr GbiCommand PerspNormalise(uint32_t value)
{
    return MoveWord(kMoveWordPerspNorm, 0, value);
}

// G_MOVEWORD clip ratio of one `side` (kClipNegX ... kClipPosY).
constexpr GbiCommand ClipRatio(uint32_t side, uint32_t value)
{
    return MoveWord(kMoveWordClip, side, value);
}

// ---- Vertices and triangles ----

// G_VTX: load `count` Vtx records at `vertices` into buffer entries `first`
// on.
constexpr GbiCommand Vertices(uint32_t vertices, uint32_t count, uint32_t first = 0)
{
    return {Op(G_VTX) | GbiVtxFirst::Put(first) | GbiVtxCount::Put(count) |
                GbiVtxLength::Put(count * static_cast<uint32_t>(sizeof(Vtx)) - 1),
            vertices};
}

constexpr uint32_t TriangleWord(uint32_t a, uint32_t b, uint32_t c)
{
    return GbiTriA::Put(2 * a) | GbiTriB::Put(2 * b) | GbiTriC::Put(2 * c);
}

// G_TRI1: the triangle of buffer entries a, b, c.
constexpr GbiCommand Tri1(uint32_t a, uint32_t b, uint32_t c)
{
    return {Op(G_TRI1), TriangleWord(a, b, c)};
}

// G_TRI2: triangles (a0, b0, c0) and (a1, b1, c1).
constexpr GbiCommand Tri2(uint32_t a0, uint32_t b0, uint32_t c0, uint32_t a1, uint32_t b1, uint32_t c1)
{
    return {Op(G_TRI2) | TriangleWord(a0, b0, c0), TriangleWord(a1, b1, c1)};
}

// G_MODIFYVTX: `value` into part `what` (kModify*) of buffer entry `entry`.
constexpr GbiCommand ModifyVtx(uint32_t what, uint32_t entry, uint32_t value)
{
    return {Op(G_MODIFYVTX) | GbiModifyWhat::Put(what) | GbiModifyEntry::Put(2 * entry), value};
}

// G_MODIFYVTX texture coordinates: s, t of buffer entry `entry`, 10.5 texels.
constexpr GbiCommand ModifyTexCoords(uint32_t entry, int32_t s, int32_t t)
{
    return ModifyVtx(kModifyTexCoords, entry,
                     GbiModifyS::Put(static_cast<uint32_t>(s)) | GbiModifyT::Put(static_cast<uint32_t>(t)));
}

// ---- Modes ----

// G_SETGEOMETRYMODE: set geometry-mode `bits` (kGeom*).
constexpr GbiCommand SetGeometryMode(uint32_t bits)
{
    return {Op(G_SETGEOMETRYMODE), bits};
}

// G_CLEARGEOMETRYMODE: clear geometry-mode `bits`.
constexpr GbiCommand ClearGeometryMode(uint32_t bits)
{
    return {Op(G_CLEARGEOMETRYMODE), bits};
}

constexpr uint32_t ModeWord(GbiOpcode opcode, GbiModeField field)
{
    return Op(opcode) | GbiModeShift::Put(field.shift) | GbiModeLength::Put(field.length);
}

// G_SETOTHERMODE_L: `field` of the low mode word becomes `value` (in place).
constexpr GbiCommand SetOtherModeL(GbiModeField field, uint32_t value)
{
    return {ModeWord(G_SETOTHERMODE_L, field), value};
}

// G_SETOTHERMODE_H: `field` of the high mode word becomes `value` (in place).
constexpr GbiCommand SetOtherModeH(GbiModeField field, uint32_t value)
{
    return {ModeWord(G_SETOTHERMODE_H, field), value};
}

// G_SETOTHERMODE_L render mode: the blender and depth bits of `mode`.
constexpr GbiCommand RenderMode(uint32_t mode)
{
    return SetOtherModeL(kModeRenderMode, mode);
}

// G_RENDERPRESET: preset `preset` (RenderPreset) with its `argument`.
constexpr GbiCommand RenderPreset(uint32_t preset, uint32_t argument)
{
    return {Op(G_RENDERPRESET) | GbiPresetArgument::Put(argument), preset};
}

// ---- Colours ----

// G_SETPRIMCOLOR: the primitive colour 0xRRGGBBAA.
constexpr GbiCommand SetPrimColor(uint32_t rgba)
{
    return {Op(G_SETPRIMCOLOR), rgba};
}

// G_SETENVCOLOR: the environment colour 0xRRGGBBAA.
constexpr GbiCommand SetEnvColor(uint32_t rgba)
{
    return {Op(G_SETENVCOLOR), rgba};
}

// G_SETFOGCOLOR: the fog colour 0xRRGGBBAA.
constexpr GbiCommand SetFogColor(uint32_t rgba)
{
    return {Op(G_SETFOGCOLOR), rgba};
}

// G_SETFILLCOLOR: the fill value of G_FILLRECT (two 16-bit pixels).
constexpr GbiCommand SetFillColor(uint32_t value)
{
    return {Op(G_SETFILLCOLOR), value};
}

// G_SETBLENDCOLOR: the blend colour 0xRRGGBBAA.
constexpr GbiCommand SetBlendColor(uint32_t rgba)
{
    return {Op(G_SETBLENDCOLOR), rgba};
}

// ---- Textures ----

// G_TEXTURE: texture scales s and t (1 << 21 = one), texturing `on`.
constexpr GbiCommand Texture(uint32_t sScale, uint32_t tScale, bool on = true)
{
    return {Op(G_TEXTURE) | GbiTextureOn::Put(on ? 1 : 0),
            GbiTextureScaleS::Put(sScale) | GbiTextureScaleT::Put(tScale)};
}

constexpr uint32_t TextureWord(GbiOpcode opcode, uint32_t width, uint32_t height, uint32_t format,
                               uint32_t size, uint32_t sMode, uint32_t tMode)
{
    return Op(opcode) | GbiTexHeight::Put(height) | GbiTexWidth::Put(width) | GbiTexSize::Put(size) |
           GbiTexFormat::Put(format) | GbiTexSMode::Put(sMode) | GbiTexTMode::Put(tMode);
}

// G_SETTEXTURE: texels at `texels`, width x height (256 written as 0), texel
// format and size, s and t address modes (non-zero = clamp).
constexpr GbiCommand SetTexture(uint32_t texels, uint32_t width, uint32_t height, uint32_t format = 0,
                                uint32_t size = 0, uint32_t sMode = 0, uint32_t tMode = 0)
{
    return {TextureWord(G_SETTEXTURE, width, height, format, size, sMode, tMode), texels};
}

// G_SETTEXTURE_TINTED: as SetTexture, tinted while the debug tint runs.
constexpr GbiCommand SetTextureTinted(uint32_t texels, uint32_t width, uint32_t height, uint32_t format = 0,
                                      uint32_t size = 0, uint32_t sMode = 0, uint32_t tMode = 0)
{
    return {TextureWord(G_SETTEXTURE_TINTED, width, height, format, size, sMode, tMode), texels};
}

// G_SETTLUT16: the 16-entry palette at `palette` for the next textures.
constexpr GbiCommand SetTlut16(uint32_t palette)
{
    return {Op(G_SETTLUT16), palette};
}

// G_SETTLUT256: the 256-entry palette at `palette` for the next textures.
constexpr GbiCommand SetTlut256(uint32_t palette)
{
    return {Op(G_SETTLUT256), palette};
}

// G_TEXOFFSET: offset the current texture by u, v (127 = its whole size).
constexpr GbiCommand TexOffset(uint32_t u, uint32_t v)
{
    return {Op(G_TEXOFFSET), GbiTexOffsetU::Put(u) | GbiTexOffsetV::Put(v)};
}

// G_NOTEXTURE: draw untextured while `on`.
constexpr GbiCommand NoTexture(bool on)
{
    return {Op(G_NOTEXTURE), on ? 1u : 0u};
}

// G_SETTILESIZE: tile `tile` spans (sl, tl) to (sh, th), 10.2 texels.
constexpr GbiCommand SetTileSize(uint32_t tile, uint32_t sl, uint32_t tl, uint32_t sh, uint32_t th)
{
    return {Op(G_SETTILESIZE) | GbiRectX::Put(sl) | GbiRectY::Put(tl),
            GbiTile::Put(tile) | GbiRectX::Put(sh) | GbiRectY::Put(th)};
}

// G_SETTILE: tile descriptor `tile`, every other setting 0.
constexpr GbiCommand SetTile(uint32_t tile)
{
    return {Op(G_SETTILE), GbiTile::Put(tile)};
}

// ---- Rectangles and the frame ----

constexpr uint32_t Corner(uint32_t x, uint32_t y)
{
    return GbiRectX::Put(x) | GbiRectY::Put(y);
}

// G_SETSCISSOR: draw only inside (ulx, uly) to (lrx, lry), 10.2 pixels.
constexpr GbiCommand SetScissor(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry)
{
    return {Op(G_SETSCISSOR) | Corner(ulx, uly), Corner(lrx, lry)};
}

// G_TEXRECT: a textured rectangle from (ulx, uly) to (lrx, lry), 10.2 pixels;
// TexRectOrigin and TexRectStep must follow it.
constexpr GbiCommand TexRect(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry)
{
    return {Op(G_TEXRECT) | Corner(lrx, lry), Corner(ulx, uly)};
}

// G_RDPHALF_1 after G_TEXRECT: the texel s, t at the upper-left corner, 10.5.
constexpr GbiCommand TexRectOrigin(uint32_t s, uint32_t t)
{
    return {Op(G_RDPHALF_1), GbiTexRectS::Put(s) | GbiTexRectT::Put(t)};
}

// G_RDPHALF_2 after G_TEXRECT: texels per pixel, 5.10 (1024 = one).
constexpr GbiCommand TexRectStep(uint32_t dsdx, uint32_t dtdy)
{
    return {Op(G_RDPHALF_2), GbiTexRectDsDx::Put(dsdx) | GbiTexRectDtDy::Put(dtdy)};
}

// G_FILLRECT: fill (ulx, uly) to (lrx, lry), both corners inside, 10.2 pixels.
constexpr GbiCommand FillRect(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry)
{
    return {Op(G_FILLRECT) | Corner(lrx, lry), Corner(ulx, uly)};
}

// G_SETCIMG: the colour image at `image`, `width` pixels wide, of a texel
// format and size (2 = 16 bits).
constexpr GbiCommand SetColourImage(uint32_t format, uint32_t size, uint32_t width, uint32_t image)
{
    return {Op(G_SETCIMG) | GbiImageFormat::Put(format) | GbiImageSize::Put(size) |
                GbiImageWidth::Put(width - 1),
            image};
}

// G_SETZIMG: the depth image at `image`.
constexpr GbiCommand SetDepthImage(uint32_t image)
{
    return {Op(G_SETZIMG), image};
}

// G_SETPRIMDEPTH: the depth z and its slope dz of primitive-depth drawing.
constexpr GbiCommand SetPrimDepth(uint32_t z, uint32_t dz)
{
    return {Op(G_SETPRIMDEPTH), GbiPrimDepthZ::Put(z) | GbiPrimDepthDz::Put(dz)};
}

// G_CLEARZBUFFER: clear the depth buffer to `depth` (16384 = 1.0).
constexpr GbiCommand ClearZBuffer(uint32_t depth)
{
    return {Op(G_CLEARZBUFFER), depth};
}

// G_RDPPIPESYNC: wait for the rasteriser before a mode change.
constexpr GbiCommand PipeSync()
{
    return {Op(G_RDPPIPESYNC), 0};
}

// G_RDPFULLSYNC: the frame's last rasteriser command.
constexpr GbiCommand FullSync()
{
    return {Op(G_RDPFULLSYNC), 0};
}

}  // namespace dl
