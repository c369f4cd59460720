/*
 * Builds and runs the animated scenes of the front end, the cut-scenes and the track backdrops.
 * SceneSetup picks one of three set-ups by scene number. A cut-scene's set-up takes packed-entry
 * blocks for the bank and data rows whose scene bit matches, and SceneRebindResources later loads
 * or unpacks them into g_SceneResources; ClearDrawnResources forgets them all. Channel hooks make
 * world objects through the track object creators, fed a synthetic record while in build mode.
 * Event hooks play sound cues and advance the rider channels' action times, and SceneSoundsUpdate
 * rescales the running sounds each frame and fires the delayed cue.
 */
#include "world/scenes/animated_scenes.h"

#include <array>
#include <cstring>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "data/resource_bank.h"
#include "frontend/display_list_banks.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/screen_overlays.h"
#include "present/text/sprites.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/game_manager.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "sound/sound_calls.h"
#include "world/objects/flame_textures.h"
#include "world/objects/lens_flares.h"
#include "world/objects/model_glows.h"
#include "world/objects/spinning_billboards.h"
#include "world/objects/track_emitters.h"
#include "world/scenes/keyframe_player.h"

// Set to 1 only around the creator calls in this file.
uint32_t g_SceneBuildMode = 0;

int32_t g_SceneBike = 0;
BikeModelRoot* g_FrontEndBikeModels[kFrontEndBikeSlots] = {};
uint8_t g_FrontEndRiderReady[kSceneBikes] = {};
uint8_t g_BikeRiderVariant[kSceneBikes] = {};
uint16_t g_SceneTitleText[kSceneTitleUnits] = {};
void (*g_SceneClearColourHook)(uint8_t r, uint8_t g, uint8_t b) = nullptr;
uint32_t g_SceneShotKind9 = 0;

SceneResources g_SceneResources = {};
WorldObject* g_SceneProcTexObject = nullptr;
int32_t g_SceneProcTexTick = 0;

// Sound handles; 0 means no sound is held.
uint32_t g_SceneLoopSound = 0;
uint32_t g_SceneTimedSound = 0;
int32_t g_SceneTimedSoundEnd = 0;
// The retrace count when cue 17 fired; 0 means no cue is pending.
uint32_t g_SceneDelayedCueTime = 0;

namespace {

// Pitch and volume of the timed sound, which SceneSoundsUpdate reapplies each frame.
float g_timedPitch = 1.0f;
int32_t g_timedVolume = 0;

// The rider animation an event names: a bank animation, or the cut-scene's
// own record (entry 82), which the scene holds with its size.
AnimationSource SceneRiderAnimation(uint32_t animation)
{
    // Numbers below kFirstDirectAnimation are bank animations. A larger number must equal the
    // console address of the scene's rider action record; anything else gives an empty source.
    if (animation < kFirstDirectAnimation)
        return BankAnimation(animation);
    const uint8_t* record = g_SceneResources.riderAction;
    if (record && animation == console::ToConsole(record))
        return {record, g_SceneResources.riderActionSize};
    return {};
}

// Scene riders share no skinned vertices: each channel poses its own figure.
void DrawSceneRider(int32_t character, uint32_t animation, int32_t time)
{
    RenderCharacterPosed(character, SceneRiderAnimation(animation), time, -1);
}

// Resolves the animation the same way as drawing does.
int32_t SceneRiderAnimationLength(uint32_t animation)
{
    return static_cast<int32_t>(AnimationLength(SceneRiderAnimation(animation)));
}

}  // namespace

SceneRiderHooks g_SceneRiderHooks = {DrawSceneRider, SceneRiderAnimationLength};

namespace {

// A display-list bank of a cut-scene: the block set-up takes and the drawn
// words the rebind fills from it.
struct BankRow {
    uint32_t entry;
    // A row is active only for the cut-scenes whose bits are set here; block stays null for the
    // others and after a clear.
    uint32_t scenes;   // bit s - 20 for cut-scene s
    uint32_t* first;   // word 0 of the bank's table
    uint32_t* second;  // word 1, or null
    void* block;
};

// Raw data or a sprite bank unpacked into memory that set-up takes.
struct DataRow {
    uint32_t entry;
    uint32_t scenes;
    bool atSetup;  // unpacked at set-up (else at the rebind)
    uint8_t** target;
    void* block;
};

// Scene 21, for example, gives bit 1 << (21 - 20) = 2, which is kCut21.
constexpr uint32_t kCut20 = 1, kCut21 = 2, kCut22 = 4;

uint8_t* g_badgeData = nullptr;
uint8_t* g_stripData = nullptr;
SpriteBank g_badgeBank = {};
SpriteBank g_stripBank = {};
uint8_t* g_bankData = nullptr;

// The model bank row has no target word: its loaded bank goes to g_SceneResources.bank. Only the
// reflected row fills two words, and the title row is used by all three cut-scenes.
std::array<BankRow, 10> g_bankRows = {{
    {kSceneEntryHallList, kCut20, &g_SceneResources.hall, nullptr, nullptr},
    {kSceneEntryShipList, kCut20, &g_SceneResources.ship, nullptr, nullptr},
    {kSceneEntryTowerList, kCut20, &g_SceneResources.tower, nullptr, nullptr},
    {kSceneEntryReflectedLists, kCut20, &g_SceneResources.reflected[0], &g_SceneResources.reflected[1],
     nullptr},
    {kSceneEntryModelBank, kCut20, nullptr, nullptr, nullptr},
    {kSceneEntryGlowList, kCut20, &g_SceneResources.glowList, nullptr, nullptr},
    {kSceneEntryRingList, kCut20, &g_SceneResources.ring, nullptr, nullptr},
    {kSceneEntryTitleList, kCut20 | kCut21 | kCut22, &g_SceneResources.title, nullptr, nullptr},
    {kSceneEntrySpinnerList, kCut21, &g_SceneResources.spinner, nullptr, nullptr},
    {kSceneEntrySpinnerSpare, kCut21, &g_SceneResources.spinnerSpare, nullptr, nullptr},
}};

// Rows with atSetup false are unpacked by SceneRebindResources; the others are unpacked by
// SetUpCutScene.
std::array<DataRow, 7> g_dataRows = {{
    {kSceneEntryBadge, kCut20, false, &g_badgeData, nullptr},
    {kSceneEntryStrip, kCut20, false, &g_stripData, nullptr},
    {kSceneEntryCutData, kCut21, false, &g_SceneResources.cutData, nullptr},
    {kSceneEntryScreenPicture, kCut20, true, &g_SceneResources.screenPicture, nullptr},
    {kSceneEntryScreenTexture, kCut20, true, &g_SceneResources.screenTexture, nullptr},
    {kSceneEntryCutSpare, kCut20, true, &g_SceneResources.cutSpare, nullptr},
    {kSceneEntryRiderAction, kCut22, true, &g_SceneResources.riderAction, nullptr},
}};

// Reads the index-th 4-byte word through memcpy, so the table may sit at any alignment; the bytes
// are taken as they are stored.
uint32_t TableWord(const void* table, int index)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(table) + 4 * index, 4);
    return word;
}

// mended: the track scene models of the last race stayed set here, lists in
// an arena since reset; a cut-scene channel of their types drew them. Every
// drawn pointer is cleared, the track models with the rest.
void ClearDrawnResources()
{
    // Drops pointers only, nothing is given back here. With every block null, SceneRebindResources
    // skips every row until the next cut-scene set-up.
    g_SceneResources = SceneResources{};
    g_badgeData = g_stripData = g_bankData = nullptr;
    for (BankRow& row : g_bankRows)
        row.block = nullptr;
    for (DataRow& row : g_dataRows)
        row.block = nullptr;
}

// A synthetic big-endian track object record: type, route mask 7, the rest
// zero (position 0 and every rate and colour 0).
struct SceneRecord {
    // 64 bytes is the size of the largest record (a placed object), so any creator reads zeros
    // past the head. Zero bytes read the same in either byte order.
    alignas(4) uint8_t bytes[64];
};

SceneRecord MakeRecord(uint8_t type)
{
    SceneRecord record{};
    record.bytes[0] = type;
    record.bytes[1] = 7;
    return record;
}

TrackObjectRecord* AsRecord(SceneRecord& record)
{
    return reinterpret_cast<TrackObjectRecord*>(record.bytes);
}

// Runs a creator in build mode and gives the object it made, or null.
WorldObject* BuildObject(uint32_t (*creator)(TrackObjectRecord*), uint8_t type)
{
    // The record lives in this call's stack frame. Players and build mode are restored in reverse
    // order after the creator returns.
    SceneRecord record = MakeRecord(type);
    // mended: the creators refuse some objects (flares) while riders race
    // side by side; a scene's channel made after a two-player race kept no
    // object. The scene is shown no players while it builds.
    const int32_t players = g_NumPlayers;
    g_NumPlayers = 0;
    g_SceneBuildMode = 1;
    // mended: a creator that makes nothing (refused record, full arena)
    // would leave the previous creation's node to be taken as the channel's.
    g_LastWorldObject = nullptr;
    // The creator's return value is ignored; the result is whatever node it left in
    // g_LastWorldObject.
    creator(AsRecord(record));
    g_SceneBuildMode = 0;
    g_NumPlayers = players;
    return g_LastWorldObject;
}

void RunUpdates(WorldObject* object, int times)
{
    // Does nothing for a null object or one without an update; each call gets a null previous
    // object.
    for (int i = 0; object && object->update && i < times; ++i)
        object->update(object, nullptr);
}

// Fits CreateLensFlare to the creator signature that BuildObject takes.
uint32_t CreateFlare(TrackObjectRecord* record)
{
    return CreateLensFlare(record, 1, nullptr, 0);
}

void SetUpFrontEndScene()
{
    std::memset(g_SceneResources.trackModel, 0, sizeof g_SceneResources.trackModel);
    LoadResourceBanks(1);
    InitScreenOverlays(1);
    // The front-end scene has no players: its creators make every object.
    g_NumPlayers = 0;
    g_SceneBuildMode = 1;
    g_SceneProcTexObject = NewSceneProceduralTextures();
    g_SceneBuildMode = 0;
    g_SceneProcTexTick = g_FrameCounter;
    // Sixty updates warm the textures before the first frame.
    RunUpdates(g_SceneProcTexObject, 60);
    // The objects made here are not kept by this function; only the creators see them.
    for (int i = 0; i < 4; ++i)
        BuildObject(CreateTextureAnimObject, kTrackObjectTextureAnim);
    BuildObject(CreateTrackEmitter, kTrackObjectEmitter);
    BuildObject(CreateSpinningBillboard, kTrackObjectSpinningBillboard);
    LoadLensFlareTextures(1);
    g_BanksLoaded = 0;
}

void SetUpCutScene(int32_t scene)
{
    ClearDrawnResources();
    // Assumes scene lies between kSceneFirstCut and kSceneLastCut, which SceneSetup checks.
    const uint32_t bit = 1u << (scene - kSceneFirstCut);
    for (BankRow& row : g_bankRows)
        if (row.scenes & bit)
            row.block = AllocPackedEntryBlock(row.entry);
    for (DataRow& row : g_dataRows) {
        if (!(row.scenes & bit))
            continue;
        row.block = AllocPackedEntryBlock(row.entry);
        // A failed unpack leaves the target null; so does a row whose block could not be taken,
        // since ClearDrawnResources already nulled every target.
        if (row.atSetup && row.block)
            *row.target =
                PackedEntryUnpack(row.entry, row.block) ? static_cast<uint8_t*>(row.block) : nullptr;
    }
    // Sizes are read only for entries that unpacked.
    if (g_SceneResources.riderAction)
        g_SceneResources.riderActionSize = PackedEntrySize(kSceneEntryRiderAction);
    if (g_SceneResources.screenPicture)
        g_SceneResources.screenPictureSize = PackedEntrySize(kSceneEntryScreenPicture);
    if (g_SceneResources.screenTexture)
        g_SceneResources.screenTextureSize = PackedEntrySize(kSceneEntryScreenTexture);
    // A scene bike of 13 or more has no model of its own: it takes the null one.
    if (g_SceneBike >= 0 && g_SceneBike < kFrontEndBikeSlots && !g_FrontEndBikeModels[g_SceneBike])
        g_FrontEndBikeModels[g_SceneBike] =
            g_SceneBike < kSceneBikes ? GetBikeModel(g_SceneBike) : GetNullBikeModel();
    // Wraps even a negative bike into range: bike -1 gives (-1 % n + n) % n = n - 1.
    const int32_t rider = ((g_SceneBike % kSceneBikes) + kSceneBikes) % kSceneBikes;
    // The ready flag persists, so each rider is prepared at most once.
    if (!g_FrontEndRiderReady[rider]) {
        CharacterModelNoOp(rider);
        g_FrontEndRiderReady[rider] = 1;
    }
}

void SetUpTrackScene(int32_t track)
{
    static const struct {
        int32_t track;
        ResourceId model;
    } kTrackModels[4] = {{5, 0x10064}, {3, 0x10065}, {8, 0x10068}, {1, 0x10067}};
    // Slot i of trackModel belongs to table entry i and is filled only when that entry's track
    // matches. With two or more views every slot stays 0.
    std::memset(g_SceneResources.trackModel, 0, sizeof g_SceneResources.trackModel);
    if (g_NumViews >= 2)
        return;
    for (int i = 0; i < 4; ++i) {
        if (kTrackModels[i].track != track)
            continue;
        const void* table = GetDisplayListResource(kTrackModels[i].model);
        // The size check makes sure word 0 exists before it is read.
        if (table && GetResourceSize(kTrackModels[i].model) >= 4)
            g_SceneResources.trackModel[i] = TableWord(table, 0);
    }
}

void PlayCue(int32_t wav, float pitch = 1.0f, int32_t volume = 0x10000)
{
    SoundPlay(wav, pitch, volume, 64, 0);
}

// Ignored while a timed sound is held. The end frame is now plus length, and the pitch and volume
// are kept for SceneSoundsUpdate.
void StartTimedSound(int32_t length, int32_t volume)
{
    if (g_SceneTimedSound)
        return;
    g_SceneTimedSoundEnd = g_FrameCounter + length;
    g_timedPitch = 1.0f;
    g_timedVolume = volume;
    g_SceneTimedSound = SoundPlay(23, g_timedPitch, g_timedVolume, 64, 0);
}

bool RiderVariant()
{
    const int32_t rider = ((g_SceneBike % kSceneBikes) + kSceneBikes) % kSceneBikes;
    return g_BikeRiderVariant[rider] != 0;
}

// Cue 6 starts the loop only when none is held, and cue 7 stops it only when one is. Cues 8 and 9
// start timed sounds of 40 and 25 frames, and cues 10, 11 and 13 choose their sound by the rider's
// variant. Cue 17 only records the time, and SceneSoundsUpdate plays its sound 30 retraces later.
// Cue 12 and any other value play nothing.
void PlaySceneCue(uint32_t cue)
{
    switch (cue) {
    case 1:
        PlayCue(15, 0.8f, 40000);
        break;
    case 2:
        PlayCue(8, 0.75f, 55000);
        break;
    case 3:
        PlayCue(30, 1.0f, 60000);
        break;
    case 4:
        PlayCue(11);
        PlayCue(11);
        break;
    case 5:
        PlayCue(22);
        break;
    case 6:
        if (g_SceneLoopSound == 0) {
            PlayCue(27, 0.8f, 30000);
            g_SceneLoopSound = SoundPlay(26, 0.75f, 20000, 64, 0);
        }
        break;
    case 7:
        if (g_SceneLoopSound != 0) {
            PlayCue(28, 1.0f, 40000);
            SoundStop(g_SceneLoopSound);
            g_SceneLoopSound = 0;
        }
        break;
    case 8:
        StartTimedSound(40, 40000);
        break;
    case 9:
        StartTimedSound(25, 35000);
        break;
    case 10:
        PlayCue(RiderVariant() ? 44 : 45);
        break;
    case 11:
        PlayCue(30);
        PlayCue(RiderVariant() ? 42 : 43);
        break;
    case 13:
        PlayCue(RiderVariant() ? 40 : 41);
        break;
    case 14:
        PlayCue(50);
        break;
    case 15:
        PlayCue(61);
        break;
    case 16:
        PlayCue(14, 1.5f, 40000);
        break;
    case 17:
        g_SceneDelayedCueTime = g_RetraceCount;
        break;
    default:
        break;
    }
}

// Channel types 24..34 are rider channels, whose action time SceneEventSound advances.
constexpr int32_t kChannelFirstRider = 24;
constexpr int32_t kChannelLastRider = 34;

}  // namespace

// The node must be a lens flare, since it is reinterpreted as one.
void SetSceneFlareHidden(WorldObject* flare)
{
    if (flare)
        reinterpret_cast<LensFlare*>(flare)->hidden = 1;
}

void SceneSetup(int32_t scene)
{
    // Numbers outside the front-end and cut-scene values are taken as track numbers.
    if (scene == kSceneFrontEnd)
        SetUpFrontEndScene();
    else if (scene >= kSceneFirstCut && scene <= kSceneLastCut)
        SetUpCutScene(scene);
    else
        SetUpTrackScene(scene);
}

// Needs the blocks that SetUpCutScene took. A bank that fails to load leaves its targets as
// ClearDrawnResources left them.
void SceneRebindResources()
{
    for (BankRow& row : g_bankRows) {
        if (!row.block)
            continue;
        void* bank = LoadDisplayListBank(row.entry, row.block);
        if (!bank)
            continue;
        if (row.entry == kSceneEntryModelBank)
            g_SceneResources.bank = static_cast<uint8_t*>(bank);
        if (row.first)
            *row.first = TableWord(bank, 0);
        // Only the reflected row has a second word, and its first target is never null. The second
        // word is read only when the first was non-zero.
        if (row.second && *row.first)
            *row.second = TableWord(bank, 1);
    }
    for (DataRow& row : g_dataRows)
        if (row.block && !row.atSetup)
            *row.target =
                PackedEntryUnpack(row.entry, row.block) ? static_cast<uint8_t*>(row.block) : nullptr;
    // The resources point at these file-level bank structs, which stay valid after the call.
    g_badgeBank = {g_badgeData, g_badgeData ? PackedEntrySize(kSceneEntryBadge) : 0};
    g_stripBank = {g_stripData, g_stripData ? PackedEntrySize(kSceneEntryStrip) : 0};
    g_SceneResources.badge = g_badgeData ? &g_badgeBank : nullptr;
    g_SceneResources.strip = g_stripData ? &g_stripBank : nullptr;
}

// mended: the cut-scene's lists stayed set after its screen had given their
// memory back, so the menus' backdrop scene, whose channels may name the
// same types, drew whatever the memory held next (a stale title frame
// filled the screen behind the menus); they are forgotten with the screen.
void SceneReleaseResources()
{
    ClearDrawnResources();
}

namespace {

// The glow gets one update straight away; objectTick stamps the frame it was made.
void SceneMakeModelLinked(AnimChannel* slot)
{
    slot->scene.object = BuildObject(CreateModelLinkedObject, kTrackObjectModelLinked);
    RunUpdates(slot->scene.object, 1);
    slot->scene.objectTick = g_FrameCounter;
}

void SceneMakeEmitter(AnimChannel* slot)
{
    slot->scene.object = BuildObject(CreateTrackEmitter, kTrackObjectEmitter);
    // 512 updates warm the emitter, and its tick is stamped 30 frames back.
    RunUpdates(slot->scene.object, 512);
    slot->scene.objectTick = g_FrameCounter - 30;
}

void SceneMakeBillboard(AnimChannel* slot)
{
    slot->scene.object = BuildObject(CreateSpinningBillboard, kTrackObjectSpinningBillboard);
    RunUpdates(slot->scene.object, 512);
    slot->scene.objectTick = g_FrameCounter - 30;
}

void SceneMakeTextureAnim(AnimChannel* slot)
{
    slot->scene.object = BuildObject(CreateTextureAnimObject, kTrackObjectTextureAnim);
    slot->scene.objectTick = g_FrameCounter;
}

void SceneMakeFlare(AnimChannel* slot)
{
    slot->scene.object = BuildObject(CreateFlare, kTrackObjectLensFlare);
    slot->scene.objectTick = g_FrameCounter;
}

}  // namespace

void SceneChannelCreate(int32_t type, AnimChannel* slot, uint32_t create)
{
    // The event and action time are reset even when no object is made; a create of 0 does only
    // this.
    slot->scene.eventId = 0;
    slot->scene.actionTime = 0;
    if (!create)
        return;
    // Types 68 and 72 both make emitters, and 42 and 69 both make flame quads. Any other type
    // leaves scene.object as it was.
    switch (type) {
    case 67:
        SceneMakeModelLinked(slot);
        break;
    case 68:
    case 72:
        SceneMakeEmitter(slot);
        break;
    case 71:
        SceneMakeBillboard(slot);
        break;
    case 42:
    case 69:
        SceneMakeTextureAnim(slot);
        break;
    case 70:
        SceneMakeFlare(slot);
        break;
    default:
        break;
    }
}

void SceneChannelRelease(int32_t, AnimChannel*, uint32_t)
{
}

// Event 2 maps to animation 4, and event 4 to the rider action's console address, or 0 without
// one. Every other event maps to 5.
uint32_t SceneAnimForEvent(uint32_t eventId)
{
    if (eventId == 2)
        return 4;
    if (eventId == 4)
        return g_SceneResources.riderAction ? console::ToConsole(g_SceneResources.riderAction) : 0;
    return 5;
}

void SceneEventSound(int32_t type, AnimChannel* slot, uint32_t eventId, uint32_t cue)
{
    // The cue plays for every channel type before any other step.
    if (cue)
        PlaySceneCue(cue);
    SceneObjectData& scene = slot->scene;
    if (type < kChannelFirstRider || type > kChannelLastRider) {
        scene.eventId = eventId;
        return;
    }
    // A new event restarts the action time at 0, so that call does not advance it.
    if (eventId != scene.eventId) {
        scene.eventId = eventId;
        scene.actionTime = 0;
        return;
    }
    if (eventId == 0)
        return;
    // Time advances 128 per call and wraps at length × 256: a length of 10 wraps after 2560 / 128
    // = 20 calls. An animation of 0 never wraps.
    scene.actionTime += 128;
    const uint32_t animation = SceneAnimForEvent(eventId);
    if (animation != 0 && scene.actionTime >= g_SceneRiderHooks.animationLength(animation) * 256)
        scene.actionTime = 0;
}

void SceneSoundsUpdate(float level)
{
    if (g_SceneLoopSound && SoundIsPlaying(g_SceneLoopSound))
        SoundChange(g_SceneLoopSound, 0.75f, static_cast<int32_t>(level * 20000.0f), 64);
    if (g_SceneTimedSound && SoundIsPlaying(g_SceneTimedSound)) {
        // Stopped and released once the frame counter passes the end frame set by StartTimedSound.
        if (g_FrameCounter > g_SceneTimedSoundEnd) {
            SoundStop(g_SceneTimedSound);
            g_SceneTimedSound = 0;
        } else {
            SoundChange(g_SceneTimedSound, g_timedPitch, static_cast<int32_t>(g_timedVolume * level), 64);
        }
    }
    if (g_SceneDelayedCueTime && g_RetraceCount >= g_SceneDelayedCueTime + 30) {
        PlayCue(100);
        g_SceneDelayedCueTime = 0;
    }
}

// Also drops a pending delayed cue, so it does not fire in a later scene.
void SceneSoundsStop()
{
    if (g_SceneLoopSound)
        SoundStop(g_SceneLoopSound);
    if (g_SceneTimedSound)
        SoundStop(g_SceneTimedSound);
    g_SceneLoopSound = 0;
    g_SceneTimedSound = 0;
    g_SceneDelayedCueTime = 0;
}

uint16_t SceneLoadAnimation(uint32_t entry, AnimInstance* instance)
{
    // Returns 0 when the entry cannot be read. Data that fails the check is freed and also gives
    // 0; on success the caller keeps the handle that the instance was bound to.
    const uint16_t handle = PackedEntryLoad(entry);
    if (!handle) {
        DebugPrintf("scene animation %u cannot be read\n", entry);
        return 0;
    }
    const void* data = HandleToPointer(handle);
    if (!AnimDataValid(data, HandleSize(handle))) {
        DebugPrintf("scene animation %u is not playable\n", entry);
        HandleFree(handle);
        return 0;
    }
    AnimBind(data, HandleSize(handle), instance);
    return handle;
}
