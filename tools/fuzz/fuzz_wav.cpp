// Wave files: any file parses or is refused without reading outside it; a
// parsed file's samples lie inside it, and the file played through the
// output's resampler, at any rate, ends after its loops.
//
// Input: flags (bit 0: play it; bits 1-2: loops, 1 to 3), the playback rate
// (u16), then the file.
#include "host/sample_resampler.h"
#include "host/wav_format.h"
#include "tools/fuzz/fuzz_input.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    int32_t rate = in.U16();
    size_t length = in.RestSize();
    auto bytes = fuzz::ExactCopy(in.Rest(), length);

    host::WavInfo info;
    const char* reason = nullptr;
    if (!host::ParseWav(bytes.get(), length, &info, &reason)) {
        if (!reason)
            fuzz::Finding();
        return 0;
    }
    size_t frameBytes = size_t{info.channels} * info.bits / 8;
    if ((info.channels != 1 && info.channels != 2) || (info.bits != 8 && info.bits != 16) || info.rate == 0 ||
        info.frames == 0 || info.data < bytes.get() ||
        size_t(info.data - bytes.get()) + size_t{info.frames} * frameBytes > length)
        fuzz::Finding();
    if (!(flags & 1))
        return 0;
    // The output asks in blocks as the device would; a voice that is
    // silent (rate 0) never ends, so the blocks are counted.
    constexpr uint32_t kOutputRate = 22050;
    int loops = 1 + (flags >> 1) % 3;
    uint64_t expected = uint64_t{info.frames} * loops * kOutputRate / std::max(rate, 1);
    host::VoiceResampler resampler;
    int16_t block[256];
    uint64_t heard = 0;
    for (int i = 0; i < 24; ++i) {
        int got = resampler.Pull(info, rate, loops, kOutputRate, block, 256);
        if (got < 0 || got > 256)
            fuzz::Finding();
        heard += static_cast<uint64_t>(got);
        if (got < 256) {
            // Ended: after as many frames as the loops are worth.
            if (rate == 0 || heard + 2 < expected || heard > expected + 2)
                fuzz::Finding();
            break;
        }
    }
    return 0;
}
