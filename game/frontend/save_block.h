// The save block: the one persistent image of the player's progress, a flat
// big-endian stream written from g_SavedGameData and read into g_GameData.
//
// Its only checks are the magic and version words and the block's length;
// every field that feeds a range or a table index is limited when read. The
// file "newfile.dat" holds exactly this image.
#pragma once

#include <cstdint>

#include "frontend/game_data.h"
#include "frontend/save_stream.h"

// Byte offsets of the block's parts.
inline constexpr uint32_t kSaveOffsetMagic = 0;         // "QN"
inline constexpr uint32_t kSaveOffsetVersion = 2;       // "01"
inline constexpr uint32_t kSaveOffsetLanguage = 4;      // u32 language tag
inline constexpr uint32_t kSaveOffsetTracks = 8;        // 78 track entries, track-major
inline constexpr uint32_t kSaveOffsetVolumes = 2114;    // music, effects, speech, fourth word
inline constexpr uint32_t kSaveOffsetOptions = 2130;    // options 1..4, hi-res
inline constexpr uint32_t kSaveOffsetProgress = 2135;   // five progress levels
inline constexpr uint32_t kSaveOffsetBikeFlags = 2140;  // 13 alternative-bike flags
inline constexpr uint32_t kSaveOffsetSeries = 2153;     // option 5, pickups, series words
inline constexpr uint32_t kSaveOffsetRaceOrder = 2164;
inline constexpr uint32_t kSaveOffsetProfiles = 2172;  // 4 human, 4 series, 7 computer
inline constexpr uint32_t kSaveOffsetTournament = 2757;
inline constexpr uint32_t kSaveOffsetEntrants = 2763;
inline constexpr uint32_t kSaveOffsetSelection = 3387;  // mode, track, variant
inline constexpr uint32_t kSaveOffsetGhost = 3390;
inline constexpr uint32_t kSaveBlockSize = 9190;

inline constexpr uint32_t kSaveTrackEntrySize = 27;
inline constexpr uint32_t kSavedProfileSize = 39;

static_assert(kSaveOffsetTracks + kRecordTracks * kCoursesPerTrack * kSaveTrackEntrySize ==
              kSaveOffsetVolumes);
static_assert(kSaveOffsetVolumes + 4 * 4 == kSaveOffsetOptions);
static_assert(kSaveOffsetOptions + 5 == kSaveOffsetProgress);
static_assert(kSaveOffsetProgress + kProgressLevels == kSaveOffsetBikeFlags);
static_assert(kSaveOffsetBikeFlags + kBikeModels == kSaveOffsetSeries);
static_assert(kSaveOffsetSeries + 6 + 5 == kSaveOffsetRaceOrder);
static_assert(kSaveOffsetRaceOrder + kRacerSlots == kSaveOffsetProfiles);
static_assert(kSaveOffsetProfiles + (2 * kHumanProfiles + kComputerPresets) * kSavedProfileSize ==
              kSaveOffsetTournament);
static_assert(kSaveOffsetTournament + 6 == kSaveOffsetEntrants);
static_assert(kSaveOffsetEntrants + kTournamentEntrants * kSavedProfileSize == kSaveOffsetSelection);
static_assert(kSaveOffsetSelection + 3 == kSaveOffsetGhost);
static_assert(kSaveOffsetGhost + kGhostRecordSize == kSaveBlockSize);

// Writes the block from g_SavedGameData into buffer (at least kSaveBlockSize
// bytes), or only counts when buffer is null; returns the byte count and
// stores it in g_SaveSize.
uint32_t WriteSaveBlock(uint8_t* buffer);
uint32_t SaveBlockSize();
// Clears g_UnsavedChanges, then writes the block into buffer; returns 1.
uint32_t BuildSaveImage(uint8_t* buffer);
// Parses a block into g_GameData (and its copy); 1 when accepted, 0 when
// refused, in which case nothing changes.
uint32_t ReadSaveBlock(const uint8_t* data, uint32_t length);

void WriteProfileRecord(SaveWriter* w, const ProfileRecord* profile);
void ReadProfileRecord(SaveReader* r, ProfileRecord* profile);
