// Keyframe animations and scene models: the front end's scene, a cut-scene
// and the animated object of one track, each moving visibly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/gbi_types.h"
#include "render/gbi_command.h"

namespace testdata {

struct AnimStateSpec {
    uint16_t cueKey = 0;
    uint16_t flags = 1;  // bit 0 visible
    uint16_t value = 4096;
    uint16_t eventId = 0;
    uint16_t soundCue = 0;
    int16_t roll = 0;  // 1/64 degree
};

struct AnimKeySpec {
    uint16_t segment = 0;
    uint16_t blend = 0;
    uint16_t positionT = 0;
    uint16_t aimT = 0;
};

// Values in whole units (stored x 256).
using AnimPoint = std::array<float, 3>;

struct AnimChannelSpec {
    uint16_t type = 0;
    std::array<uint8_t, 4> params{};
    std::vector<std::array<AnimPoint, 8>> segments;  // position then aim control points; empty: static
    AnimPoint position{}, aim{0, 1, 0};              // a static channel's values
    std::vector<AnimKeySpec> keys;                   // one per key when keyed
    std::vector<AnimStateSpec> states;
};

// The animation's bytes: header, channel records, then each channel's
// states, values and keys.
std::vector<uint8_t> BuildAnimData(uint32_t keyCount, const std::vector<AnimChannelSpec>& channels);

// A channel that runs once along the Bezier path over all keys, aiming along
// `aim`, its state blending from `from` to `to`.
AnimChannelSpec PathChannel(uint16_t type, const std::array<AnimPoint, 4>& path, AnimPoint aim,
                            uint32_t keyCount, AnimStateSpec from, AnimStateSpec to,
                            std::array<uint8_t, 4> params = {});
AnimChannelSpec StaticChannel(uint16_t type, AnimPoint position, AnimPoint aim, AnimStateSpec state,
                              std::array<uint8_t, 4> params = {});

// The bulk entries of the front end's scene and of a cut-scene.
inline constexpr uint32_t kFrontEndSceneEntry = 4;
inline constexpr uint32_t kCutSceneEntry = 11;
inline constexpr uint32_t kFrontEndSceneKeys = 600;
// The front end's scene holds no title channel (type 55): the title's plate
// is a model of the cut-scenes' banks, which are still loaded for a few
// frames after a cut-scene has given the screen back to the menus, and the
// menus' scene would draw it there, many times its size before the camera.
std::vector<AnimChannelSpec> FrontEndSceneChannels();
// A title channel over the front end's scene, for drawing the winner's
// title (`g_SceneTitleText`) in front of its camera.
AnimChannelSpec FrontEndTitleChannel();
std::vector<uint8_t> BuildFrontEndSceneAnim();
std::vector<uint8_t> BuildCutSceneAnim();
// The opening's trademark scene: a short shot of the tower and the title
// frame behind the trademark lines.
inline constexpr uint32_t kTrademarkSceneEntry = 96;
inline constexpr uint32_t kTrademarkSceneKeys = 170;
std::vector<uint8_t> BuildTrademarkSceneAnim();
// The opening's first scene: sparks from a scene emitter rising before the
// tower, short enough that it fades out from its first key, as the screen
// fades in.
inline constexpr uint32_t kOpeningSceneEntry = 0;
inline constexpr uint32_t kOpeningSceneKeys = 25;
std::vector<uint8_t> BuildOpeningSceneAnim();

// The opening's main script after its first cut-scene: three short shots
// around the tower, the last handing over to the demo race.
inline constexpr uint32_t kMainSceneEntries[3] = {8, 9, 217};
inline constexpr uint32_t kMainScriptSceneKeys = 110;
std::vector<uint8_t> BuildMainScriptSceneAnim(uint32_t entry);

// The winner's closing scene after a cup or the tournament: the camera
// comes round the scene bike and its rider, the spinner and the title's
// plate behind them, and holds on them at its last key.
inline constexpr uint32_t kClosingSceneEntry = 177;
inline constexpr uint32_t kClosingSceneKeys = 160;
std::vector<uint8_t> BuildClosingSceneAnim();

// The track with an animated object, its entry in the track's bank (the
// first of the object rows' resources) and the common-bank entry of its
// scene model.
inline constexpr int kAnimatedTrack = 8;
inline constexpr uint32_t kTrackAnimEntry = 7;
inline constexpr uint32_t kTrackSceneModelEntry = 0x68;
inline constexpr uint32_t kTrackAnimKeys = 160;
// Where its trigger point lies: this section of the course.
inline constexpr int kTrackAnimSection = 70;
std::vector<uint8_t> BuildTrackAnim(int track);

// A lit box as a display-list resource or, with the bank segment, a
// display-list bank entry: both are relocated to segment 5.
inline constexpr uint32_t kModelSegmentNumber = 5;
inline constexpr uint32_t kBankSegmentNumber = 5;
// With a texture (the segmented address of 32 x 32 16-bit texels) every face
// shows the whole texture and carries a grey shade instead of its normal, for
// drawing unlit.
// `lit` keeps the normals of a textured box, so that a scene's lights shade
// its texture.
std::vector<uint8_t> BuildBoxModel(AnimPoint half, uint32_t segment, uint32_t texture = 0, bool lit = false);
// Finishes a box corner after its position: its texture coordinates and
// colour (or normal). axis, sign, su and sv as ForBoxCorners gives them.
using BoxCorner = std::function<void(Vtx& vertex, int axis, int sign, float su, float sv)>;
// A box drawn unlit with a texture of any size and format: `setTexture` is
// its G_SETTEXTURE command, `corner` gives each corner's s, t and colour.
// The list has the same commands as a textured BuildBoxModel's.
std::vector<uint8_t> BuildUnlitBoxModel(AnimPoint half, uint32_t segment, const GbiCommand& setTexture,
                                        const BoxCorner& corner);
// A lit box as a display-list bank entry whose 32 x 32 texels follow the
// model in the entry.
std::vector<uint8_t> BuildTexturedBankModel(AnimPoint half, const std::vector<uint16_t>& texels);
// The cut-scene models' textures: the tower's steel plates, the title's
// framed plate.
std::vector<uint16_t> TowerTexels();
std::vector<uint16_t> TitleFrameTexels();
// Calls put(axis, sign, su, sv, p) for the 24 corners of a box about
// `centre`: four per face, in the order the face's triangles (0, 1, 2) and
// (0, 2, 3) take them; the face lies on side `sign` (-1, 1) of axis `axis`
// (0..2), su and sv (-1, 1) place the corner within the face.
template <class Put> void ForBoxCorners(AnimPoint centre, AnimPoint half, Put put)
{
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int c = 0; c < 4; ++c) {
                float p[3];
                p[axis] = static_cast<float>(sign) * half[axis];
                p[u] = su[c] * half[u];
                p[v] = (sign > 0 ? sv[c] : -sv[c]) * half[v];
                for (int k = 0; k < 3; ++k)
                    p[k] += centre[k];
                put(axis, sign, su[c], sv[c], p);
            }
        }
    }
}

// A model resource: a table naming one display list, the list, then the
// vertices, which the list loads from ModelVerticesAt(segment, commands of
// the list).
inline constexpr uint32_t kModelListOffset = 16;
uint32_t ModelVerticesAt(uint32_t segment, size_t commands);
std::vector<uint8_t> PackModel(const std::vector<GbiCommand>& list, const std::vector<Vtx>& vertices);

// The cut-scene's display-list banks: the tower (entry 75) and the title's
// frame (entry 94).
inline constexpr uint32_t kCutTowerEntry = 75;
// The first cut-scene's model bank (one list; no test scene draws it).
inline constexpr uint32_t kCutModelBankEntry = 1;
inline constexpr uint32_t kCutTitleEntry = 94;

// The cut-scenes' screen picture (entry 170: 64 x 32 8-bit texels and their
// palette), the glow texture (entry 116: 64 x 8 16-bit texels) and the bank
// it is drawn with (95), and the spinner's disc bank (104).
inline constexpr uint32_t kCutPictureEntry = 170;
inline constexpr uint32_t kCutGlowTextureEntry = 116;
inline constexpr uint32_t kCutGlowListEntry = 95;
inline constexpr uint32_t kCutSpinnerEntry = 104;
std::vector<uint8_t> BuildScreenPicture();
std::vector<uint8_t> BuildGlowTexels();

}  // namespace testdata
