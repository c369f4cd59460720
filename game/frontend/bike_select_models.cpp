#include "frontend/bike_select_models.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/bike_select.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/menu_floor.h"
#include "frontend/menu_page.h"
#include "frontend/menu_screen.h"
#include "frontend/name_entry.h"
#include "frontend/page_sprites.h"
#include "frontend/race_results.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "present/models/bike_model_draw.h"
#include "present/text/sprites.h"
#include "race/race_world.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "render/texture_cache.h"

BikeSelectModels g_BikeSelectModels;

namespace {

constexpr uint32_t kResourceEntries[kBikeModels] = {218, 5, 14, 176, 92, 101, 93, 2, 6, 98, 7, 178, 3};
// The page's own resources: logos, alternative logos, the close-up frame,
// the small icons and the portraits (the arena's set in the restricted
// modes) with their alternative set.
enum { kLogos, kAlternativeLogos, kCloseUpFrame, kSmallIcons, kPortraits, kAlternativePortraits };
constexpr uint32_t kPictureEntries[6] = {112, 113, 148, 109, 111, 141};
constexpr uint32_t kArenaPortraitEntry = 149;
constexpr uint32_t kSpecialModelCheat = 0x400;
constexpr int32_t kSpecialModel = 14;
constexpr uint32_t kOpaqueMode = 0xC8103078;
constexpr uint32_t kClearDepthMode = 0x00504A50;  // translucent, no depth
constexpr uint32_t kFarthestDepth = 0x3FFF;
// Heights in model units: the middle of the bike, placed at the panel's
// point, and the ground under its wheels, where the reflection meets it.
constexpr float kBikeMiddle = 40.0f;
constexpr float kBikeGround = -46.0f;
// A rider of the usual size is drawn as a race draws a character rider: at
// the race's scale, this far below the middle of the wheels.
constexpr float kUsualCharacterSize = 0.065f;
constexpr float kRiderScale = 0.2f;
constexpr float kSeatDrop = 16.0f;

// Lights of the two frame halves: the list of one frame may still be drawn
// while the next is built.
CONSOLE_STATIC Lights7 g_PanelLights[2];

bool RestrictedMode()
{
    return g_GameMode == 5 || (g_GameMode == 11 && g_TournamentSetting > 2);
}

// Loads one missing item of a model; false when it had none missing.
bool LoadOne(int32_t model)
{
    BikeSelectModels& t = g_BikeSelectModels;
    if (!t.prepared[model]) {
        static bool preloaded = false;
        if (RestrictedMode()) {
            t.models[model] = GetNullBikeModel();
        } else {
            const int32_t slot = (g_CheatFlags & kSpecialModelCheat) ? kSpecialModel : model;
            // The bike files are read into the high arena once, the first
            // time any page or race asks for them.
            if (!GetBikeModel(slot) && !preloaded) {
                preloaded = true;
                PreloadBikeModels();
            }
            t.models[model] = GetBikeModel(slot);
        }
        t.prepared[model] = 1;
        return true;
    }
    if (!t.resourceTried[model]) {
        t.resourceTried[model] = 1;
        t.resources[model] = PackedEntryLoad(kResourceEntries[model]);
        return true;
    }
    return false;
}

void SetLights(GbiCommand** dl, uint8_t level)
{
    Lights7& l = g_PanelLights[g_FrameParity & 1];
    std::memset(&l, 0, sizeof l);
    const uint8_t ambient = static_cast<uint8_t>(level * 3 / 8);
    for (int c = 0; c < 3; ++c) {
        l.ambient.colour[c] = l.ambient.colourCopy[c] = ambient;
        l.light[0].colour[c] = l.light[0].colourCopy[c] = level;
    }
    // From above, in front and to the left of the viewer (screen y is down).
    l.light[0].direction[0] = 50;
    l.light[0].direction[1] = -90;
    l.light[0].direction[2] = -75;
    AppendGbi(dl, dl::NumLights(1));
    AppendGbi(dl, dl::MoveMem(MoveMemLight(0), console::ToConsole(&l.light[0])));
    AppendGbi(dl, dl::MoveMem(MoveMemLight(1), console::ToConsole(&l.ambient)));
}

// The panel transform of a bike: centred on its wheels, turned by `angle`
// about its upright, turned upright on the y-down screen, scaled by
// (s, s * squash) and placed at (x, y, z). A missing model (the restricted
// modes' null bike) is centred on its origin.
void PanelMatrixF(float out[16], const BikeModelRoot* m, float angle, float s, float squash, float x, float y,
                  float z)
{
    float centre[3] = {0.0f, 0.0f, 0.0f};
    if (m)
        for (int i = 0; i < 3; ++i)
            centre[i] = (m->frontReference[i] + m->rearReference[i]) / 2;
    float t[16], r[16], u[16];
    MatTranslateF(out, -centre[0], -centre[1] - kBikeMiddle, -centre[2]);
    MatRotateF(r, angle, 0.0f, 1.0f, 0.0f);
    MatCatF(out, r, t);
    MatScaleF(u, s, s * squash, s);
    MatCatF(t, u, out);
    MatRotateF(r, 180.0f, 0.0f, 0.0f, 1.0f);
    MatCatF(out, r, t);
    MatTranslateF(u, x, y, z);
    MatCatF(t, u, out);
}

bool LoadModelMatrix(GbiCommand** dl, const float mf[16])
{
    Mtx* out = TakeMatrixSlot();
    if (!out)
        return false;
    MatF2L(mf, out);
    AppendGbi(dl, dl::Matrix(console::ToConsole(out), kMtxLoad));
    return true;
}

void CallPart(GbiCommand** dl, uint32_t list, const float at[3])
{
    if (!list)
        return;
    Mtx* t = TakeMatrixSlot();
    if (!t)
        return;
    MatTranslate(t, at[0], at[1], at[2]);
    AppendGbi(dl, dl::Matrix(console::ToConsole(t), kMtxPush));
    AppendGbi(dl, dl::Call(list));
    AppendGbi(dl, dl::PopMatrix());
}

// The bike without its third part, the rider: the character rides in its
// place.
void CallModel(GbiCommand** dl, const BikeModelRoot& m)
{
    if (m.displayLists[0])
        AppendGbi(dl, dl::Call(m.displayLists[0]));
    CallPart(dl, m.displayLists[1], m.frontReference);
}

// The rider of the shown bike, posed by its model's own animation (the
// model's packed resource) and placed where a race places a character rider,
// over the bike's panel transform `bike`; a model without its animation
// shows no rider.
void DrawBikeCharacter(GbiCommand** dl, int32_t bike, const float bikeMatrix[16])
{
    const int32_t model = bike % kBikeModels;
    const uint16_t handle = g_BikeSelectModels.resources[model];
    if (!handle)
        return;
    const AnimationSource pose{static_cast<const uint8_t*>(HandleToPointer(handle)), HandleSize(handle)};
    const uint32_t frames = AnimationLength(pose);
    if (!frames)
        return;
    float local[16], placed[16];
    MatPositionF(local, 180.0f, 180.0f, 0.0f, kRiderScale * BikeCharacterSize(bike) / kUsualCharacterSize,
                 0.0f, -kSeatDrop, 0.0f);
    MatCatF(local, bikeMatrix, placed);
    if (!LoadModelMatrix(dl, placed))
        return;
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::RenderMode(kOpaqueMode));
    AppendGbi(dl, dl::SetOtherModeH(kModeTlut, kTlutRgba16));
    RenderCharacterPosed(model, pose, BikeCharacterTime(frames), -1);
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::SetOtherModeH(kModeTlut, kTlutNone));
}

}  // namespace

uint32_t BikeModelResourceEntry(int32_t model)
{
    return model >= 0 && model < kBikeModels ? kResourceEntries[model] : 0;
}

void ResetBikeSelectModels()
{
    // The page's destroy freed the last page's handles; a heap rebuilt since
    // (after a race) has none of them.
    g_BikeSelectModels = BikeSelectModels{};
    std::fill(std::begin(g_BikeSelectModels.lastShown), std::end(g_BikeSelectModels.lastShown), -1);
}

uint32_t RunBikeSelectLoader(const int32_t chosen[kMenuPagePlayers])
{
    // The loader never yields between items: once it runs it loads all, in
    // the order the joined players need them.
    for (;;) {
        if (g_BikeSelect.stopLoader)
            return 0;
        bool loaded = false;
        for (int32_t p = 0; p < kMenuPagePlayers && !loaded; ++p)
            if (g_BikeSelect.slots[p].profile)
                loaded = LoadOne(std::clamp(chosen[p], 0, kBikeChoices - 1) % kBikeModels);
        for (int32_t m = 0; m < kBikeModels && !loaded; ++m)
            loaded = LoadOne(m);
        if (!loaded)
            return 1;
    }
}

void LoadBikeSelectPictures()
{
    for (int32_t i = 0; i < 6; ++i) {
        const uint32_t entry = i == kPortraits && RestrictedMode() ? kArenaPortraitEntry : kPictureEntries[i];
        const uint16_t handle = PackedEntryLoad(entry);
        g_BikeSelectModels.pictures[i] = handle;
        if (!handle) {
            DebugPrintf("bike selection: picture %u not loaded\n", entry);
            continue;
        }
        // The portrait banks' ninth picture record is replaced as the
        // results' are; a bank too short for it is left as it is.
        if (i != kPortraits && i != kAlternativePortraits)
            continue;
        const uint32_t from =
            i == kPortraits && !RestrictedMode() ? kPortraitPatchOther : kPortraitPatchArena;
        auto* data = static_cast<uint8_t*>(HandleToPointer(handle));
        if (HandleSize(handle) >= from + kPortraitRecordBytes)
            std::memmove(data + kPortraitPatchTo, data + from, kPortraitRecordBytes);
    }
}

void ReleaseBikeSelectModels()
{
    for (uint16_t& handle : g_BikeSelectModels.resources) {
        if (handle)
            HandleFree(handle);
        handle = 0;
    }
    for (uint16_t& handle : g_BikeSelectModels.pictures) {
        if (handle)
            HandleFree(handle);
        handle = 0;
    }
}

namespace {

// A picture bank of the page as a sprite bank; empty when it did not load.
SpriteBank PictureBank(int32_t which)
{
    const uint16_t handle = g_BikeSelectModels.pictures[which];
    if (!handle)
        return {};
    return {static_cast<uint8_t*>(HandleToPointer(handle)), HandleSize(handle)};
}

int16_t Quarter(float design)
{
    return static_cast<int16_t>(std::clamp(design * 4.0f, -32768.0f, 32767.0f));
}

// The bike a panel shows and its two placements: upright on the panel and
// mirrored under it.
struct ShownBike {
    const BikeModelRoot* root;
    bool bikeShown;  // false: the character alone
    int32_t shown;
    uint8_t level;
    float mirrored[16];
    float upright[16];
};

void DrawBikeReflection(GbiCommand** dl, const ShownBike& bike)
{
    SetLights(dl, static_cast<uint8_t>(bike.level / 3));
    if (bike.bikeShown && LoadModelMatrix(dl, bike.mirrored))
        CallModel(dl, *bike.root);
}

void DrawBikeCharacterReflection(GbiCommand** dl, const ShownBike& bike)
{
    DrawBikeCharacter(dl, bike.shown, bike.mirrored);
}

void DrawSelectedBikeModel(GbiCommand** dl, const ShownBike& bike)
{
    SetLights(dl, bike.level);
    if (bike.bikeShown && LoadModelMatrix(dl, bike.upright))
        CallModel(dl, *bike.root);
}

}  // namespace

void DrawBikeLogo(int32_t bike, float x, float y, int32_t alpha)
{
    if (bike < 0 || bike >= kBikeChoices)
        return;
    const bool alternative = bike >= kBikeModels;
    const SpriteBank bank = PictureBank(alternative ? kAlternativeLogos : kLogos);
    if (!bank.data)
        return;
    DrawSpritesInOwnColours(alpha, [&](GbiCommand** dl) {
        DrawSprite(dl, &bank, static_cast<uint32_t>(bike % kBikeModels), Quarter(x + 90.0f),
                   Quarter(y + 107.0f), 0x10000 * 2 / 3);
    });
}

void DrawBikeCloseUpFrame(float x, float y, float scale, int32_t alpha)
{
    static constexpr struct {
        uint32_t frame;
        float dx, dy;
    } kPieces[5] = {{2, 0, -128}, {3, -110, -32}, {4, 110, -32}, {1, -70, 100}, {0, 70, 100}};
    const SpriteBank bank = PictureBank(kCloseUpFrame);
    if (!bank.data)
        return;
    DrawSpritesInOwnColours(alpha, [&](GbiCommand** dl) {
        const auto size = static_cast<uint32_t>(std::clamp(scale, 0.0f, 4.0f) * 0x10000);
        for (const auto& piece : kPieces)
            DrawSprite(dl, &bank, piece.frame, Quarter(x + piece.dx * scale), Quarter(y + piece.dy * scale),
                       size);
    });
}

float BikeCharacterSize(int32_t bike)
{
    static constexpr float kSizeFactors[kBikeModels] = {0.9f, 0.98f, 0.95f, 1.0f,  1.05f, 0.95f, 1.05f,
                                                        1.0f, 1.0f,  0.98f, 0.95f, 0.85f, 1.2f};
    const int32_t choice = std::clamp(bike, 0, kBikeChoices - 1);
    const float version = choice >= kBikeModels ? 0.095f : RestrictedMode() ? 0.05f : kUsualCharacterSize;
    return kSizeFactors[choice % kBikeModels] * version;
}

int32_t BikeCharacterTime(uint32_t frames)
{
    return frames ? static_cast<int32_t>((g_FrontEndTick / 2) % frames) * 256 : 0;
}

void DrawBikeSelectModel(int32_t position, int32_t fade)
{
    const BikeSelectState& b = g_BikeSelect;
    if (position < 0 || position >= kMenuPagePlayers || fade <= 12)
        return;
    const BikeSelectSlot& s = b.slots[position];
    // The model on screen is the one the player's turn has reached (the
    // chosen bike once the spin is edge-on).
    const uint32_t reached = g_MenuScreen.pointerItem[position];
    const int32_t shown = std::clamp(
        reached < static_cast<uint32_t>(kBikeChoices) ? static_cast<int32_t>(reached) : s.shownBike, 0,
        kBikeChoices - 1);
    const int32_t model = shown % kBikeModels;
    if (!s.profile || !g_BikeSelectModels.prepared[model])
        return;
    // An alternative version is ridden as a character, which carries its
    // own bike, as in a race; the restricted modes' bikes are the null model:
    // both show the character alone.
    const BikeModelRoot* root = g_BikeSelectModels.models[model];
    const bool bikeShown = root && shown < kBikeModels;
    // quirk: a new model sets the palette-rebuild word to 1, which the
    // renderer takes as no request; kept as given, it changes nothing shown.
    if (g_BikeSelectModels.lastShown[position] != model) {
        g_BikeSelectModels.lastShown[position] = model;
        g_redopalette = 1;
    }
    GbiCommand** dl = &g_DisplayListPtr;
    // The bike stands on a line a quarter of the panel from its bottom, on
    // the panel's right, clear of the ratings; the panel is 110 x 70 at scale
    // 1 around the first point.
    const float scale = 0.18f * s.view.scale;
    const float x = 160.0f + s.view.x2 + 28.0f * s.view.scale;
    const float groundLine = 120.0f + s.view.y + 35.0f * s.view.scale - 17.0f * s.view.scale - s.view.lift;
    const float y = groundLine - (kBikeMiddle - kBikeGround) * scale;
    const float z = s.view.z2 + 80.0f;
    const float angle = b.attractAngle[position] + g_MenuScreen.motion[position].flipY + 90.0f;
    AppendGbi(dl, dl::PipeSync());
    // The menus' backdrop scene leaves its depth behind, and once a race has
    // set up the view cameras its glows take their size and write near depth
    // across the panel, where the bike and its reflection would fail the
    // depth test. The panel lies over everything drawn before it, so its
    // models start from a clear depth; the clear draws its colour too, which
    // a translucent mode keeps from darkening the frame.
    AppendGbi(dl, dl::RenderMode(kClearDepthMode));
    AppendGbi(dl, dl::ClearZBuffer(kFarthestDepth));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndPerspective), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::ClearGeometryMode(kGeomCullBack | kGeomCullFront | kGeomFog | kGeomTextureGen));
    AppendGbi(dl, dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomLighting));
    AppendGbi(dl, dl::RenderMode(kOpaqueMode));
    // The model's lists call segments 6 and 7 round the faces of its rolling
    // texture (its two-pass draw); left as the front end has them (segment 6
    // addresses a picture bank) they would run the bank's lists, with their
    // own matrices and modes, in their place, and lose the bike and the rest
    // of the frame. They are pointed as a race's bike draw points them, the
    // texture standing still.
    if (bikeShown)
        AppendBikeTextureSegments(*root, 0.0f, 0.0f);
    ShownBike bike{root, bikeShown, shown, static_cast<uint8_t>(std::clamp(fade, 0, 255)), {}, {}};
    // The reflection: mirrored under the wheels, half as tall, dim.
    PanelMatrixF(bike.mirrored, root, angle, scale, -0.5f, x,
                 groundLine + (kBikeMiddle - kBikeGround) * scale * 0.5f, z);
    PanelMatrixF(bike.upright, root, angle, scale, 1.0f, x, y, z);
    DrawBikeReflection(dl, bike);
    DrawBikeCharacterReflection(dl, bike);
    DrawSelectedBikeModel(dl, bike);
    DrawBikeCharacter(dl, shown, bike.upright);
    // A model's textured faces leave their texture scale behind, which
    // would draw the panel's texts after it from the wrong texels: the
    // menus' texture state is put back, as after a label's list.
    RestoreMenuTextureState();
    AppendGbi(dl, dl::PipeSync());
    AppendGbi(dl, dl::ClearGeometryMode(kGeomLighting | kGeomZBuffer));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
}
