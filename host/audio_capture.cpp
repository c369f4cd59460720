/*
 * Writes the mixer's output to a 16-bit PCM WAV file, with the code pulling the mixer itself
 * instead of a device. StartAudioCapture opens the file named by QUARNEL_AUDIO and writes a header
 * that claims zero frames. Each PumpAudioCapture then asks the mix function for the frames the
 * millisecond clock says are due, in chunks of at most 4096. StopAudioCapture pumps once more,
 * rewrites the header with the real frame count and closes the file. All state lives in one
 * file-scope Capture, whose destructor completes an open file at exit without calling the mixer.
 */
#include "host/audio_capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/millisecond_clock.h"

namespace host {
namespace {

// Header's size: 12 bytes of RIFF and WAVE, 24 of the fmt chunk, and 8 for the data chunk's tag
// and length.
constexpr uint32_t kHeaderSize = 44;
// Bounds the buffer: 4096 stereo frames are 16384 bytes.
constexpr uint64_t kChunkFrames = 4096;

struct Capture {
    std::FILE* file = nullptr;
    std::string path;
    uint32_t rate = 0;
    uint16_t channels = 0;
    MixFunction mix = nullptr;
    void* user = nullptr;
    DWORD start = 0;
    uint64_t framesWritten = 0;
    std::vector<uint8_t> buffer;

    ~Capture();
};

Capture g_capture;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (; *tag; ++tag)
        out.push_back(static_cast<uint8_t>(*tag));
}

// The 44-byte header of a 16-bit PCM file holding `frames` frames.
std::vector<uint8_t> Header(uint32_t rate, uint16_t channels, uint64_t frames)
{
    uint32_t block = 2u * channels;
    uint64_t data = frames * block;
    // A file past 4 GB cannot say its length; it says the most it can.
    auto dataSize =
        static_cast<uint32_t>(data > 0xFFFFFFFFu - kHeaderSize ? 0xFFFFFFFFu - kHeaderSize : data);
    std::vector<uint8_t> h;
    PutTag(h, "RIFF");
    // The RIFF length counts everything after its own first 8 bytes, which is dataSize + 36.
    PutLe(h, dataSize + kHeaderSize - 8, 4);
    PutTag(h, "WAVEfmt ");
    PutLe(h, 16, 4);
    PutLe(h, 1, 2);  // PCM
    PutLe(h, channels, 2);
    PutLe(h, rate, 4);
    // The byte rate: 44100 Hz stereo gives 176400 bytes per second.
    PutLe(h, rate * block, 4);
    PutLe(h, block, 2);
    PutLe(h, 16, 2);
    PutTag(h, "data");
    PutLe(h, dataSize, 4);
    return h;
}

// Completes the header and closes; without `pump` the mixer is not called
// (at exit the mixer's voices may already be gone).
void Finish(Capture& c, bool pump)
{
    if (!c.file)
        return;
    if (pump)
        PumpAudioCapture();
    std::vector<uint8_t> header = Header(c.rate, c.channels, c.framesWritten);
    // The header is overwritten in place at offset 0, so the data after byte 44 stays. An earlier
    // stream error counts as a failure.
    bool written = !std::ferror(c.file) && std::fseek(c.file, 0, SEEK_SET) == 0 &&
                   std::fwrite(header.data(), 1, header.size(), c.file) == header.size();
    if (std::fclose(c.file) != 0 || !written)
        std::fprintf(stderr, "quarnel: the audio capture \"%s\" could not be completed\n", c.path.c_str());
    c.file = nullptr;
    c.mix = nullptr;
}

Capture::~Capture()
{
    Finish(*this, false);
}

bool EndsWithWav(const char* text)
{
    size_t n = std::strlen(text);
    // n > 4 demands a name before the extension, so ".wav" alone is refused.
    return n > 4 && std::strcmp(text + n - 4, ".wav") == 0;
}

}  // namespace

const char* AudioCapturePath()
{
    const char* setting = std::getenv("QUARNEL_AUDIO");
    return setting && EndsWithWav(setting) ? setting : nullptr;
}

bool StartAudioCapture(uint32_t rate, uint16_t channels, MixFunction mix, void* user)
{
    const char* path = AudioCapturePath();
    if (!path || rate == 0 || channels == 0 || !mix)
        return false;
    // Completes any running capture before its file could be reopened.
    StopAudioCapture();
    Capture& c = g_capture;
    c.file = std::fopen(path, "wb");
    if (!c.file) {
        std::fprintf(stderr, "quarnel: cannot write the audio capture \"%s\"; the run goes on unheard\n",
                     path);
        return false;
    }
    c.path = path;
    c.rate = rate;
    c.channels = channels;
    c.mix = mix;
    c.user = user;
    c.start = timeGetTime();
    c.framesWritten = 0;
    std::vector<uint8_t> header = Header(rate, channels, 0);
    // The zero-length header only holds the place; Finish rewrites it with the real length.
    std::fwrite(header.data(), 1, header.size(), c.file);
    return true;
}

void PumpAudioCapture()
{
    Capture& c = g_capture;
    if (!c.file)
        return;
    // Subtracting as DWORD keeps the difference right across a wrap of the 32-bit clock. At 44100
    // Hz, 250 ms elapsed gives 11025 frames due.
    uint64_t elapsed = static_cast<DWORD>(timeGetTime() - c.start);
    uint64_t due = elapsed * c.rate / 1000;
    while (c.framesWritten < due) {
        uint64_t frames = due - c.framesWritten < kChunkFrames ? due - c.framesWritten : kChunkFrames;
        size_t bytes = static_cast<size_t>(frames) * 2u * c.channels;
        // Cleared to silence before each call to the mixer.
        c.buffer.assign(bytes, 0);
        c.mix(c.user, c.buffer.data(), static_cast<int>(bytes));
        std::fwrite(c.buffer.data(), 1, bytes, c.file);
        c.framesWritten += frames;
    }
}

void StopAudioCapture()
{
    Finish(g_capture, true);
}

}  // namespace host
