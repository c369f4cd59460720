// Render presets, texture selection by key, texture offsets and palette
// conversion.
#include <gtest/gtest.h>

#include "tests/render/gbi_rig.h"

namespace {

using gbi::InRam;
using gbi::List;
using gbi::Rgb565;
using gbi::Rig;
using gbi::V;

// Red shifted 11, green 5 and blue 0, with maxima 31, 63 and 31, the same packing as Rgb565; the
// palette test installs it as g_TexturePixelLayout before each case.
constexpr TexturePixelLayout k565 = {11, 5, 0, 31, 63, 31, 1};

// Fills a cache slot by hand so that a selection with the same key hits it without building a
// texture. The slot is square, and its inverse sizes are 1/width. lastUse starts at 5 so that a
// hit is visible when it is stamped with the frame counter.
void InstallSlot(int32_t slot, const TextureKey& key, uint32_t handle, uint32_t width, uint8_t sMode = 0)
{
    TextureCacheSlot& s = g_TextureCache[slot];
    // Clears the slot first, so no field left from a previous occupant survives.
    s = {};
    s.used = true;
    s.key = key;
    s.handle = handle;
    s.width = s.height = width;
    s.inverseWidth = s.inverseHeight = 1.0f / static_cast<float>(width);
    s.sMode = sMode;
    s.lastUse = 5;
}

// A blue triangle at z 10 is drawn first, then a red one at z 0 under constant alpha 128. The red
// one is nearer, passes the depth test and blends over the blue.
TEST(RenderPresets, ConstantAlphaBlendsHalfwayAndKeepsItsStates)
{
    Rig rig;
    const uint32_t red = 0xFF0000FF, blue = 0x0000FFFF;
    List list;
    list.Scene()
        .Vertices({V(-50, -50, 10, blue), V(50, -50, 10, blue), V(0, 50, 10, blue)})
        .Tri1(0, 1, 2)
        .Preset(kPresetConstantAlpha, 128)
        .Vertices({V(-50, -50, 0, red), V(50, -50, 0, red), V(0, 50, 0, red)})
        .Tri1(0, 1, 2)
        .End();
    rig.Run(list);
    // Display (320, 240) is design (0, 0), which lies inside both triangles.
    uint16_t p = rig.Pixel(320, 240);
    int r = p >> 11, b = p & 31;
    // Red gives 31 x 128/255, about 15.6, and blue keeps 31 x 127/255, about 15.4. The tolerance
    // of 1 absorbs rounding either way.
    EXPECT_NEAR(r, 16, 1);
    EXPECT_NEAR(b, 15, 1);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZWRITEENABLE), 0u);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // Draws()[1] is the red triangle; the top byte of its colour is the preset argument 128.
    EXPECT_EQ(rig.Draws()[1]->vertices[0].color >> 24, 128u);

    // A later list with the opaque preset must turn constant alpha off and restore blending off
    // and Z writes on, on the same device.
    List opaque;
    opaque.Preset(kPresetOpaque, 0).End();
    rig.Run(opaque);
    EXPECT_FALSE(g_Presets.constantAlphaMode);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_ZWRITEENABLE), 1u);
}

// Each case sets one preset after a fixed Z-compare preset and checks either one device state or
// the stored constant depth. For constant depth, 51 maps to 51/255 = 0.2 and 0 to 0, and 255 lands
// just below 1.
TEST(RenderPresets, PresetValues)
{
    struct Case {
        uint32_t preset, arg;
        DWORD state, value;  // state 0: none checked
        float depth;
    };
    const Case cases[] = {
        {kPresetConstantDepth, 255, 0, 0, 0.9999995f},
        {kPresetConstantDepth, 51, 0, 0, 0.2f},
        {kPresetConstantDepth, 0, 0, 0, 0.0f},
        {kPresetZCompare, 0x63, D3DRENDERSTATE_ZFUNC, D3DCMP_EQUAL, 0},
        {kPresetZCompare, 1, D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL, 0},
        {kPresetZCompare, 0, D3DRENDERSTATE_ZFUNC, D3DCMP_LESS, 0},
        {kPresetZWrite, 0, D3DRENDERSTATE_ZWRITEENABLE, 0, 0},
        {kPresetColourKey, 0, D3DRENDERSTATE_COLORKEYENABLE, 0, 0},
        {kPresetPremultiply, 1, D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE, 0},
    };
    for (const Case& c : cases) {
        // A fresh Rig per case resets the interpreter, so no preset carries over between cases.
        Rig rig;
        List list;
        // Z compare 1 (LESSEQUAL) goes first, so the LESS and EQUAL cases prove that the second
        // preset overwrote it.
        list.Preset(kPresetZCompare, 1).Preset(c.preset, c.arg).End();
        rig.Run(list);
        SCOPED_TRACE(testing::Message() << "preset " << c.preset << " arg " << c.arg);
        if (c.state) {
            EXPECT_EQ(rig.Device(c.state), c.value);
        } else {
            // When no state is named, the case reads the depth the preset stored in g_Presets.
            EXPECT_FLOAT_EQ(g_Presets.constantDepth, c.depth);
        }
    }
}

TEST(RenderPresets, AutoResetPresetsAndTheColourModes)
{
    Rig rig;
    // Preset 9 clears the colour modes and arms the reset; the list end then
    // clears what was switched on after it.
    List list;
    // Modes switched on before the auto-reset preset are cleared by that preset itself.
    list.Preset(kPresetEnvColour, 1).Preset(kPresetModulate, 1).Preset(kPresetAutoReset, 1).End();
    rig.Run(list);
    EXPECT_FALSE(g_Presets.envColourMode || g_Presets.modulateMode);
    EXPECT_EQ(g_Presets.autoReset, 1u);

    // Auto-reset stays armed across lists on the same Rig, so this list's primitive-modulate mode
    // is cleared again when the list ends.
    List prim;
    prim.Preset(kPresetPrimModulate, 1).End();
    rig.Run(prim);
    EXPECT_FALSE(g_Presets.primColourMode || g_Presets.modulateMode);

    // The modes shade: environment colour replaces, the primitive colour
    // with modulate scales, premultiply folds the alpha in.
    List shade;
    shade.Scene()
        .Env(0x20406080)
        .Prim(0x80808080)
        .Preset(kPresetEnvColour, 1)
        .Preset(kPresetPrimColour, 1)
        .Preset(kPresetModulate, 1)
        .Preset(kPresetPremultiply, 1)
        .Vertices({V(-10, -10, 0), V(10, -10, 0), V(0, 10, 0)})
        .Tri1(0, 1, 2)
        .End();
    // Dropping the earlier lists' calls leaves only this triangle in Draws.
    rig.recorder.Clear();
    rig.Run(shade);
    auto draws = rig.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // White x env (0x20, 0x40, 0x60, 0x80) >> 8 = (31, 63, 95, 127); x prim
    // 0x80 >> 8 = (15, 31, 47, 63); premultiplied by 63 >> 8, alpha 255.
    EXPECT_EQ(draws[0]->vertices[0].color, 0xFF03070Bu);
    // The specular alpha stays 0xFF here, the same as in the no-mode case of the next test.
    EXPECT_EQ(draws[0]->vertices[0].specular, 0xFF000000u);
    EXPECT_TRUE(g_Presets.premultiplyMode);  // auto-reset is off after preset 2
}

// One preset and its argument, sent in order before each case's triangle.
struct PresetArg {
    uint32_t preset, arg;
};

TEST(RenderPresets, TriangleColourAndSpecularFollowTheModes)
{
    // Vertex colour r 0x10, g 0x20, b 0x30, a 0x40; primitive alpha 0xD0,
    // environment alpha 0x44.
    struct Case {
        const char* what;
        std::vector<PresetArg> presets;
        bool fogBlender;
        D3DCOLOR colour, specular;
    };
    // The vertex RGBA 0x10203040 arrives as ARGB 0x40102030. Alpha-as-fog puts 255 - 0x40 = 0xBF
    // in the specular alpha, and primitive fog puts the primitive alpha 0xD0 there with a white
    // colour. Environment alpha replaces 0x40 with 0x44. After modulate is switched off again, the
    // primitive colour 0xA0B0C0D0 replaces the vertex colour whole, as ARGB 0xD0A0B0C0.
    const Case cases[] = {
        {"no mode", {}, false, 0x40102030, 0xFF000000},
        {"alpha as fog", {{kPresetAlphaAsFog, 1}}, false, 0x40102030, 0xBF000000},
        {"fog flag before alpha as fog", {{kPresetAlphaAsFog, 1}}, true, 0x40102030, 0xFF000000},
        {"primitive fog", {{kPresetPrimFog, 1}, {kPresetAlphaAsFog, 1}}, true, 0xFFFFFFFF, 0xD0000000},
        {"premultiply after primitive fog",
         {{kPresetPrimFog, 1}, {kPresetPremultiply, 1}},
         false,
         0xFFFFFFFF,
         0xFF000000},
        {"environment alpha", {{kPresetEnvAlpha, 1}}, false, 0x44102030, 0xFF000000},
        // An argument of 0 switches a colour mode off again.
        {"environment alpha off",
         {{kPresetEnvAlpha, 1}, {kPresetEnvAlpha, 0}},
         false,
         0x40102030,
         0xFF000000},
        {"environment colour off",
         {{kPresetEnvColour, 1}, {kPresetEnvColour, 0}},
         false,
         0x40102030,
         0xFF000000},
        {"primitive colour off",
         {{kPresetPrimColour, 1}, {kPresetPrimColour, 0}},
         false,
         0x40102030,
         0xFF000000},
        {"modulate off",
         {{kPresetPrimColour, 1}, {kPresetModulate, 1}, {kPresetModulate, 0}},
         false,
         0xD0A0B0C0,
         0xFF000000},
    };
    for (const Case& c : cases) {
        Rig rig;
        List list;
        // Primitive and environment colours are set before any preset, so modes that read them see
        // these values.
        list.Scene().Prim(0xA0B0C0D0).Env(0x11223344);
        for (const PresetArg& p : c.presets)
            list.Preset(p.preset, p.arg);
        // The render mode comes after all presets and before the vertices are loaded.
        if (c.fogBlender)
            list.RenderMode(0xC8000030);  // clip w 1: fog ramp[0], no fog
        list.Vertices({V(-10, -10, 0, 0x10203040), V(10, -10, 0, 0x10203040), V(0, 10, 0, 0x10203040)})
            .Tri1(0, 1, 2)
            .End();
        rig.Run(list);
        SCOPED_TRACE(c.what);
        auto draws = rig.Draws();
        ASSERT_EQ(draws.size(), 1u);
        // Every vertex is checked, because each mode applies to the whole triangle.
        for (const D3DTLVERTEX& v : draws[0]->vertices) {
            EXPECT_EQ(v.color, c.colour);
            EXPECT_EQ(v.specular, c.specular);
        }
    }

    // The primitive fog takes the primitive colour as the fog colour.
    Rig rig;
    List list;
    // Without a scene, only the state change is observed: the fog colour takes the primitive
    // colour's RGB, 0xA0B0C0, and its alpha 0xD0 is dropped.
    list.Prim(0xA0B0C0D0).Preset(kPresetPrimFog, 1).End();
    rig.Run(list);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_FOGCOLOR), 0xA0B0C0u);
}

TEST(RenderPresets, RectangleColourAndBlendFollowTheModes)
{
    // Primitive colour r 0x80, g 0x40, b 0x20, a 0x10; environment alpha 0xFF.
    struct Case {
        const char* what;
        std::vector<PresetArg> presets;
        D3DCOLOR colour;
        std::vector<DWORD> blendEnable;  // ALPHABLENDENABLE values sent around the rectangle
        DWORD destBlend;                 // after it
    };
    // Primitive 0x80402010 arrives as ARGB 0x10804020. Modulate squares each channel over 256:
    // 0x80 x 0x80 >> 8 = 0x40, 0x40 gives 0x10, 0x20 gives 4, and alpha 0x10 gives 1. Premultiply
    // scales by alpha 0x10, giving 8, 4 and 2, with alpha 0xFF. The {1, 0} cases switch blending
    // on for the rectangle and off after it, while the others send no ALPHABLENDENABLE at all.
    const Case cases[] = {
        {"no mode", {}, 0x10804020, {1, 0}, D3DBLEND_ZERO},
        {"modulate squares", {{kPresetModulate, 1}}, 0x01401004, {1, 0}, D3DBLEND_ZERO},
        {"opaque environment alpha", {{kPresetEnvAlpha, 1}}, 0xFF804020, {1, 0}, D3DBLEND_ZERO},
        {"premultiply", {{kPresetPremultiply, 1}}, 0xFF080402, {}, D3DBLEND_ONE},
        {"rectangle blend off", {{kPresetRectBlend, 0}}, 0x10804020, {}, D3DBLEND_ZERO},
        {"constant alpha keeps its blend",
         {{kPresetConstantAlpha, 0x80}},
         0x10804020,
         {},
         D3DBLEND_INVSRCALPHA},
    };
    for (const Case& c : cases) {
        Rig rig;
        List setUp;
        setUp.Scene().Prim(0x80402010).Env(0x000000FF);
        for (const PresetArg& p : c.presets)
            setUp.Preset(p.preset, p.arg);
        setUp.End();
        rig.Run(setUp);
        // The set-up's calls are discarded, so Draws and StateValues see only the rectangle's
        // calls.
        rig.recorder.Clear();
        List rect;
        // A 10 x 10 pixel rectangle at the frame origin, with zero texel steps.
        rect.TexRect(0, 0, 10, 10, 0, 0, 0, 0).End();
        rig.Run(rect);
        SCOPED_TRACE(c.what);
        auto draws = rig.Draws();
        // The rectangle arrives as two draw calls; both carry the case colour, checked on one
        // vertex of each.
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->vertices[0].color, c.colour);
        EXPECT_EQ(draws[1]->vertices[2].color, c.colour);
        EXPECT_EQ(rig.StateValues(D3DRENDERSTATE_ALPHABLENDENABLE), c.blendEnable);
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_DESTBLEND), c.destBlend);
    }
}

TEST(RenderPresets, TextureKeysHitTheirSlot)
{
    Rig rig;
    // With g_TextureFrame at 1000, a hit stamps that value into the slot's lastUse, replacing
    // InstallSlot's 5.
    g_TexCapsAlpha = 1;
    g_TextureFrame = 1000;
    const uint32_t texels = 0x00400000;
    const uint32_t unmapped = 0x70000000;  // no texture can be built from there
    const GbiCommand wrapped = dl::SetTexture(texels, 64, 64);
    // Slot 2 holds the key of the default-mode selection.
    InstallSlot(2, gbi::CommandKey(wrapped), 41, 64);
    // Slot 3 holds the same texels with S mode 1, and its recorded sMode of 1 leads to clamp
    // addressing.
    InstallSlot(3, gbi::CommandKey(dl::SetTexture(texels, 64, 64, 0, 0, 1)), 42, 16, 1);
    // Slot 4 is keyed one address past the third case's texels with the same S mode, so it must
    // not match.
    InstallSlot(4, gbi::CommandKey(dl::SetTexture(unmapped + 1, 64, 64, 0, 0, 2)), 43, 16, 1);
    struct Case {
        GbiCommand select;
        int32_t slot;
        DWORD handle, addressU;
    };
    const Case cases[] = {
        {wrapped, 2, 41, D3DTADDRESS_WRAP},
        {dl::SetTexture(texels, 64, 64, 0, 0, 1), 3, 42, D3DTADDRESS_CLAMP},
        // S mode 2 is another key; the one slot of the same sum is not it
        {dl::SetTexture(unmapped, 64, 64, 0, 0, 2), -1, 0, D3DTADDRESS_CLAMP},
    };
    // One Rig serves every case, so each selection replaces the current texture left by the
    // previous one.
    for (const Case& c : cases) {
        List list;
        list.Cmd(c.select).End();
        rig.Run(list);
        SCOPED_TRACE(testing::Message() << std::hex << c.select.w0);
        EXPECT_EQ(g_CurrentTexture.slot, c.slot);
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_TEXTUREHANDLE), c.handle);
        EXPECT_EQ(rig.Device(D3DRENDERSTATE_TEXTUREADDRESSU), c.addressU);
    }
    // Only slot 2 is checked; its hit replaced the installed 5 with the frame counter.
    EXPECT_EQ(g_TextureCache[2].lastUse, 1000);
    EXPECT_EQ(g_CurrentTexture.width, 32u);  // a failed make leaves 32 x 32
    // The inverse height follows the 32 x 32 fallback.
    EXPECT_FLOAT_EQ(g_CurrentTexture.inverseHeight, 1.0f / 32);

    // Texture suppression keeps the handle at 0 while a texture is bound.
    List suppressed;
    // With suppression on, the selection still finds slot 2, but the device's texture handle stays
    // 0.
    suppressed.Cmd(dl::NoTexture(true)).Cmd(wrapped).Cmd(dl::Texture(0x8000, 0x8000)).End();
    rig.Run(suppressed);
    EXPECT_EQ(g_CurrentTexture.slot, 2);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_TEXTUREHANDLE), 0u);
    List released;
    // With suppression off, reselecting the same command binds slot 2's handle 41 again.
    released.Cmd(dl::NoTexture(false)).Cmd(wrapped).End();
    rig.Run(released);
    EXPECT_EQ(rig.Device(D3DRENDERSTATE_TEXTUREHANDLE), 41u);
}

TEST(RenderPresets, TexOffsetNeedsACurrentTexture)
{
    Rig rig;
    List none;
    // A fresh Rig has no current texture, so the offset command leaves the offset at 0.
    none.Cmd(dl::TexOffset(0x7F, 0x7F)).End();
    rig.Run(none);
    EXPECT_EQ(g_CurrentTexture.uOffset, 0.0f);

    const GbiCommand select = dl::SetTexture(0x00500000, 32, 32);
    InstallSlot(4, gbi::CommandKey(select), 9, 32);
    List list;
    list.Cmd(select).Cmd(dl::TexOffset(0x3F, 0x7F)).End();
    rig.Run(list);
    // Offsets are the command values over 127: 0x3F gives 63/127 and 0x7F gives 1. The v offset is
    // also written into the selected cache slot.
    EXPECT_FLOAT_EQ(g_CurrentTexture.uOffset, 63.0f / 127);
    EXPECT_FLOAT_EQ(g_CurrentTexture.vOffset, 1.0f);
    EXPECT_FLOAT_EQ(g_TextureCache[4].vOffset, 1.0f);
}

TEST(RenderPresets, TintedSelectionStepsThroughTheDebugTints)
{
    Rig rig;
    List list;
    const GbiCommand tinted = dl::SetTextureTinted(0x00600000, 32, 32);
    list.Prim(0x01020304).Cmd(tinted).End();
    rig.Run(list);
    // The primitive colour set just before the selection survives, since the tinted command does
    // nothing extra while the counter is 0.
    EXPECT_EQ(g_Gbi.primColour.r, 1);  // counter 0: exactly G_SETTEXTURE
    EXPECT_EQ(g_DebugTintCounter, 0u);

    List tint;
    // The same Rig keeps the counter between lists. The test pins the counter and primitive colour
    // reached after the preset and two tinted selections.
    tint.Preset(kPresetDebugTint, 1).Cmd(tinted).Cmd(tinted).End();
    rig.Run(tint);
    EXPECT_EQ(g_DebugTintCounter, 3u);
    EXPECT_EQ(g_Gbi.primColour.r, 127);
    EXPECT_EQ(g_Gbi.primColour.g, 255);
    EXPECT_EQ(g_Gbi.primColour.a, 96);
}

TEST(RenderPresets, PalettesConvertToTheTexturePixelLayout)
{
    struct Case {
        const char* what;
        uint32_t tlutMode, entries;
        uint8_t twoPass;
        uint16_t entry, want;
    };
    // The wanted values are written as fields of the k565 layout, with 0 as the key entry named in
    // the cases.
    const Case cases[] = {
        {"16 RGBA pure green gets blue 1", kTlutRgba16, 16, 0, 0x07C1, 62 << 5 | 1},
        {"256 RGBA pure green", kTlutRgba16, 256, 0, 0x07C1, 62 << 5},
        {"RGBA alpha 0 is the key", kTlutRgba16, 16, 0, 0xF800, 0},
        {"256 RGBA black becomes 1", kTlutRgba16, 256, 0, 0x0001, 1},
        {"16 RGBA black gets blue 1", kTlutRgba16, 16, 0, 0x0001, 1},
        {"two-pass 2 inverts", kTlutRgba16, 16, 2, 0xF800, 0 << 11 | 62 << 5 | 31},
        {"IA 32 is half", kTlutIa16, 16, 0, 0x0020, 15 << 11 | 31 << 5 | 15},
        {"IA 64 saturates", kTlutIa16, 256, 0, 0x0040, 0xFFFF},
        {"IA 0 is the key", kTlutIa16, 16, 0, 0xFF00, 0},
        {"IA 1 is not the key", kTlutIa16, 16, 0, 0x0001, 1},
    };
    for (const Case& c : cases) {
        // No device is opened: palette conversion needs only RAM and the globals.
        Rig rig(640, 480, false);
        g_TexturePixelLayout = k565;
        // Every entry holds the same value, so the last converted entry shows both the conversion
        // and that the full count was converted.
        std::vector<uint16_t> palette(c.entries, c.entry);
        const console::Addr address = InRam(palette);
        List list;
        // The two-pass preset and the TLUT mode come before the load. The texture selection that
        // follows consumes the pending load, which leaves its size at 0.
        list.Preset(kPresetTwoPass, c.twoPass)
            .Cmd(dl::SetOtherModeH(kModeTlut, c.tlutMode))
            .Cmd(c.entries == 16 ? dl::SetTlut16(address) : dl::SetTlut256(address))
            .Cmd(dl::SetTexture(0x00700000, 16, 16))
            .End();
        rig.Run(list);
        EXPECT_EQ(g_ConvertedTlut[c.entries - 1], c.want) << c.what;
        EXPECT_EQ(g_TlutAddress, address) << c.what;
        EXPECT_EQ(g_PendingTlut.size, 0u) << c.what;
    }
}

}  // namespace
