// The save block: the one persistent image of the player's progress, a flat
// big-endian stream written from g_SavedGameData and read into g_GameData.
//
// Its only checks are the magic and version words and the block's length;
// every field that feeds a range or a table index is limited when read. The
// file "newfile.dat" holds exactly this image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/game_data.h"
#include "frontend/save_stream.h"

inline constexpr uint32_t kSavedProfileSize = 39;

// One course's records, for track t and course c at entry t * 6 + c. Bytes
// only: multi-byte values are big-endian and go through the block's stream.
struct SaveBlockTrackEntry {
    uint8_t courseFlag;      // +0  low byte of the course's flag word; non-zero = open
    uint8_t lapTime[4];      // +1  first list: the time to beat
    uint8_t lapCharacter;    // +5
    char lapName[8];         // +6  first eight characters, zero-padded
    uint8_t scoreTime[4];    // +14 second list
    uint8_t scoreCharacter;  // +18
    char scoreName[8];       // +19
};
static_assert(sizeof(SaveBlockTrackEntry) == 27);

// The whole block as it lies in the file.
struct SaveBlock {
    char magic[2];                                                 // +0    "QN"
    char version[2];                                               // +2    "01"
    uint8_t language[4];                                           // +4    u32 language tag
    SaveBlockTrackEntry tracks[kRecordTracks * kCoursesPerTrack];  // +8    track-major
    uint8_t volumes[4][4];              // +2114 music, effects, speech, fourth word
    uint8_t options[4];                 // +2130 options 1..4
    uint8_t hiResOption;                // +2134
    uint8_t progress[kProgressLevels];  // +2135
    uint8_t bikeFlags[kBikeModels];     // +2140 alternative-bike flags
    uint8_t option5;                    // +2153
    uint8_t pickups;                    // +2154
    uint8_t seriesMode;                 // +2155
    uint8_t seriesWords[2];             // +2156
    uint8_t seriesFlag;                 // +2158
    uint8_t seriesCopies[5];            // +2159 options 1, 3, 4, 5, pickups
    uint8_t raceOrder[kRacerSlots];     // +2164
    uint8_t profiles[2 * kHumanProfiles + kComputerPresets]
                    [kSavedProfileSize];  // +2172 4 human, 4 series, 7 computer
    uint8_t tournament[6];                // +2757 count, word, setting, option 4, flag, pickups
    uint8_t entrants[kTournamentEntrants][kSavedProfileSize];  // +2763
    uint8_t selection[3];                                      // +3387 mode, track, variant
    uint8_t ghost[kGhostRecordSize];                           // +3390 as stored, big-endian
};
static_assert(sizeof(SaveBlock) == 9190);

// Byte offsets of the block's parts.
inline constexpr uint32_t kSaveOffsetMagic = offsetof(SaveBlock, magic);
inline constexpr uint32_t kSaveOffsetVersion = offsetof(SaveBlock, version);
inline constexpr uint32_t kSaveOffsetLanguage = offsetof(SaveBlock, language);
inline constexpr uint32_t kSaveOffsetTracks = offsetof(SaveBlock, tracks);
inline constexpr uint32_t kSaveOffsetVolumes = offsetof(SaveBlock, volumes);
inline constexpr uint32_t kSaveOffsetOptions = offsetof(SaveBlock, options);
inline constexpr uint32_t kSaveOffsetProgress = offsetof(SaveBlock, progress);
inline constexpr uint32_t kSaveOffsetBikeFlags = offsetof(SaveBlock, bikeFlags);
inline constexpr uint32_t kSaveOffsetSeries = offsetof(SaveBlock, option5);
inline constexpr uint32_t kSaveOffsetRaceOrder = offsetof(SaveBlock, raceOrder);
inline constexpr uint32_t kSaveOffsetProfiles = offsetof(SaveBlock, profiles);
inline constexpr uint32_t kSaveOffsetTournament = offsetof(SaveBlock, tournament);
inline constexpr uint32_t kSaveOffsetEntrants = offsetof(SaveBlock, entrants);
inline constexpr uint32_t kSaveOffsetSelection = offsetof(SaveBlock, selection);
inline constexpr uint32_t kSaveOffsetGhost = offsetof(SaveBlock, ghost);
inline constexpr uint32_t kSaveBlockSize = sizeof(SaveBlock);
inline constexpr uint32_t kSaveTrackEntrySize = sizeof(SaveBlockTrackEntry);

static_assert(kSaveOffsetTracks == 8 && kSaveOffsetVolumes == 2114 && kSaveOffsetOptions == 2130 &&
              kSaveOffsetProgress == 2135 && kSaveOffsetBikeFlags == 2140 && kSaveOffsetSeries == 2153 &&
              kSaveOffsetRaceOrder == 2164 && kSaveOffsetProfiles == 2172 && kSaveOffsetTournament == 2757 &&
              kSaveOffsetEntrants == 2763 && kSaveOffsetSelection == 3387 && kSaveOffsetGhost == 3390);

// Writes the block from g_SavedGameData into buffer (at least kSaveBlockSize
// bytes), or only counts when buffer is null; returns the byte count and
// stores it in g_SaveSize.
uint32_t WriteSaveBlock(uint8_t* buffer);
uint32_t SaveBlockSize();
// Clears g_UnsavedChanges, then writes the block into buffer; returns 1.
uint32_t BuildSaveImage(uint8_t* buffer);
// Whether data begins as a save of this game that ReadSaveBlock takes (its
// magic and version words); nothing is read into the game data.
bool IsSaveBlock(const uint8_t* data, uint32_t length);
// Parses a block into g_GameData (and its copy); 0 when refused, in which
// case nothing changes, else kSaveParsed with kSaveParsedCut for a block cut
// short and kSaveParsedNewer for one of a later version (frontend/save_file.h).
uint32_t ReadSaveBlock(const uint8_t* data, uint32_t length);

void WriteProfileRecord(SaveWriter* w, const ProfileRecord* profile);
void ReadProfileRecord(SaveReader* r, ProfileRecord* profile);
