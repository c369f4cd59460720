#include "race/race_setup.h"

#include <cstdio>

#include "console/debug_print.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "data/view_layouts.h"
#include "frontend/game_data.h"
#include "present/characters/character_models.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/race_frame.h"
#include "present/frame/screen_overlays.h"
#include "present/hud/hud_primitives.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/track_lights.h"
#include "present/lighting/track_relight.h"
#include "race/bike_chassis.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/bike_restart.h"
#include "race/bike_types.h"
#include "race/cameras.h"
#include "race/challenge_mode.h"
#include "race/cpu_riders.h"
#include "race/ghost.h"
#include "race/race_order.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/start_sequence.h"
#include "race/track_geometry.h"
#include "race/track_objects.h"
#include "race/world_objects.h"
#include "sound/announcer.h"
#include "sound/engine_sounds.h"
#include "weapons/weapon_resources.h"
#include "world/objects/flame_textures.h"
#include "world/objects/lens_flares.h"
#include "world/objects/sound_zones.h"
#include "world/scenes/track_anims.h"

int32_t g_PlacedStartMode = 0;
int32_t g_ChallengeActive = 0;
uint32_t g_RouteMask = 1;
int32_t g_MirrorTrack = 0;
int32_t g_RaceSetupFailed = 0;

namespace {

constexpr int32_t kFirstArenaTrack = 13;
constexpr int32_t kChallengeKind = 20;
constexpr int32_t kCharacters = 13;
constexpr int32_t kReplacementModel = 14;  // every bike's model under the restart cheat
constexpr uint32_t kRestartCheat = 0x400;
constexpr int32_t kPlacedStartTick = 661;
constexpr float kFullEnergy = 100.0f;
constexpr float kFarAway = 4294967296.0f;  // 2^32: no view until the cameras are placed

// The model the bikes of rider characters show; its first word is 0, which
// tells every user it is a rider and not a bike.
BikeModelRoot g_CharacterModelRecord;

// Models loaded in this set-up by model index, so bikes of one type share one.
const BikeModelRoot* g_ModelCache[kModelCacheEntries];
// The rider models loaded beside them (null where the index has none).
const BikeModelRoot* g_RiderModelCache[kModelCacheEntries];

// The rider model a placed start loaded goes to the bike's chassis record,
// from which the race frame draws it.
void KeepRiderModel(int32_t slot, console::Addr root)
{
    if (slot >= 0 && slot < kMaxBikes)
        g_BikeChassis[slot].riderModel = console::ToHostAs<BikeModelRoot>(root);
}

void Report(const char* what, const char* file)
{
    std::fprintf(stderr, "quarnel: race set-up for track %d failed: %s \"%s\"; the race is not started\n",
                 g_TrackNumber, what, file ? file : "(none)");
}

const char* RomFileName(int index)
{
    return index >= 0 && index < kRomFileCount ? g_RomFileTable[index].name : nullptr;
}

const char* BikeModelFileName(int32_t slot)
{
    if (slot < kBikeModels)
        return RomFileName(kRomFileFirstBike + slot);
    return RomFileName(slot == kBikeModels ? kRomFileEnemyBike : kRomFileBike99);
}

void ResetRaceValues()
{
    g_RenderTick = 1;
    g_IntroSkip = g_RacePaused = g_PausedThisTick = g_PauseFade = g_PauseSelShown = 0;
    g_PauseSelTarget = g_PauseMenuHidden = g_PausingPlayer = g_PauseConfirmShown = 0;
    g_PauseConfirmTarget = g_RaceQuit = g_KeepRaceResult = g_MotorsOff = g_RaceOver = 0;
    g_RaceSetupFailed = 0;
}

void ChooseRace()
{
    g_TrackNumber = g_SelectedTrack;
    int32_t variant = g_TrackVariant;
    // mended: the variant comes from the save file; a negative one no longer
    // gives a negative shift.
    if (variant < 0 || variant > 5)
        variant = 0;
    g_RouteMask = 1u << (variant % 3);
    g_MirrorTrack = variant >= 3 ? 1 : 0;
    // mended: the counts come from the save file; they are held to the eight
    // bike records and the four players' pads and maps.
    int32_t bikes = g_GameData.bikeCount;
    g_NumBikes = bikes < 0 ? 0 : bikes > kMaxBikes ? kMaxBikes : bikes;
    int32_t humans = g_HumanCount;
    humans = humans < 0 ? 0 : humans > kRacePlayers ? kRacePlayers : humans;
    g_NumPlayers = humans > g_NumBikes ? g_NumBikes : humans;
    g_ChallengeActive = g_GameMode == kGameModeChallenge ? 1 : 0;
    g_PlacedStartMode = (g_TrackNumber >= kFirstArenaTrack || g_GameMode == kGameModeArena) ? 1 : 0;
}

void ParkCameras()
{
    g_NumViews = 1;
    g_ScreenLayout = kLayoutOneViewWithInset;
    for (int v = 0; v < g_NumViews; ++v) {
        ViewCamera& c = g_ViewCameras[v];
        c.eye[0] = c.eye[1] = c.eye[2] = kFarAway;
        c.target[0] = c.target[1] = kFarAway;
        c.target[2] = kFarAway + 256.0f;
        c.up[0] = c.up[2] = 0.0f;
        c.up[1] = 1.0f;
        c.farDistance = 6000;
        c.nearValue = 920;
        c.visible = 1;
        c.followedBike = nullptr;
        c.extraOffset[0] = c.extraOffset[1] = 0.0f;
    }
}

// The bike choice of a racer slot; a slot without a profile rides bike 0.
int32_t BikeChoice(int32_t slot)
{
    const ProfileRecord* profile = slot < kRacerSlots ? g_RacerProfiles[slot] : nullptr;
    return profile ? profile->bikeChoice : 0;
}

bool AnyRiderCharacter()
{
    // mended: the animation bank loads "when any player's bike choice is 13
    // or more", yet every racer slot with such a choice rides as a rider
    // character (all eight in the demo and the fixed-round series), so
    // computer riders on a character choice raced without their animations;
    // every slot is asked.
    for (int32_t p = 0; p < g_NumBikes; ++p) {
        if (BikeChoice(p) >= kCharacters)
            return true;
    }
    return g_GameMode == kGameModeTimeTrial && g_RecordToBeat.character >= kCharacters;
}

// 0 on success; else the model file that could not be loaded.
bool LoadModelFor(BikeRecord& bike, int32_t slot, int32_t choice, int32_t modelIndex)
{
    bike.modelKind = 0;
    KeepRiderModel(slot, 0);
    if (choice >= kCharacters) {
        // A rider character: its bike is the fixed character record.
        // mended: the four coordinates "16.0, 16.0, 12.0, 12.0" (placed
        // start) and "-48.0, -48.0, -52.0, -52.0" are the reference points'
        // heights and reaches; taken with one sign for both ends, the front
        // and rear points fall on one spot, a chassis of no length (the
        // wheelbase between them divides), so the front point reaches forward
        // (+z, where a bike's front wheel is) and the rear point as far back.
        if (g_PlacedStartMode) {
            console::Addr root = 0;
            LoadRiderModel(modelIndex, &bike, &root);
            bike.chassisMode = 1;
            g_CharacterModelRecord.frontReference[1] = 16.0f;
            g_CharacterModelRecord.rearReference[1] = 16.0f;
            g_CharacterModelRecord.frontReference[2] = 12.0f;
            g_CharacterModelRecord.rearReference[2] = -12.0f;
        } else {
            g_CharacterModelRecord.frontReference[1] = -48.0f;
            g_CharacterModelRecord.rearReference[1] = -48.0f;
            g_CharacterModelRecord.frontReference[2] = 52.0f;
            g_CharacterModelRecord.rearReference[2] = -52.0f;
        }
        bike.model = &g_CharacterModelRecord;
        CharacterModelNoOp(choice % kCharacters);
        return true;
    }
    if (g_PlacedStartMode) {
        console::Addr root = 0;
        if (modelIndex >= 0 && modelIndex < kModelCacheEntries && g_ModelCache[modelIndex]) {
            bike.model = g_ModelCache[modelIndex];
            root = console::ToConsole(g_RiderModelCache[modelIndex]);
        } else {
            bike.model = nullptr;
            LoadRiderModel(modelIndex, &bike, &root);
            // reading: a rider slot without its file (the references
            // "belong to no file of the table" in the original image) rides
            // its own bike model, the stand-in left to the set-up.
            if (!bike.model)
                LoadBikeModel(modelIndex > kBikeModelLimit ? kBikeModelLimit : modelIndex, &bike);
            if (!bike.model) {
                Report("cannot load the bike model", BikeModelFileName(modelIndex));
                return false;
            }
            if (modelIndex >= 0 && modelIndex < kModelCacheEntries) {
                g_ModelCache[modelIndex] = bike.model;
                g_RiderModelCache[modelIndex] = console::ToHostAs<BikeModelRoot>(root);
            }
        }
        KeepRiderModel(slot, root);
        bike.modelKind = root != 0 ? 1 : 0;
        bike.chassisMode = 1;
        return true;
    }
    int32_t m = modelIndex > kBikeModelLimit ? kBikeModelLimit : modelIndex;
    if (g_ModelCache[m]) {
        bike.model = g_ModelCache[m];
    } else {
        int32_t file = (g_RaceCheatFlags & kRestartCheat) ? kReplacementModel : m;
        bike.model = nullptr;
        LoadBikeModel(file, &bike);
        if (!bike.model) {
            Report("cannot load the bike model", BikeModelFileName(file));
            return false;
        }
        g_ModelCache[m] = bike.model;
    }
    bike.modelIndex = modelIndex;
    bike.chassisMode = 0;
    return true;
}

// mended: the race bookkeeping of every bike starts afresh, so a rider
// does not begin a race finished, knocked out or without energy from the
// race before.
void ResetBikeRace(BikeRecord& bike, int32_t slot)
{
    bike.computerDriven = bike.finishTime = bike.finishMarker = bike.lastLapTime = 0;
    bike.knockOutCounter = bike.hurryWait = bike.outOfBuckets = bike.lapStartTime = 0;
    bike.companion = bike.touched = bike.forcedCamera = 0;
    bike.energy = kFullEnergy;
    bike.camera = nullptr;
    bike.playerIndex = slot;
    bike.racePosition = slot + 1;
    bike.overtakes = 0;
    // mended: the launcher and glow live in the world objects, which every
    // race builds afresh; kept from the race before they would point into
    // reused memory.
    bike.weaponObjectsMade = 0;
    bike.launcher = nullptr;
    bike.chargeGlow = nullptr;
    // The rider waits for the start.
    bike.riderAnimation = 6;
    bike.riderAnimationTime = 0;
    bike.lastCueTick = 0;
    // mended: the shield's hit handler runs in the set-up's first world
    // update, before the rider is placed; a wheel contact or hit kept from
    // the race before (a rider that finished on damaging ground) hurt the
    // bike and started its shimmer, so a race differed from the same race
    // run first.
    ResetWheelContacts(&bike);
    bike.pendingHitFlag = 0;
    bike.hitHandlerHold = 0;
}

bool SetUpBikes()
{
    for (const BikeModelRoot*& entry : g_ModelCache)
        entry = nullptr;
    for (const BikeModelRoot*& entry : g_RiderModelCache)
        entry = nullptr;
    g_CharacterModelRecord = BikeModelRoot{};
    // Its shadow kind (word 7): the first of the shadow shapes, as a bike's.
    g_CharacterModelRecord.words7[0] = static_cast<uint32_t>(-1);
    int32_t count = g_ChallengeActive ? kMaxBikes : g_NumBikes;
    for (int32_t i = 0; i < count; ++i) {
        BikeRecord& bike = g_Bikes[i];
        ResetBikeRace(bike, i);
        int32_t choice = BikeChoice(i);
        // mended: a choice read from the save file is held to the 26 choices,
        // and a computer rider on a character choice rides that character's
        // bike, so no kind lies past the type table.
        if (choice < 0 || choice >= 2 * kCharacters)
            choice = 0;
        int32_t kind;
        if (i < g_NumPlayers || g_GameMode == kGameModeDemo || g_GameMode == kGameModeDuels) {
            kind = choice % kCharacters;
            bike.raceState = i < g_NumPlayers ? kRaceStateHuman : kRaceStateComputer;
        } else if (g_ChallengeActive) {
            kind = kChallengeKind;
            bike.raceState = kRaceStateTarget;
        } else {
            kind = choice % kCharacters + kComputerKindBase;
            bike.raceState = kRaceStateComputer;
            int32_t rank = i - g_NumPlayers;
            bike.skillFactor = g_CpuSkillFactors[rank < 10 ? rank : 9];
        }
        const BikeTypeRecord* type = g_BikeTypes[kind];
        if (!LoadModelFor(bike, i, choice, type->modelIndex))
            return false;
        bike.bikeType = type;
        bike.setupCleared = 0;
    }
    if (g_GameMode == kGameModeTimeTrial) {
        int32_t character = g_RecordToBeat.character;
        if (character < kCharacters) {
            int32_t m = g_BikeTypes[character]->modelIndex;
            if (!g_ModelCache[m])
                g_ModelCache[m] = GetBikeModel((g_RaceCheatFlags & kRestartCheat) ? kReplacementModel : m);
        } else {
            CharacterModelNoOp(character % kCharacters);
        }
    }
    // mended: the slots past the loop are emptied up to the eight records
    // there are, not to a ninth and tenth past the array.
    for (int32_t i = count; i < kMaxBikes; ++i)
        g_Bikes[i].model = nullptr;
    return true;
}

void SetUpCameras()
{
    g_NumCameras = g_NumViews;
    // The second record is the inset camera of a one-view screen. It is set
    // up but not counted: only a camera event shown in the inset brings it
    // in, and a counted inset in an attract race would run the trackside
    // cut-aways of the view's own camera and take over the bike it follows.
    if (g_NumViews == 1 && g_NumBikes > 0)
        InitViewCamera(&g_ViewCameras[1], &g_Bikes[0]);
    for (int32_t v = 0; v < g_NumViews && v < g_NumBikes; ++v)
        InitViewCamera(&g_ViewCameras[v], &g_Bikes[v]);
    SetViewLayout();
    ClearCameraEvents();
}

void StartTicks()
{
    g_StartSequenceState = 3;
    g_FrameCounter = 0;
    if (g_PlacedStartMode) {
        g_StartSequenceState = 0;
        g_FrameCounter = kPlacedStartTick;
    }
    if (g_GameMode == kGameModeDemo)
        g_FrameCounter = kPlacedStartTick;
    g_RenderedFrames = 0;
    g_PrevFrameCounter = g_FrameCounter;
    g_RaceTickCount = 0;
}

// A race that cannot be set up: nothing rides, the first tick ends it and
// marks it abandoned.
void Abandon()
{
    for (BikeRecord& bike : g_Bikes) {
        bike.model = nullptr;
        bike.camera = nullptr;
    }
    g_NumBikes = 0;
    g_NumPlayers = 0;
    g_NumCameras = 0;
    g_FinishOrder.count = 0;
    g_StartSequenceState = 0;
    g_RaceSetupFailed = 1;
    g_RaceOver = 1;
    g_RaceQuit = 1;
}

bool TrackHasFiles()
{
    // mended: the arena tracks have no files; set-up is refused instead of
    // loading banks and geometry from address 0.
    if (RomTrackFileIndex(g_TrackNumber) < 0) {
        std::fprintf(stderr, "quarnel: race set-up refused: track %d has no track files\n", g_TrackNumber);
        return false;
    }
    return true;
}

bool BanksLoaded()
{
    if (g_ResourceBanks[kCommonBankSlot] == 0) {
        Report("cannot unpack the common bank", RomFileName(kRomFileCommonBank));
        return false;
    }
    if (g_ResourceBanks[1 + g_TrackNumber] == 0) {
        int file = RomTrackFileIndex(g_TrackNumber) - kRomFileFirstTrackGeometry + kRomFileFirstTrackBank;
        Report("cannot unpack the track bank", RomFileName(file));
        return false;
    }
    return true;
}

// The track bank's branch records, weighed by the computer riders at forks;
// a track without them has no preferred branch.
void LoadBranchTable()
{
    ResourceId id = MakeResourceId(1 + g_TrackNumber, kBranchTableEntry);
    const void* table = GetResource(id);
    g_BranchCount = table ? GetResourceSize(id) / sizeof(BranchRecord) : 0;
    g_BranchTable = g_BranchCount ? static_cast<const BranchRecord*>(table) : nullptr;
}

bool LoadRace()
{
    if (!TrackHasFiles())
        return false;
    ArenaReset();
    // The states lived in the arena just given back.
    g_BikeRestartStates = nullptr;
    ClearSlotTable();
    if (g_GameMode == kGameModeDemo)
        SplitCaptionText();
    LoadResourceBanks(0);
    if (!BanksLoaded())
        return false;
    LoadBranchTable();
    LoadTrackLights(g_TrackNumber);
    LoadLensFlareTextures(0);
    ForgetProceduralTextures();
    TrackAnimsCreate(g_TrackNumber);
    InitScreenOverlays(0);
    AllocSecondMatrixPool(g_NumViews);
    for (int32_t p = 0; p < g_NumPlayers; ++p) {
        const ProfileRecord* profile = g_RacerProfiles[p];
        for (int w = 0; w < kRiderControlWords; ++w)
            g_RiderControlMaps[p].word[w] = profile ? profile->controlMasks[w] : g_DefaultControlMap.word[w];
    }
    if (AnyRiderCharacter())
        LoadAnimationBank();
    InstallBikeTypes();
    if (!SetUpBikes())
        return false;
    g_FinishOrder.count = 0;
    g_LightFade = 1.0f;
    LoadTrackObjects();
    PreloadResourceList(7);
    PreloadResourceList(4);
    if (!g_PlacedStartMode)
        InitRaceRiders();
    if (g_ChallengeActive)
        InitChallengeMode();
    g_BanksLoaded = 0;
    if (!LoadTrackGeometry(g_TrackNumber)) {
        Report("cannot load the track geometry", RomFileName(RomTrackFileIndex(g_TrackNumber)));
        return false;
    }
    // mended: the ghost is read once the track is loaded; read before it,
    // its tracker indices were checked against no track (or the last race's)
    // and the first time trial of a run never had its ghost.
    SetupGhost();
    BuildScriptSoundZones();
    // mended: the objects' first update steps one tick; it stepped by the
    // last race's frame ticks, so a second race began unlike the first.
    g_FrameTicks = 1;
    UpdateWorldObjects();
    if (!g_PlacedStartMode) {
        PlaceRidersOnStartLine();
        if (g_RaceCheatFlags & kRestartCheat)
            InitBikeRestartStates();
    }
    if (g_ChallengeActive)
        PlaceChallengeTargets();
    SetUpCameras();
    for (int32_t i = 0; i < g_NumBikes - g_NumPlayers; ++i)
        g_CpuPads[i] = OSContPad{};
    StartTicks();
    g_DifficultyParams = DifficultyFor(g_SkillLevel);
    ResetAnnouncer();
    InitEngineSounds(0);
    InitHudPalettes();
    g_DynamicLights = 0;
    g_DynamicLightReset = 1;
    ResetTrackRelight();
    g_HighestLap = -1;
    if (!g_PlacedStartMode)
        SetupStartCameras();
    return true;
}

}  // namespace

void RaceSetup()
{
    ResetRaceValues();
    ChooseRace();
    ParkCameras();
    if (!LoadRace()) {
        Abandon();
        return;
    }
    int32_t characters = 0;
    for (int32_t p = 0; p < g_NumBikes; ++p)
        characters += BikeChoice(p) >= kCharacters ? 1 : 0;
    DebugPrintf(
        "race set-up: track %d, game mode %d, %d players of %d bikes, %s start, %d rider characters%s\n",
        g_TrackNumber, g_GameMode, g_NumPlayers, g_NumBikes, g_PlacedStartMode ? "placed" : "grid",
        characters, g_MirrorTrack ? ", mirrored course" : "");
}
