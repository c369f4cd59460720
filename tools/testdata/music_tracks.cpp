/*
 * Synthesises the disc's music tracks and encodes each one in memory with libsndfile. Tune builds
 * a track's mono samples. Encode passes them to sf_open_virtual through five callbacks that treat
 * a Memory as a seekable file. MusicTrackFiles runs both once per track and keeps the named
 * results for the life of the process.
 */
#include "tools/testdata/music_tracks.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testdata {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOggTrack = 12;

// libsndfile writes into a growing byte vector.
struct Memory {
    std::vector<uint8_t> bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user)
{
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // SEEK_SET counts from zero, and a position that would fall below zero is held at zero.
    sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? Length(user) : 0;
    m->at = std::max<sf_count_t>(0, base + offset);
    return m->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // Reads stop at the end of the bytes, so a read near the end returns fewer than count.
    sf_count_t n = std::clamp<sf_count_t>(Length(user) - m->at, 0, count);
    std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
}

sf_count_t Write(const void* in, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // A write past the end grows the vector, and resize zero-fills any gap a seek left.
    if (m->bytes.size() < static_cast<size_t>(m->at + count))
        m->bytes.resize(static_cast<size_t>(m->at + count));
    std::memcpy(m->bytes.data() + m->at, in, static_cast<size_t>(count));
    m->at += count;
    return count;
}

sf_count_t Tell(void* user)
{
    return static_cast<Memory*>(user)->at;
}

// Six half-second notes, each faded in and out over 10 ms.
std::vector<float> Tune(int track)
{
    const double f = MusicTrackHz(track);
    const double notes[6] = {f, f, f * 1.25, f, f * 1.5, f};
    // 16000 * 3 / 6 = 8000 samples, half a second a note; fade is 16000 / 100 = 160 samples, 10
    // ms.
    const int perNote = static_cast<int>(kMusicTrackRate) * kMusicTrackSeconds / 6;
    const int fade = static_cast<int>(kMusicTrackRate) / 100;
    std::vector<float> out;
    for (double hz : notes) {
        for (int i = 0; i < perNote; ++i) {
            // edge climbs from 0 to 1 over the first 160 samples and falls back to 0 over the last
            // 160, so each note starts and ends silent and peaks at 0.5.
            double edge = std::min({1.0, i / double(fade), (perNote - 1 - i) / double(fade)});
            out.push_back(static_cast<float>(0.5 * edge * std::sin(2.0 * kPi * hz * i / kMusicTrackRate)));
        }
    }
    return out;
}

std::vector<uint8_t> Encode(const std::vector<float>& samples, int format)
{
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    Memory memory;
    SF_INFO info{};
    info.samplerate = static_cast<int>(kMusicTrackRate);
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    // On failure the error goes to stderr and the caller gets an empty vector.
    if (!file) {
        std::fprintf(stderr, "testdata: libsndfile cannot write a music track: %s\n", sf_strerror(nullptr));
        return {};
    }
    // Frames and samples are the same count because the track is mono.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // sf_close finishes the stream, so memory.bytes is complete only after it.
    sf_close(file);
    return memory.bytes;
}

}  // namespace

double MusicTrackHz(int track)
{
    // Track 1 is 250 Hz and track 17 is 1050 Hz, in steps of 50 Hz.
    return 200.0 + 50.0 * track;
}

const std::map<std::string, std::vector<uint8_t>>& MusicTrackFiles()
{
    // The map is built on the first call only; a track that failed to encode keeps empty bytes.
    static const std::map<std::string, std::vector<uint8_t>> files = [] {
        std::map<std::string, std::vector<uint8_t>> made;
        for (int track = 1; track <= kMusicTrackCount; ++track) {
            char name[32];
            bool ogg = track == kOggTrack;
            // Names run track01.flac to track17.flac, with track12.ogg in place of track12.flac.
            std::snprintf(name, sizeof name, "track%02d.%s", track, ogg ? "ogg" : "flac");
            made[name] = Encode(Tune(track),
                                ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        }
        return made;
    }();
    return files;
}

}  // namespace testdata
