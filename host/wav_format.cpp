/*
 * Checks a RIFF/WAVE image and fills WavInfo. ParseWav walks the chunks that follow the 12-byte
 * header and hands the "fmt " chunk to ReadFormat. It stops at the first "data" chunk, which must
 * come after the format. Each refusal goes through Fail, which stores a fixed reason text when the
 * caller gave a place for it and returns false.
 */
#include "host/wav_format.h"

#include <cstring>

namespace host {
namespace {

uint32_t Le32(const uint8_t* p)
{
    // p[3] is widened first because shifting a byte of 128 or more into bit 31 of an int would
    // overflow.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool Fail(const char** reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

bool ReadFormat(const uint8_t* chunk, uint32_t length, WavInfo* info, const char** reason)
{
    if (length < 16)
        return Fail(reason, "format chunk too short");
    // Format tag 1 is uncompressed PCM. In the fmt layout, channels sit at offset 2, rate at 4,
    // block alignment at 12 and bits at 14.
    if (Le16(chunk) != 1)
        return Fail(reason, "not PCM");
    info->channels = Le16(chunk + 2);
    info->rate = Le32(chunk + 4);
    uint16_t blockAlign = Le16(chunk + 12);
    info->bits = Le16(chunk + 14);
    if (info->channels != 1 && info->channels != 2)
        return Fail(reason, "unsupported channel count");
    if (info->bits != 8 && info->bits != 16)
        return Fail(reason, "unsupported sample size");
    if (info->rate == 0)
        return Fail(reason, "zero sample rate");
    // For 16-bit stereo, the block alignment must be 2 * 16 / 8 = 4 bytes.
    if (blockAlign != info->channels * info->bits / 8)
        return Fail(reason, "inconsistent block alignment");
    return true;
}

}  // namespace

bool ParseWav(const void* image, size_t size, WavInfo* info, const char** reason)
{
    *info = WavInfo{};
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Fail(reason, "not a RIFF/WAVE file");
    bool haveFormat = false;
    size_t at = 12;
    // Chunks are walked with 64-bit sizes so a huge length cannot wrap the offset.
    while (size - at >= 8) {
        const uint8_t* header = bytes + at;
        // The loop condition leaves at least 8 bytes from at, so neither the header read nor size
        // - at can underflow.
        uint64_t length = Le32(header + 4);
        at += 8;
        // Comparing against the bytes left, instead of adding length to at, keeps the check from
        // wrapping.
        if (length > size - at)
            return Fail(reason, "chunk runs past the end of the file");
        const uint8_t* body = bytes + at;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (!ReadFormat(body, static_cast<uint32_t>(length), info, reason))
                return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat)
                return Fail(reason, "data before format");
            info->data = body;
            // ReadFormat ensures the divisor is at least 1. For 16-bit stereo, a 4000-byte chunk
            // gives 4000 / 4 = 1000 frames, and a partial frame at the end is dropped.
            info->frames = static_cast<uint32_t>(length / (info->channels * info->bits / 8));
            if (info->frames == 0)
                return Fail(reason, "no samples");
            return true;
        }
        // Chunk bodies are padded to an even length, so a 5-byte chunk moves at by 6. The pad byte
        // may lie past a truncated file's end, and then the walk stops.
        at += static_cast<size_t>(length + (length & 1));
        if (at > size)
            break;
    }
    // The reason names whichever chunk was never found.
    return Fail(reason, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace host
