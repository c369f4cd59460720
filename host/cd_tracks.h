// The disc's audio tracks, played from files, for the "cdaudio" device of
// host/multimedia.h.
//
// A player rips the disc into the folder "music" of the data directory
// (QUARNEL_DATA, else the working directory): one file per track, named
// "track" + two digits + any extension ("track01.flac", "track12.ogg"), in
// any format libsndfile reads (WAV, FLAC, Ogg Vorbis, Opus, MP3). The disc's
// last track is the highest number present; a number with no file, or whose
// file cannot be read, is a track that cannot play (a damaged file is named
// once on stderr).
//
// A playing track is decoded in small pieces by the sample mixer, on the
// audio device's thread (or, with a WAV capture, as the capture is pumped)
// and converted to the mixer's rate and channels, so the music and the
// effects share one output. The game's thread only opens a file when a
// track starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline constexpr int kMaxDiscTracks = 99;

// The folder the tracks are read from.
std::string MusicFolder();
// The track number a file name gives ("track07.flac" gives 7), 0 for a name
// that is not a track's.
int TrackNumberOfName(std::string_view name);

// Reads the folder again: true when it holds at least one track file.
bool LoadDisc();
// Whether the folder holds a track file, without reading any.
bool DiscPresent();
// The highest track number present (0 before LoadDisc or without tracks).
int DiscTrackCount();
// A track's length in milliseconds; -1 when it cannot play.
int64_t DiscTrackMilliseconds(int track);

// Plays from `offsetMs` into track `from` up to the start of track
// `toTrack` (0: to the end of the disc), one track after another. False,
// and nothing plays, when track `from` cannot play.
bool PlayDiscTracks(int from, int64_t offsetMs, int toTrack);
void StopDiscTracks();
bool DiscTracksPlaying();
// The level of each channel, 0 to 0xFFFF (full); starts full.
void SetDiscVolume(uint16_t left, uint16_t right);

// Adds the playing music to `frames` frames of the mix (channels
// interleaved); called by the sample mixer.
void MixDiscTracks(int32_t* mix, int frames, int channels, uint32_t rate);

}  // namespace host
