/*
 * Plays ripped disc tracks from the music folder through the sample mixer. LoadDisc scans the
 * folder into a table indexed by track number and records each readable track's length.
 * PlayDiscTracks opens the first track on the caller's thread and swaps it into a shared Player
 * under its mutex. MixDiscTracks, on the mixer's side, pulls frames from that stream. It decodes
 * with libsndfile into floats, converts through an SDL audio stream to the output's 16-bit rate
 * and channels, scales by the per-channel volume and adds into the mix. When a track ends it moves
 * on to the next one. Built without SDL2, mixing adds nothing.
 */
#include "host/cd_tracks.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "host/audio_capture.h"

#if QUARNEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace host {
namespace {

// What a track file may hold and still be played.
constexpr int kMaxChannels = 8;
// Together with kMaxRate, the range of sample rates accepted. Since the rate is at least 1000,
// LoadDisc's division by it never divides by zero.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kReadFrames = 1024;  // decoded per step

struct TrackFile {
    std::string path;  // empty: no file
    // -1 until the file opens as playable; StartTrack refuses such a track.
    int64_t milliseconds = -1;
};

// Holds 100 entries so that a track number indexes the table directly.
std::array<TrackFile, kMaxDiscTracks + 1> g_tracks;  // by number, 0 unused
int g_trackCount = 0;

// A damaged file is named once per run, however often it is met.
void NameDamaged(const std::string& path, const char* why)
{
    static std::mutex mutex;
    static std::set<std::string> named;
    std::lock_guard<std::mutex> lock(mutex);
    // insert reports true only the first time a path is seen, so repeats stay silent.
    if (named.insert(path).second)
        std::fprintf(stderr, "quarnel: the music track \"%s\" cannot be played (%s); it stays silent\n",
                     path.c_str(), why);
}

struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, FileCloser>;

// Opens a track's file; null (and the file named) when it is not playable.
SoundFile OpenTrack(const std::string& path, SF_INFO* info)
{
    *info = {};
    SoundFile file(sf_open(path.c_str(), SFM_READ, info));
    if (!file) {
        NameDamaged(path, sf_strerror(nullptr));
        return nullptr;
    }
    if (info->channels < 1 || info->channels > kMaxChannels || info->samplerate < kMinRate ||
        info->samplerate > kMaxRate || info->frames <= 0) {
        NameDamaged(path, "no sound of a playable shape");
        return nullptr;
    }
    return file;
}

// The stream of one playing stretch of the disc.
struct Playing {
    SoundFile file;
    SF_INFO info{};
    int track = 0;
    // 0 means play to the end of the disc; Pull reads it that way.
    int endTrack = 0;  // the first track not played
    // Set once the file has given its last frame, or when the start offset lay past its end.
    bool fileDone = false;
#if QUARNEL_HAVE_SDL2
    // Built lazily in Pull and rebuilt whenever the mixer's rate or channel count differs from
    // outRate and outChannels.
    SDL_AudioStream* convert = nullptr;
    uint32_t outRate = 0;
    int outChannels = 0;
#endif
    ~Playing()
    {
#if QUARNEL_HAVE_SDL2
        if (convert)
            SDL_FreeAudioStream(convert);
#endif
    }
};

struct Player {
    std::mutex mutex;
    std::unique_ptr<Playing> playing;
    uint16_t left = 0xFFFF;
    uint16_t right = 0xFFFF;
};

// Never destroyed: an audio device still running at exit may mix it.
Player& ThePlayer()
{
    static Player* player = new Player;
    return *player;
}

// Opens track `track` for play from `offsetMs`; null when it cannot play.
std::unique_ptr<Playing> StartTrack(int track, int64_t offsetMs, int endTrack)
{
    if (track < 1 || track > g_trackCount || g_tracks[static_cast<size_t>(track)].milliseconds < 0)
        return nullptr;
    auto p = std::make_unique<Playing>();
    p->file = OpenTrack(g_tracks[static_cast<size_t>(track)].path, &p->info);
    if (!p->file)
        return nullptr;
    p->track = track;
    p->endTrack = endTrack;
    if (offsetMs > 0) {
        // 1500 ms into a 44100 Hz track is frame 66150. An offset past the end plays nothing, and
        // Pull moves on to the next track.
        sf_count_t frame = offsetMs * p->info.samplerate / 1000;
        if (frame >= p->info.frames || sf_seek(p->file.get(), frame, SEEK_SET) < 0)
            p->fileDone = true;
    }
    return p;
}

#if QUARNEL_HAVE_SDL2
// Feeds the converter until it holds `bytes` or the file is done.
void Feed(Playing& p, int bytes)
{
    // thread_local, so each thread reuses its own buffer without allocating on every call.
    static thread_local std::vector<float> buffer;
    buffer.resize(static_cast<size_t>(kReadFrames) * static_cast<size_t>(p.info.channels));
    while (!p.fileDone && SDL_AudioStreamAvailable(p.convert) < bytes) {
        sf_count_t got = sf_readf_float(p.file.get(), buffer.data(), kReadFrames);
        if (got <= 0) {
            if (sf_error(p.file.get()) != SF_ERR_NO_ERROR)
                NameDamaged(g_tracks[static_cast<size_t>(p.track)].path, sf_strerror(p.file.get()));
            p.fileDone = true;
            // Flushing releases the samples the converter still holds, so the end of the track is
            // heard.
            SDL_AudioStreamFlush(p.convert);
            break;
        }
        // Bytes of float input: 1024 stereo frames make 8192 bytes.
        SDL_AudioStreamPut(p.convert, buffer.data(),
                           static_cast<int>(got * p.info.channels * static_cast<int>(sizeof(float))));
    }
}

// Writes up to `frames` frames; fewer once the stretch has ended.
int Pull(std::unique_ptr<Playing>& p, int16_t* out, int frames, int channels, uint32_t rate)
{
    int done = 0;
    while (p && done < frames) {
        if (!p->convert || p->outRate != rate || p->outChannels != channels) {
            if (p->convert)
                SDL_FreeAudioStream(p->convert);
            p->convert =
                SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(p->info.channels), p->info.samplerate,
                                   AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate));
            p->outRate = rate;
            p->outChannels = channels;
            if (!p->convert) {
                NameDamaged(g_tracks[static_cast<size_t>(p->track)].path, "its channels cannot be converted");
                p.reset();
                break;
            }
        }
        // 512 stereo frames remaining ask for 2048 bytes.
        int want = (frames - done) * channels * static_cast<int>(sizeof(int16_t));
        Feed(*p, want);
        int got = SDL_AudioStreamGet(p->convert, out + static_cast<ptrdiff_t>(done) * channels, want);
        if (got < 0) {
            p.reset();
            break;
        }
        done += got / channels / static_cast<int>(sizeof(int16_t));
        // The stretch advances only once the converter is empty and the file is done. If the next
        // track cannot play, StartTrack returns null and the music stops. With endTrack 5 the
        // stretch stops after track 4 (5 < 5 is false). With endTrack 0 and 12 tracks it stops
        // after track 12.
        if (got == 0 && p->fileDone) {
            int next = p->track + 1;
            bool more = p->endTrack == 0 ? next <= g_trackCount : next < p->endTrack;
            p = more ? StartTrack(next, 0, p->endTrack) : nullptr;
        }
    }
    return done;
}
#endif

bool IsTrackFile(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    // The error_code overload makes an unreadable entry count as not a file instead of throwing.
    return entry.is_regular_file(error) && TrackNumberOfName(entry.path().filename().string()) > 0;
}

}  // namespace

std::string MusicFolder()
{
    const char* data = std::getenv("QUARNEL_DATA");
    // An empty QUARNEL_DATA is taken as unset.
    return std::string(data && *data ? data : ".") + "/music";
}

int TrackNumberOfName(std::string_view name)
{
    constexpr std::string_view kPrefix = "track";
    // "track07.flac" gives 7. "track7.flac" gives 0, because the third character after the prefix
    // is not '.'. "track00.ogg" gives 0, which IsTrackFile rejects.
    if (name.size() < kPrefix.size() + 4 || name.substr(0, kPrefix.size()) != kPrefix)
        return 0;
    char tens = name[kPrefix.size()], units = name[kPrefix.size() + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9' || name[kPrefix.size() + 2] != '.')
        return 0;
    return (tens - '0') * 10 + (units - '0');
}

bool DiscPresent()
{
    std::error_code error;
    std::filesystem::directory_iterator it(MusicFolder(), error), end;
    for (; !error && it != end; it.increment(error)) {
        if (IsTrackFile(*it))
            return true;
    }
    return false;
}

bool LoadDisc()
{
    StopDiscTracks();
    // Cleared first so that files removed since the last load drop out.
    g_tracks = {};
    g_trackCount = 0;
    std::error_code error;
    std::vector<std::filesystem::path> names;
    std::filesystem::directory_iterator it(MusicFolder(), error), end;
    for (; !error && it != end; it.increment(error)) {
        if (IsTrackFile(*it))
            names.push_back(it->path());
    }
    // Of two files for one track the first by name is the track's.
    std::sort(names.begin(), names.end());
    for (const std::filesystem::path& path : names) {
        int number = TrackNumberOfName(path.filename().string());
        TrackFile& track = g_tracks[static_cast<size_t>(number)];
        // A later file for a number already filled is skipped.
        if (!track.path.empty())
            continue;
        track.path = path.string();
        // The count is the highest number seen, so missing numbers below it count as tracks that
        // cannot play.
        g_trackCount = std::max(g_trackCount, number);
        SF_INFO info;
        if (OpenTrack(track.path, &info)) {
            // A damaged header may claim any length: the status call gives
            // at most 255 minutes, and longer is taken as that.
            constexpr int64_t kLongestMs = 255LL * 60 * 1000;
            const int64_t frames = std::max<int64_t>(info.frames, 0);
            const int64_t rate = info.samplerate;
            // Whole seconds and the remainder are converted separately so frames are never
            // multiplied by 1000 whole. 66150 frames at 44100 Hz give 1000 + 22050 * 1000 / 44100
            // = 1500 ms.
            track.milliseconds = frames / rate >= kLongestMs / 1000
                                     ? kLongestMs
                                     : frames / rate * 1000 + frames % rate * 1000 / rate;
        }
    }
    return g_trackCount > 0;
}

int DiscTrackCount()
{
    return g_trackCount;
}

int64_t DiscTrackMilliseconds(int track)
{
    return track >= 1 && track <= g_trackCount ? g_tracks[static_cast<size_t>(track)].milliseconds : -1;
}

bool PlayDiscTracks(int from, int64_t offsetMs, int toTrack)
{
    // The file is opened before the lock is taken, so its I/O never holds up the mixer.
    std::unique_ptr<Playing> next = StartTrack(from, offsetMs, toTrack);
    if (!next)
        return false;
    PumpAudioCapture();  // a capture hears the music as it was until now
    Player& player = ThePlayer();
    {
        std::lock_guard<std::mutex> lock(player.mutex);
        std::swap(player.playing, next);
    }
    return true;  // the stretch replaced is closed here, outside the lock
}

void StopDiscTracks()
{
    PumpAudioCapture();
    Player& player = ThePlayer();
    // Declared before the lock, so the stretch swapped out is destroyed after the mutex is
    // released.
    std::unique_ptr<Playing> old;
    std::lock_guard<std::mutex> lock(player.mutex);
    std::swap(player.playing, old);
}

bool DiscTracksPlaying()
{
    Player& player = ThePlayer();
    std::lock_guard<std::mutex> lock(player.mutex);
    return player.playing != nullptr;
}

void SetDiscVolume(uint16_t left, uint16_t right)
{
    // Pumping first makes the captured audio up to now keep the old volume.
    PumpAudioCapture();
    Player& player = ThePlayer();
    std::lock_guard<std::mutex> lock(player.mutex);
    player.left = left;
    player.right = right;
}

void MixDiscTracks(int32_t* mix, int frames, int channels, uint32_t rate)
{
#if QUARNEL_HAVE_SDL2
    Player& player = ThePlayer();
    std::lock_guard<std::mutex> lock(player.mutex);
    // Only mono and stereo output is mixed.
    if (!player.playing || frames <= 0 || channels < 1 || channels > 2)
        return;
    static thread_local std::vector<int16_t> music;
    music.assign(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0);
    int got = Pull(player.playing, music.data(), frames, channels, rate);
    const int32_t left = player.left, right = player.right;
    for (int i = 0; i < got; ++i) {
        if (channels == 1) {
            // Mono takes the mean of both levels: left 0xFFFF with right 0 plays at half.
            mix[i] += music[static_cast<size_t>(i)] * ((left + right) / 2) / 0xFFFF;
        } else {
            // A sample of 1000 at level 0x8000 adds 1000 * 32768 / 65535 = 500.
            mix[2 * i] += music[static_cast<size_t>(2 * i)] * left / 0xFFFF;
            mix[2 * i + 1] += music[static_cast<size_t>(2 * i + 1)] * right / 0xFFFF;
        }
    }
#else
    (void)mix, (void)frames, (void)channels, (void)rate;
#endif
}

}  // namespace host
