/*
 * Builds the whole test data directory in memory and writes it out. ImageFile routes each image
 * file name to its builder: bike and rider models, the packed directory, the font, common and
 * animation banks, character models, and each track's course file and bank. A track bank's entry 0
 * is the course object stream, joined from pickups, trackside cameras, rider starts and scenery;
 * the first two lose their end records, so the scenery's end record closes the whole stream. The
 * common bank is filled index by index, each slot a 16-byte placeholder unless some builder claims
 * that index. BuildFreshDataSet gathers image files, sounds, a bitmap and music into a map keyed
 * by relative path, which WriteDataSet writes under a folder.
 */
#include "tools/testdata/data_set.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontend/menu_floor.h"
#include "frontend/race_results.h"
#include "frontend/text_bank.h"
#include "present/hud/hud_images.h"
#include "present/lighting/track_lights.h"
#include "present/text/screen_messages.h"
#include "race/start_sequence.h"
#include "sound/pc_sound.h"
#include "tools/testdata/bike_model.h"
#include "tools/testdata/bitmap_file.h"
#include "tools/testdata/challenge_graphics.h"
#include "tools/testdata/character_model.h"
#include "tools/testdata/course_scenery.h"
#include "tools/testdata/font_bank.h"
#include "tools/testdata/game_texts.h"
#include "tools/testdata/ghost_file.h"
#include "tools/testdata/hud_art.h"
#include "tools/testdata/lamp_textures.h"
#include "tools/testdata/menu_pictures.h"
#include "tools/testdata/minimal_files.h"
#include "tools/testdata/music_tracks.h"
#include "tools/testdata/object_stream.h"
#include "tools/testdata/packed_directory.h"
#include "tools/testdata/placed_models.h"
#include "tools/testdata/relocatable_block.h"
#include "tools/testdata/resource_bank.h"
#include "tools/testdata/scene_anims.h"
#include "tools/testdata/sky_art.h"
#include "tools/testdata/sprite_bank.h"
#include "tools/testdata/start_gantry.h"
#include "tools/testdata/text_bank.h"
#include "tools/testdata/track_file.h"
#include "tools/testdata/wav_file.h"
#include "tools/testdata/weapon_icons.h"
#include "tools/testdata/weapon_models.h"
#include "weapons/body_layers.h"
#include "weapons/weapon_resources.h"
#include "world/effects/bike_sparks.h"
#include "world/objects/bike_lights.h"
#include "world/objects/swarms.h"

namespace testdata {

// The position in this array is the track number that every track builder here takes, and
// ImageFile matches both of a track's file names against it.
const std::array<const char*, 12> kTrackNames = {
    "aqua1",   "aqua2",   "farron1", "farron2", "forge1", "forge2",
    "canous1", "canous2", "earth1",  "earth2",  "tart1",  "tart2",
};

namespace {

// Resources of the common bank that the race start draws (the HUD's images
// last).
constexpr uint32_t kCommonBankEntries = kHudGaugeRunsEntry + 1;

// True when text ends with end; an empty end always matches, and a text shorter than end is
// rejected before compare could be given an out-of-range position.
bool EndsWith(const std::string& text, const char* end)
{
    std::string tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Returns the built bytes for one data image file name, or an empty vector for a name no branch
// knows. The "bikes/rider" test must come before the wider "bikes/" test, which would also match
// rider files.
std::vector<uint8_t> ImageFile(const std::string& name)
{
    // The number starts after the 11 characters of "bikes/rider": "bikes/rider3" parses 3 and
    // gives slot 2.
    if (name.rfind("bikes/rider", 0) == 0) {
        // riderN is slot N - 1's: the paint of bikeN, the same bike choice.
        return BuildRiderModelFile(std::atoi(name.c_str() + 11) - 1);
    }
    // The number is read after the 10 characters of "bikes/bike"; any other file under bikes/
    // ignores it and takes paint 8.
    if (name.rfind("bikes/", 0) == 0) {
        // Each bike file its own paint: bikeN takes colour N - 1.
        int number = std::atoi(name.c_str() + 10);
        return BuildBikeModelFile(name.rfind("bikes/bike", 0) == 0 ? number - 1 : 8);
    }
    if (name == "bulk/data/bulk.bin")
        return BuildBulkDirectoryFile();
    if (name == "bulk/data/font.bin")
        return BuildFontBank();
    if (name == "bulk/data/general.bin")
        return BuildCommonBankFile();
    if (name == "bulk/data/motion.bin")
        return BuildAnimationBankFile();
    // Character model files are told apart by their extension alone, so this test runs before the
    // per-track names.
    if (EndsWith(name, ".cmp"))
        return BuildCharacterModelFile(CharacterOfFile(name));
    // Each track is tried for both its course file and its bank; a name that matches neither for
    // any track falls through to the empty result.
    for (size_t track = 0; track < kTrackNames.size(); ++track) {
        if (name == std::string("tracks/") + kTrackNames[track] + ".pcb")
            return BuildSampleTrackFile(static_cast<int>(track));
        if (name == std::string("bulk/data/") + kTrackNames[track] + ".bin")
            return BuildTrackBankFile(static_cast<int>(track));
    }
    return {};
}

// Where a placed start puts its riders (the other starts ignore these): two
// columns behind the start line, a row every 250 units, grid slot n in row
// n / 2, facing along the course.
std::vector<uint8_t> BuildRiderStartStream(int track)
{
    // Eight grid slots make four rows of two.
    constexpr int kSlots = 8;
    std::vector<TrackSectionDesc> sections = CourseSections(track);
    const auto& s = sections[1].position;  // the start line
    const auto& n = sections[2].position;
    // The forward direction runs from the start line to the next section; the length is clamped to
    // at least 1, so two coincident points give a zero direction rather than a division by zero.
    double dx = n[0] - s[0], dz = n[2] - s[2];
    const double len = std::max(1.0, std::sqrt(dx * dx + dz * dz));
    dx /= len;
    dz /= len;
    ObjectStreamBuilder stream;
    for (int slot = 0; slot < kSlots; ++slot) {
        // Slot 5, for example, is in row 2, so back = 200 + 250 × 2 = 700, and being odd it stands
        // 150 to the positive side.
        const double back = 200.0 + 250.0 * (slot / 2), side = slot % 2 ? 150.0 : -150.0;
        // The facing is stored as a unit vector scaled by 4096. The position steps back along the
        // forward direction and sideways along its perpendicular (-dz, dx), 40 above the start
        // line's height, and the slot number goes in at byte 20.
        stream.Add(kRiderStartType, 0xFF)
            .S16(2, static_cast<int16_t>(dx * 4096.0))
            .S16(6, static_cast<int16_t>(dz * 4096.0))
            .S32(8, s[0] + static_cast<int32_t>(-dx * back - dz * side))
            .S32(12, s[1] + 40)
            .S32(16, s[2] + static_cast<int32_t>(-dz * back + dx * side))
            .S32(20, slot);
    }
    // No end record is written, because BuildCourseObjectStream appends the scenery stream
    // straight after these records.
    return stream.BuildUnterminated();
}

}  // namespace

// Entries 28 to 33 map to slots 0 to 5 by subtracting 28, and later entries by subtracting 44:
// entry 52, for example, is slot 8.
int CharacterOfFile(const std::string& name)
{
    // The character files are image entries 28 to 33 (slots 0 to 5), then
    // 50 to 56 (slots 6 to 12).
    for (size_t i = 0; i < kRomFileNames.size(); ++i) {
        if (name == kRomFileNames[i])
            return i <= 33 ? static_cast<int>(i) - 28 : static_cast<int>(i) - 44;
    }
    // A name not found in the image's file list gives slot 0, the same slot as entry 28.
    return 0;
}

// The course's object stream: its pickups, then its trackside cameras.
std::vector<uint8_t> BuildCourseObjectStream(int track)
{
    std::vector<uint8_t> stream = BuildCoursePickupStream(track);
    // Trimming exactly 4 bytes assumes the pickup stream ends with a 4-byte end record and
    // padding, so the camera records follow on directly.
    stream.resize(stream.size() - 4);  // the pickups' end record and its padding
    std::vector<uint8_t> cameras = BuildTracksideCameraStream(track);
    stream.insert(stream.end(), cameras.begin(), cameras.end());
    stream.resize(stream.size() - 4);  // the cameras' end record and its padding
    // The start records carry no end record of their own, so the scenery stream that follows
    // supplies the only one.
    std::vector<uint8_t> starts = BuildRiderStartStream(track);
    stream.insert(stream.end(), starts.begin(), starts.end());
    std::vector<uint8_t> scenery = BuildCourseSceneryStream(track);
    stream.insert(stream.end(), scenery.begin(), scenery.end());
    return stream;
}

std::vector<uint8_t> BuildTracksideCameraStream(int track)
{
    // A camera point beside every tenth section of the course, the kinds
    // taken in turn so every kind films somewhere. The points stand beyond
    // the barrier (the road's half-width is 1,000, the barriers 1,120 out
    // and 260 high) and high enough to see over it onto the near lane, so a
    // rider passing is framed whole. Kind 1 takes its record direction as
    // the up it keeps the picture level by; kind 6 as the way the riders
    // come past it.
    // No point's place levels kinds 0 and 2. Kind 0 leans its up along the
    // lag of its target behind the rider (about 160 at racing speed, against
    // the course's gravity of 0.7 over 256), and a rider passes its nearest
    // point broadside, where that lean rolls the picture by 20 degrees and
    // more. Kind 2 films from behind the rider's lane point, which lies on
    // the road (a rider put back stands on it), so it films from under the
    // road, its up the lane's forward axis along its line of sight.
    constexpr double kOut = 1300.0;
    // The camera height is set relative to the section's own height, so points keep their
    // clearance over the barrier on hills.
    constexpr int32_t kUp = 600;
    std::vector<TrackSectionDesc> sections = CourseSections(track);
    ObjectStreamBuilder stream;
    int kind = 0;
    // Points sit at sections 5, 15, 25 and so on, each needing a following section for its
    // direction; the kind cycles 0 to 6, so all seven kinds appear only when the course has at
    // least 67 sections.
    for (size_t i = 5; i + 1 < sections.size(); i += 10, kind = (kind + 1) % kTracksideCameraKinds) {
        const auto& s = sections[i].position;
        const auto& n = sections[i + 1].position;
        int32_t dx = n[0] - s[0], dz = n[2] - s[2];
        double len = std::max(1.0, std::sqrt(double(dx) * dx + double(dz) * dz));
        // The offset is the perpendicular (-dz, dx) of the unit forward direction, scaled to
        // 1,300, which places the point beyond the barrier at 1,120.
        auto ox = static_cast<int32_t>(-dz / len * kOut), oz = static_cast<int32_t>(dx / len * kOut);
        // Kind 1 stores a straight-up vector (0, 4096, 0); every other kind stores the horizontal
        // forward direction scaled by 4096, with a zero y component.
        const bool levelled = kind == 1;
        stream.Add(kTracksideCameraType, 0xFF)
            .S16(2, static_cast<int16_t>(levelled ? 0.0 : dx / len * 4096.0))
            .S16(4, static_cast<int16_t>(levelled ? 4096 : 0))
            .S16(6, static_cast<int16_t>(levelled ? 0.0 : dz / len * 4096.0))
            .S32(8, s[0] + ox)
            .S32(12, s[1] + kUp)
            .S32(16, s[2] + oz)
            .S16(20, static_cast<int16_t>(kind))
            .S16(22, 60);
    }
    // Unlike the rider starts, this stream is terminated, and BuildCourseObjectStream cuts that
    // end record off again.
    return stream.Build();
}

namespace {

// Adds entries in index order until the HUD gauge runs, the last entry, are in place. Each index
// starts as 16 zero bytes and every matching test below overwrites it, so for an index claimed
// twice the later test wins.
BankBuilder CommonBank()
{
    BankBuilder bank;
    while (bank.Count() < kCommonBankEntries) {
        // The index is the count before the add, so it equals the position the entry will take.
        const uint32_t index = bank.Count();
        std::vector<uint8_t> entry(16, 0);
        if (index >= kCommonSkyEntry && index < kCommonSkyEntry + 4)
            entry = BuildSkyBackdropOfSlot(kFrontEndSkies, static_cast<int>(index - kCommonSkyEntry));
        if (index >= kCommonCloudGridEntry && index < kCommonCloudGridEntry + 2)
            entry = BuildCloudGridOfSlot(kFrontEndSkies, static_cast<int>(index - kCommonCloudGridEntry));
        if (index == kGantryTowerEntry)
            entry = BuildGantryTower();
        if (index == kGantryLampEntry)
            entry = BuildGantryLamp();
        if (index == kGridMarkerEntry)
            entry = BuildGridMarkerTexture();
        for (const WeaponModelSlot& model : kWeaponModelSlots)
            if (index == kWeaponModelEntryBase + model.slot)
                entry = BuildWeaponModel(model.slot, model.parts);
        // Released weapon models are checked after the regular ones, so a slot present in both
        // tables gets the released model's parts.
        for (const WeaponModelSlot& model : kReleasedModelSlots)
            if (index == kWeaponModelEntryBase + model.slot)
                entry = BuildWeaponModel(model.slot, model.parts);
        if (index == kSpinnerTextureIndex)
            entry = BuildSpinnerTexture();
        if (index == kFlashTextureIndex)
            entry = BuildFlashTexture();
        if (index == kSpinModelIndex)
            entry = BuildSpinBoxModel();
        if (index == kTrackSceneModelEntry)
            entry = BuildBoxModel({70, 40, 110}, kModelSegmentNumber);
        if (index == kFlareTextureIndex)
            entry = BuildFlareTexture();
        if (index == kFlareGlowTextureIndex)
            entry = BuildFlareGlowTexture();
        if (index >= kSwarmTextureIndex && index < kSwarmTextureIndex + kSwarmVariants)
            entry = BuildSwarmTexture(static_cast<int>(index - kSwarmTextureIndex));
        if (index == kChallengeTargetModelIndex)
            entry = BuildChallengeTargetModel();
        if (index == kChallengeMarkerModelIndex)
            entry = BuildChallengeMarkerModel();
        if (index >= kLayerTextureEntry && index < kLayerTextureEntry + kLayerTextures)
            entry = BuildLayerTexture(static_cast<int>(index - kLayerTextureEntry));
        if (index >= kShadowShapeEntry && index < kShadowShapeEntry + kShadowShapes)
            entry = BuildShadowShape(static_cast<int>(index - kShadowShapeEntry));
        if (index >= kLaserBeamTextureEntry && index < kLaserBeamTextureEntry + kLaserBeamTextures)
            entry = BuildLayerTexture(kLayerTextures + static_cast<int>(index - kLaserBeamTextureEntry));
        // The lower bound is exclusive: index base + 1 gets icon 33, and so on up to index base +
        // kLastIconSlot - 32, which gets kLastIconSlot.
        if (index > kWeaponIconEntryBase && index <= kWeaponIconEntryBase + kLastIconSlot - 32)
            entry = BuildWeaponIcon(index - kWeaponIconEntryBase + 32);
        if (index >= kBubbleTextureEntry && index < kBubbleTextureEntry + kBubbleTextures)
            entry = BuildBubbleTexture(index - kBubbleTextureEntry);
        if (index == kCommonModelEntry)
            entry = BuildCommonModelTable();
        // HUD images fill every index from their base up to, but not including, the gauge runs
        // entry.
        if (index >= kHudImageEntryBase && index < kHudGaugeRunsEntry)
            entry = BuildHudImage(static_cast<int>(index - kHudImageEntryBase));
        if (index == kHudGaugeRunsEntry)
            entry = BuildHudGaugeRuns();
        for (int lamp = 0; lamp < kLampTextures; ++lamp)
            if (index == kLampTextureFormats[lamp].entry)
                entry = BuildLampTexture(lamp);
        if (index == kSparkTextureFormat.entry)
            entry = BuildSparkTexture();
        // A non-empty placed model takes precedence over anything chosen above for the same index;
        // an empty result leaves the earlier choice.
        if (std::vector<uint8_t> placed = BuildPlacedModel(index); !placed.empty())
            entry = placed;
        bank.Add(entry);
    }
    return bank;
}

}  // namespace

// Both bank forms come from the same builder, so the unpacked bank and the LZSS file hold the same
// entries.
std::vector<uint8_t> BuildCommonBank()
{
    return CommonBank().Build();
}

std::vector<uint8_t> BuildCommonBankFile()
{
    return CommonBank().BuildFile(Packing::Lzss);
}

std::vector<uint8_t> BuildTrackBankFile(int track)
{
    BankBuilder bank;
    bank.Add(BuildCourseObjectStream(track));
    // The counts are not checked against entry positions; they land at the expected entries only
    // because entry 0 comes first.
    for (uint32_t slot = 0; slot < kTrackSkies; ++slot)  // from kTrackSkyEntry
        bank.Add(BuildSkyBackdropOfSlot(track, static_cast<int>(slot)));
    for (uint32_t slot = 0; slot < kTrackCloudGrids; ++slot)  // from kTrackCloudGridEntry
        bank.Add(BuildCloudGridOfSlot(track, static_cast<int>(slot)));
    if (track == kAnimatedTrack) {
        // Only the animated track pads with placeholders up to the animation entry, so its
        // animations sit at a fixed index.
        while (bank.Count() < kTrackAnimEntry)
            bank.Add(std::vector<uint8_t>(16, 0));
        bank.Add(BuildTrackAnim(track));
    }
    // The placed lights follow the entries the animations may take.
    constexpr uint32_t kTrackLightsEntry = 11;
    // Every track pads up to entry 11, so the lights and then the branch table come at the same
    // indices whether or not the track has animations.
    while (bank.Count() < kTrackLightsEntry)
        bank.Add(std::vector<uint8_t>(16, 0));
    bank.Add(BuildCourseLightData(track));
    bank.Add(CourseBranchTable(track));  // kBranchTableEntry, after the lights
    return bank.BuildFile(Packing::Lzhuf);
}

std::vector<uint8_t> BuildBulkDirectoryFile(const std::map<uint32_t, PackedDirItem>& replaced)
{
    // The 64-byte sample cycles through 0 to 6, giving the packers repeated runs; it fills the
    // first three entries, one for each packing.
    std::vector<uint8_t> sample(64);
    for (size_t i = 0; i < sample.size(); ++i)
        sample[i] = static_cast<uint8_t>(i % 7);
    std::vector<PackedDirItem> items = {
        {Packing::Stored, sample}, {Packing::Lzss, sample}, {Packing::Lzhuf, sample}};
    // Every entry after the first three starts as a stored 16-byte zero placeholder, up to the
    // directory's full count, before the assignments below replace chosen ones.
    items.resize(kBulkDirectoryEntries, {Packing::Stored, std::vector<uint8_t>(16, 0)});
    items[kTextBankEntry] = {Packing::Lzss, BuildTextBank(BuildGameTexts())};
    items[kButtonIconEntry] = {Packing::Lzss, BuildButtonIconBank()};
    items[kSmallIconEntry] = {Packing::Lzss, BuildSmallIconBank()};
    items[kRoundIconEntry] = {Packing::Lzss, BuildRoundIconBank()};
    items[kPortraitEntry] = {Packing::Lzss, BuildPortraitBank(false)};
    items[kArenaPortraitEntry] = {Packing::Lzss, BuildPortraitBank(false)};
    items[kAlternativePortraitEntry] = {Packing::Lzss, BuildPortraitBank(true)};
    items[kOpeningLogoEntry] = {Packing::Lzss, BuildOpeningLogoBank()};
    items[kSceneBadgeEntry] = {Packing::Lzss, BuildSceneBadgeBank()};
    for (uint32_t e = 0; e < kCaptionPictureEntries; ++e)
        items[kFirstCaptionPictureEntry + e] = {Packing::Lzss,
                                                BuildCaptionPictureBank(kFirstCaptionPictureEntry + e)};
    items[kFrontEndSceneEntry] = {Packing::Lzss, BuildFrontEndSceneAnim()};
    items[kCutSceneEntry] = {Packing::Lzss, BuildCutSceneAnim()};
    items[kTrademarkSceneEntry] = {Packing::Lzss, BuildTrademarkSceneAnim()};
    items[kOpeningSceneEntry] = {Packing::Lzss, BuildOpeningSceneAnim()};
    for (uint32_t entry : kMainSceneEntries)
        items[entry] = {Packing::Lzss, BuildMainScriptSceneAnim(entry)};
    items[kClosingSceneEntry] = {Packing::Lzss, BuildClosingSceneAnim()};
    items[kCutModelBankEntry] = {Packing::Lzss, BuildBoxModel({80, 80, 80}, kBankSegmentNumber)};
    items[kCutTowerEntry] = {Packing::Lzss, BuildTexturedBankModel({220, 120, 120}, TowerTexels())};
    items[kCutTitleEntry] = {Packing::Lzss, BuildTexturedBankModel({200, 10, 60}, TitleFrameTexels())};
    items[kCutPictureEntry] = {Packing::Lzss, BuildScreenPicture()};
    items[kRiderActionEntry] = {Packing::Lzss, BuildRiderActionRecord()};
    items[kCutGlowTextureEntry] = {Packing::Lzss, BuildGlowTexels()};
    items[kCutGlowListEntry] = {Packing::Lzss, BuildBoxModel({150, 150, 4}, kBankSegmentNumber)};
    items[kCutSpinnerEntry] = {Packing::Lzss, BuildBoxModel({6000, 6000, 40}, kBankSegmentNumber)};
    // Built-in ghosts cover 12 tracks with 3 courses each, 36 entries packed with LZHUF.
    for (int track = 0; track < 12; ++track)
        for (int course = 0; course < 3; ++course)
            items[BuiltInGhostEntry(track, course)] = {Packing::Lzhuf, BuildBuiltInGhost(track, course)};
    // The choice picture bank takes its own builder, without a picture list; every other menu
    // picture bank is built from its pictures.
    for (const MenuPictureBankEntry& bank : MenuPictureBanks())
        items[bank.entry] = {Packing::Lzss,
                             bank.entry == kChoicePictureBankEntry
                                 ? BuildChoicePictureBank(bank.r, bank.g, bank.b, bank.width)
                                 : BuildMenuPictureBank(bank.pictures, bank.r, bank.g, bank.b, bank.width)};
    items[kBikeCardBankEntry] = {Packing::Lzss, BuildBikeCardBank()};
    for (uint32_t entry : MenuLabelEntries())
        items[entry] = {Packing::Lzss, BuildMenuLabelModel(entry)};
    items[kMenuTextureBankEntry] = {Packing::Lzss, BuildMenuTextureBank()};
    items[kMenuFloorEntry] = {Packing::Lzss, BuildMenuFloor()};
    // Pose entries are read from a table, one for each of the 13 bike models.
    for (int model = 0; model < 13; ++model)
        items[kBikeSelectPoseEntries[model]] = {Packing::Lzhuf, BuildBikeSelectPose(model)};
    items[kLostPoseEntry] = {Packing::Lzss, BuildLostPose()};
    items[kBikeLogoEntry] = {Packing::Lzss, BuildBikeLogoBank(false)};
    items[kAlternativeBikeLogoEntry] = {Packing::Lzss, BuildBikeLogoBank(true)};
    items[kCloseUpFrameEntry] = {Packing::Lzss, BuildCloseUpFrameBank()};
    // Replacements are applied last, so they override any entry above; indices at or past the
    // directory's size are skipped and never grow it.
    for (const auto& [index, item] : replaced)
        if (index < items.size())
            items[index] = item;
    return BuildPackedDirectory(items);
}

DataSet BuildFreshDataSet()
{
    DataSet set;
    // Every image file name gets an entry, and names ImageFile does not know get empty contents.
    for (const char* name : kImageFileNames)
        set.files[name] = ImageFile(name);
    // Sound files are named from the sound table, each written under wavs/ with a .wav extension.
    for (int id = 0; id < kWavCount; ++id)
        set.files[std::string("wavs/") + kWavNames[static_cast<size_t>(id)].name + ".wav"] =
            BuildSoundWav(id);
    set.files[kBitmapMaterialName] = BuildBitmap(32, 32);
    // Music files keep their own names under music/; because the set is a map keyed by path, a
    // repeated path keeps only the last bytes.
    for (const auto& [name, bytes] : MusicTrackFiles())
        set.files["music/" + name] = bytes;
    return set;
}

bool WriteDataSet(const DataSet& set, const std::string& dir, std::string* error)
{
    namespace fs = std::filesystem;
    // The map's order fixes the writing order, and writing stops at the first failure, leaving
    // files written before it in place.
    for (const auto& [name, bytes] : set.files) {
        fs::path path = fs::path(dir) / name;
        std::error_code code;
        // A failure to create the folders is not reported here; it shows up as the file failing to
        // open below.
        fs::create_directories(path.parent_path(), code);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // This single check covers both a file that could not be opened and a write that failed.
        if (!file) {
            if (error)
                *error = "cannot write " + path.string();
            return false;
        }
    }
    // An empty set writes nothing and still succeeds.
    return true;
}

}  // namespace testdata
