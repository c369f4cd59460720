// Animated scenes: what the channels of a keyframe animation need to be
// drawn (display lists, sprite banks, effect objects) and the sounds their
// keys cue. Scenes 0 to 18 are the tracks, 19 the front end's scene, 20 to 22
// the cut-scenes.
#pragma once

#include <cstdint>

struct AnimChannel;
struct AnimInstance;
struct BikeModelRoot;
struct SpriteBank;

// Set while the scene builders create objects: AllocWorldObject then leaves
// the new nodes out of the world object list.
extern uint32_t g_SceneBuildMode;

inline constexpr int kSceneFrontEnd = 19;
inline constexpr int kSceneFirstCut = 20;
inline constexpr int kSceneLastCut = 22;
inline constexpr int kSceneBikes = 13;
// The bike model table's entries: the 13 bikes, then 13 that hold no model.
inline constexpr int kFrontEndBikeSlots = 26;

// What the front end tells the scenes: the rider shown, the bike models by
// bike index (null until loaded), the riders prepared, the rider's voice
// variant, the title text (16-bit, zero-terminated), the hook that sets the
// clear colour and the cut-scene's shot kind 9 flag.
extern int32_t g_SceneBike;
extern BikeModelRoot* g_FrontEndBikeModels[kFrontEndBikeSlots];
extern uint8_t g_FrontEndRiderReady[kSceneBikes];
extern uint8_t g_BikeRiderVariant[kSceneBikes];
inline constexpr int kSceneTitleUnits = 64;
extern uint16_t g_SceneTitleText[kSceneTitleUnits];
extern void (*g_SceneClearColourHook)(uint8_t r, uint8_t g, uint8_t b);
extern uint32_t g_SceneShotKind9;

// Bulk entries a scene draws from.
enum SceneEntry : uint32_t {
    kSceneEntryModelBank = 1,
    kSceneEntryCutData = 12,
    kSceneEntryShipList = 73,
    kSceneEntryReflectedLists = 74,
    kSceneEntryTowerList = 75,
    kSceneEntryHallList = 76,
    kSceneEntryRiderAction = 82,
    kSceneEntryTitleList = 94,
    kSceneEntryGlowList = 95,
    kSceneEntryRingList = 97,
    kSceneEntrySpinnerSpare = 103,
    kSceneEntrySpinnerList = 104,
    kSceneEntryCutSpare = 105,
    kSceneEntryScreenTexture = 116,
    kSceneEntryStrip = 142,
    kSceneEntryScreenPicture = 170,
    kSceneEntryBadge = 175,
};

// The lists (console addresses, 0 = not loaded) and data the channels draw.
struct SceneResources {
    uint32_t hall;            // type 35
    uint32_t ship;            // type 36
    uint32_t tower;           // type 37
    uint32_t reflected[2];    // type 38
    const uint8_t* bank;      // types 43-50: the relocated bank of entry 1
    uint32_t glowList;        // type 59
    uint32_t ring;            // type 60
    uint32_t title;           // type 55
    uint32_t spinner;         // type 62
    uint32_t spinnerSpare;    // loaded, not drawn
    uint8_t* cutData;         // entry 12, loaded, not drawn
    const SpriteBank* badge;  // type 51
    const SpriteBank* strip;  // types 56-58, 63, 64
    uint8_t* screenPicture;   // type 54: 64 x 32 texels, palette at +2048
    uint32_t screenPictureSize;
    uint8_t* screenTexture;  // type 59: 64 x 8 texels
    uint32_t screenTextureSize;
    uint8_t* cutSpare;     // entry 105, loaded, not drawn
    uint8_t* riderAction;  // entry 82
    uint32_t riderActionSize;
    uint32_t trackModel[4];  // types 40, 41, 52, 53 (tracks 5, 3, 8, 1)
};
extern SceneResources g_SceneResources;
// The screen picture: 8-bit texels, then the 256-entry palette.
inline constexpr uint32_t kScreenPicturePalette = 2048;
inline constexpr uint32_t kScreenPictureBytes = kScreenPicturePalette + 512;
inline constexpr uint32_t kScreenTextureBytes = 64 * 8 * 2;

// The flame textures' manager scene 19 made, and its last update tick.
struct WorldObject;
extern WorldObject* g_SceneProcTexObject;
extern int32_t g_SceneProcTexTick;

// Fades a scene flare (the object of a type-70 channel) out while the menus
// stand in front of the scene.
void SetSceneFlareHidden(WorldObject* flare);

// Sets up scene `scene` (a track number, 19 or 20 to 22).
void SceneSetup(int32_t scene);
// Loads the scene's banks into the blocks set-up took; the cut-scene loader
// runs it.
void SceneRebindResources();
// Forgets the cut-scene's lists and data: the cut-scene screen calls it as it
// closes and gives their memory back.
void SceneReleaseResources();

// The keyframe player's hooks.
void SceneChannelCreate(int32_t type, AnimChannel* slot, uint32_t create);
void SceneChannelRelease(int32_t type, AnimChannel* slot, uint32_t flag);
void SceneEventSound(int32_t type, AnimChannel* slot, uint32_t eventId, uint32_t cue);
// The rider animation an event plays: an animation number below 4097 or the
// console address of a loaded animation record; 0 for none.
uint32_t SceneAnimForEvent(uint32_t eventId);

// The rider figures: the figure of character slot `character` posed in
// `animation` at `time` (8.8 frames), and an animation's length in frames.
// The character models draw them; tests put recorders here.
struct SceneRiderHooks {
    void (*draw)(int32_t character, uint32_t animation, int32_t time);
    int32_t (*animationLength)(uint32_t animation);
};
extern SceneRiderHooks g_SceneRiderHooks;

// The scene's sounds: the loop, the timed sound and the delayed cue.
extern uint32_t g_SceneLoopSound;
extern uint32_t g_SceneTimedSound;
extern int32_t g_SceneTimedSoundEnd;
extern uint32_t g_SceneDelayedCueTime;
void SceneSoundsUpdate(float level);
void SceneSoundsStop();

// A scene's animation loaded from a bulk entry: the entry unpacked into the
// handle heap, bound to `instance` (which the caller has AnimInit-ed). The
// entry's handle, or 0 (with a message) when the entry cannot be read or
// does not hold a playable animation.
uint16_t SceneLoadAnimation(uint32_t entry, AnimInstance* instance);
