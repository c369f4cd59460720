// The disc's music tracks of the data set: "music/trackNN.<ext>", a few
// seconds each, every track a tune of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testdata {

inline constexpr int kMusicTrackCount = 17;
inline constexpr int kMusicTrackSeconds = 3;
inline constexpr uint32_t kMusicTrackRate = 16000;

// The note that sounds longest in track `track` (1 to kMusicTrackCount):
// the tune is six half-second notes, four of them this one.
double MusicTrackHz(int track);

// The file names under "music/" and their bytes: FLAC, but Ogg Vorbis for
// track 12, so both common kinds are met.
const std::map<std::string, std::vector<uint8_t>>& MusicTrackFiles();

}  // namespace testdata
