#include "frontend/save_block.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/mem_helpers.h"
#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "frontend/save_file.h"
#include "frontend/save_stream.h"
#include "frontend/text_bank.h"
#include "sound/music.h"
#include "sound/sound_calls.h"

namespace {

constexpr uint16_t kSaveMagic = ('Q' << 8) | 'N';
constexpr uint16_t kSaveVersion = ('0' << 8) | '1';
constexpr uint32_t kSavedNameLength = 8;
constexpr int32_t kFullVolume = 0x10000;
constexpr int32_t kMaxProgressLevel = 4;
constexpr float kDefaultCameraZoom = 0.15f;
// The last round from which a series of each mode 6..10 can still go on: the
// next event reads the row after it.
constexpr int32_t kLastResumableRound[] = {2, 6, 10, 10, 10};

// The smallest n with 2^n >= mask.
uint32_t MaskExponent(uint32_t mask)
{
    uint32_t n = 0;
    while (n < 32 && (uint32_t{1} << n) < mask)
        ++n;
    return n;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The first eight characters, zero-padded: what lies after a shorter name's
// terminator is left-over and stays out of the file.
void WriteName(SaveWriter* w, const char* name)
{
    const uint32_t length = static_cast<uint32_t>(strnlen(name, kSavedNameLength));
    for (uint32_t i = 0; i < kSavedNameLength; ++i)
        SavePutU8(w, i < length ? static_cast<uint8_t>(name[i]) : 0);
}

void WriteRecordEntry(SaveWriter* w, const RecordEntry& entry)
{
    SavePutU32(w, entry.time);
    SavePutU8(w, entry.character);
    WriteName(w, entry.name);
}

void WriteTrackEntry(SaveWriter* w, const TrackRecords& records, int course)
{
    SavePutU8(w, records.courseFlags[course]);
    WriteRecordEntry(w, records.lapRecords[course]);
    WriteRecordEntry(w, records.scoreRecords[course]);
}

void ReadName(SaveReader* r, char* name)
{
    SaveGetBytes(r, name, kSavedNameLength);
    name[kSavedNameLength] = 0;
}

// A record's value is stored as an unsigned word made from a signed one: lap
// ticks or a race score, so never above the largest signed word.
// mended: the word was taken as read, so a lap record of 0 could never be
// beaten, nor a lap or score record above the largest signed word; a value
// no race can make leaves the record as it was before the load.
void ReadRecordEntry(SaveReader* r, RecordEntry* entry, uint32_t least, uint32_t most)
{
    RecordEntry read{};
    read.time = SaveGetU32(r);
    read.character = static_cast<uint8_t>(SaveGetU8(r));
    ReadName(r, read.name);
    if (read.time < least || read.time > most) {
        DebugPrintf("save data: record %u out of range, kept %u\n", read.time, entry->time);
        return;
    }
    *entry = read;
}

void ReadTrackEntry(SaveReader* r, TrackRecords* records, int course)
{
    if (SaveGetU8(r) != 0)
        records->courseFlags[course] = 1;
    ReadRecordEntry(r, &records->lapRecords[course], 1, INT32_MAX);
    ReadRecordEntry(r, &records->scoreRecords[course], 0, INT32_MAX);
}

int32_t ReadVolume(SaveReader* r)
{
    // mended: a level word with its top bit set read as a huge unsigned level
    // and was limited to full volume; it is a damaged word and reads as 0.
    return ClampRange(0, static_cast<int32_t>(SaveGetU32(r)), kFullVolume);
}

void WriteBody(SaveWriter* w, const GameData& g)
{
    SavePutU16(w, kSaveMagic);
    SavePutU16(w, kSaveVersion);
    SavePutU32(w, TextBankLanguage());
    for (const TrackRecords& records : g.trackRecords)
        for (int c = 0; c < kCoursesPerTrack; ++c)
            WriteTrackEntry(w, records, c);
    SavePutU32(w, g.volumeLevels.music);
    SavePutU32(w, g.volumeLevels.effects);
    SavePutU32(w, g.volumeLevels.speech);
    SavePutU32(w, g.musicChoice);
    SavePutU8(w, g.splitSideBySide);
    SavePutU8(w, g.threePlayerAlt);
    SavePutU8(w, g.raceSetting);
    SavePutU8(w, g.lapCount);
    SavePutU8(w, g.hiResOption);
    for (int32_t level : g.cupLevel)
        SavePutU8(w, level);
    for (int32_t flag : g.bikeWonFlags)
        SavePutU8(w, flag);
    SavePutU8(w, g.skillLevel);
    SavePutU8(w, g.pickupsEnabled);
    SavePutU8(w, g.seriesMode);
    SavePutU8(w, g.seriesHumans);
    SavePutU8(w, g.seriesRound);
    SavePutU8(w, g.seriesStarted);
    const RaceOptionCopy& copy = g.seriesOptions;
    for (int32_t word :
         {copy.splitSideBySide, copy.raceSetting, copy.lapCount, copy.skillLevel, copy.pickups})
        SavePutU8(w, word);
    for (int32_t slot : g.raceOrder)
        SavePutU8(w, slot);
    for (const ProfileRecord& p : g.humanProfiles)
        WriteProfileRecord(w, &p);
    for (const ProfileRecord& p : g.seriesProfiles)
        WriteProfileRecord(w, &p);
    for (const ProfileRecord& p : g.computerPresets)
        WriteProfileRecord(w, &p);
    const TournamentRoster& t = g.tournament;
    for (int32_t word : {t.count, t.round, t.setting, t.lapCount, t.started, t.pickups})
        SavePutU8(w, word);
    for (const ProfileRecord& p : t.entrants)
        WriteProfileRecord(w, &p);
    SavePutU8(w, g.gameMode);
    SavePutU8(w, g.selectedTrack);
    SavePutU8(w, g.trackVariant);
    SavePutBytes(w, g_StoredGhost, kGhostRecordSize);
}

void ReadOptions(SaveReader* r, GameData* g)
{
    g->volumeLevels.music = ReadVolume(r);
    g->volumeLevels.effects = ReadVolume(r);
    g->volumeLevels.speech = ReadVolume(r);
    g->musicChoice = static_cast<int32_t>(SaveGetU32(r));
    g->splitSideBySide = SaveGetU8(r);
    g->threePlayerAlt = SaveGetU8(r);
    g->raceSetting = ClampRange(0, SaveGetU8(r), 2);
    g->lapCount = ClampRange(1, SaveGetU8(r), 7);
    SaveGetU8(r);  // the hi-res byte: the option in force is kept
    for (int32_t& level : g->cupLevel) {
        // mended: levels above 4 were taken, and the progress code cannot
        // carry them (its digits are base 5).
        const int32_t saved = ClampRange(0, SaveGetU8(r), kMaxProgressLevel);
        if (saved > level)
            level = saved;
    }
    for (int32_t& flag : g->bikeWonFlags)
        flag = SaveGetU8(r);
    g->skillLevel = ClampRange(0, SaveGetU8(r), 2);
    g->pickupsEnabled = SaveGetU8(r);
}

void ReadSeries(SaveReader* r, GameData* g)
{
    g->seriesMode = ClampRange(kGameModeCupFirst, SaveGetU8(r), kGameModeDuels);
    g->seriesHumans = ClampRange(1, SaveGetU8(r), 2);
    // mended: a round up to 12 let the next event read past the end of the
    // shorter series tables; the round is limited by the series it belongs to.
    const int32_t lastRound = kLastResumableRound[g->seriesMode - kGameModeCupFirst];
    g->seriesRound = ClampRange(0, SaveGetU8(r), lastRound);
    g->seriesStarted = SaveGetU8(r);
    RaceOptionCopy& copy = g->seriesOptions;
    copy.splitSideBySide = SaveGetU8(r);
    copy.raceSetting = ClampRange(0, SaveGetU8(r), 2);
    copy.lapCount = ClampRange(1, SaveGetU8(r), 7);
    copy.skillLevel = ClampRange(0, SaveGetU8(r), 2);
    copy.pickups = SaveGetU8(r);
    for (int32_t& slot : g->raceOrder)
        slot = ClampRange(0, SaveGetU8(r), kRacerSlots - 1);
}

void ReadTournament(SaveReader* r, TournamentRoster* t)
{
    // mended: the entrant count and the round were taken as read, and the
    // bracket walks the roster by them; they are limited to the roster.
    t->count = ClampRange(0, SaveGetU8(r), kTournamentEntrants);
    t->round = ClampRange(-1, SaveGetU8(r), kTournamentEntrants - 2);
    t->setting = ClampRange(0, SaveGetU8(r), 3);
    t->lapCount = ClampRange(1, SaveGetU8(r), 7);
    t->started = SaveGetU8(r);
    t->pickups = SaveGetU8(r);
    for (ProfileRecord& p : t->entrants)
        ReadProfileRecord(r, &p);
}

void ApplyResumeMode(GameData* g)
{
    if (g->seriesStarted != 0 && g->gameMode >= kGameModeCupFirst && g->gameMode <= kGameModeDuels)
        g->gameMode = kGameModeResumeCup;
    else if (g->tournament.started != 0 && g->gameMode == kGameModeTournament)
        g->gameMode = kGameModeResumeTournament;
}

}  // namespace

void WriteProfileRecord(SaveWriter* w, const ProfileRecord* profile)
{
    SavePutU16(w, profile->word0);
    SavePutU8(w, static_cast<uint32_t>(profile->controllerPort));
    SavePutU8(w, static_cast<uint32_t>(profile->bikeChoice));
    SavePutBytes(w, profile->placeCounts, sizeof(profile->placeCounts));
    SavePutU8(w, profile->rating);
    WriteName(w, profile->name);
    SavePutU8(w, profile->wordA);
    SavePutU8(w, profile->wordB);
    for (uint32_t mask : profile->controlMasks)
        SavePutU8(w, MaskExponent(mask));
    SavePutU32LE(w, FloatBits(profile->cameraZoom));
    SavePutU8(w, profile->insetRequest);
}

void ReadProfileRecord(SaveReader* r, ProfileRecord* profile)
{
    profile->word0 = static_cast<uint32_t>(SaveGetU16(r));
    profile->controllerPort = ClampRange(-1, SaveGetU8(r), 3);
    profile->bikeChoice = ClampRange(0, SaveGetU8(r), 25);
    SaveGetBytes(r, profile->placeCounts, sizeof(profile->placeCounts));
    profile->rating = static_cast<uint8_t>(ClampRange(0, SaveGetU8(r), 4));
    ReadName(r, profile->name);
    profile->wordA = static_cast<uint32_t>(SaveGetU8(r));
    profile->wordB = static_cast<uint32_t>(SaveGetU8(r));
    for (uint32_t& mask : profile->controlMasks)
        mask = uint32_t{1} << (static_cast<uint32_t>(SaveGetU8(r)) % 32);
    const float zoom = SaveGetF32LE(r);
    // mended: a NaN or infinite distance gave the camera no position at all.
    profile->cameraZoom = std::isfinite(zoom) ? zoom : kDefaultCameraZoom;
    profile->insetRequest = static_cast<uint32_t>(SaveGetU8(r));
}

uint32_t WriteSaveBlock(uint8_t* buffer)
{
    SaveWriter w{buffer, 0, kSaveBlockSize, false};
    WriteBody(&w, g_SavedGameData);
    g_SaveSize = w.count;
    return w.count;
}

uint32_t SaveBlockSize()
{
    return WriteSaveBlock(nullptr);
}

uint32_t BuildSaveImage(uint8_t* buffer)
{
    g_UnsavedChanges = 0;
    WriteSaveBlock(buffer);
    return 1;
}

bool IsSaveBlock(const uint8_t* data, uint32_t length)
{
    SaveReader r{data, length};
    const uint16_t magic = static_cast<uint16_t>(SaveGetU16(&r));
    const uint16_t version = static_cast<uint16_t>(SaveGetU16(&r));
    return magic == kSaveMagic && version >= kSaveVersion;
}

uint32_t ReadSaveBlock(const uint8_t* data, uint32_t length)
{
    if (!IsSaveBlock(data, length)) {
        DebugPrintf("save data not recognised\n");
        return 0;
    }
    SaveReader r{data, length};
    SaveGetU16(&r);  // the magic
    const uint16_t version = static_cast<uint16_t>(SaveGetU16(&r));
    // A shorter block (an older or cut save) keeps what it holds: the fields
    // past its end read as 0 and pass through their limits like any other.
    uint32_t result = kSaveParsed;
    if (length < kSaveBlockSize) {
        DebugPrintf("save data is %u bytes, expected %u: the rest reads as 0\n", length, kSaveBlockSize);
        result |= kSaveParsedCut;
    }
    // A later version's block is read as this version's, field by field.
    if (version > kSaveVersion)
        result |= kSaveParsedNewer;
    // Parse into a scratch copy so that nothing is half-changed.
    static GameData g;
    MemMove(&g, &g_GameData, sizeof(g));
    g_LoadedLanguageTag = SaveGetU32(&r);
    for (TrackRecords& records : g.trackRecords)
        for (int c = 0; c < kCoursesPerTrack; ++c)
            ReadTrackEntry(&r, &records, c);
    ReadOptions(&r, &g);
    ReadSeries(&r, &g);
    for (ProfileRecord& p : g.humanProfiles)
        ReadProfileRecord(&r, &p);
    for (ProfileRecord& p : g.seriesProfiles)
        ReadProfileRecord(&r, &p);
    for (ProfileRecord& p : g.computerPresets)
        ReadProfileRecord(&r, &p);
    ReadTournament(&r, &g.tournament);
    g.gameMode = ClampRange(0, SaveGetU8(&r), 14);
    g.selectedTrack = ClampRange(0, SaveGetU8(&r), 18);
    g.trackVariant = ClampRange(0, SaveGetU8(&r), 5);
    ApplyResumeMode(&g);
    // mended: "the trailing ghost record is not read back", so the best
    // ghost the block saves was lost at the next start; it is read in its
    // stored form (a time trial checks it as it takes it), and a block cut
    // short of it leaves the ghost in memory as it was.
    if (r.remaining >= kGhostRecordSize)
        SaveGetBytes(&r, g_StoredGhost, kGhostRecordSize);

    MemMove(&g_GameData, &g, sizeof(g));
    MemMove(&g_SavedGameData, &g_GameData, sizeof(GameData));
    SetMusicVolume(g_VolumeLevels.music);
    SetSfxVolume(g_VolumeLevels.effects);
    SetSpeechVolume(g_VolumeLevels.speech);
    return result;
}
