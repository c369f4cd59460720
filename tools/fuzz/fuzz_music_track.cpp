// Music track files: any file in the music folder is played or refused
// without harm; a played one gives at most the frames asked for, within the
// sample range, and ends or goes on as a file can.
//
// Input: flags (bits 0-1: the file's extension, .flac, .ogg, .wav or .mp3),
// then the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/cd_tracks.h"
#include "tools/fuzz/fuzz_files.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        const std::filesystem::path& scratch = fuzz::ScratchDir();
        setenv("QUARNEL_DATA", scratch.c_str(), 1);
        std::error_code error;
        std::filesystem::create_directories(scratch / "music", error);
        return scratch.string();
    }();
    fuzz::Input in(data, size);
    static const char* const kExtensions[] = {"flac", "ogg", "wav", "mp3"};
    const char* extension = kExtensions[in.U8() & 3];
    size_t length = in.RestSize();
    const std::string path = dir + "/music/track01." + extension;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(in.Rest()), static_cast<std::streamsize>(length));

    if (!host::LoadDisc() || host::DiscTrackCount() != 1)
        fuzz::Finding();
    if (host::DiscTrackMilliseconds(1) >= 0 && host::PlayDiscTracks(1, 0, 0)) {
        int32_t mix[2 * 512];
        for (int block = 0; block < 16; ++block) {
            std::fill(std::begin(mix), std::end(mix), 0);
            host::MixDiscTracks(mix, 512, 2, 22050);
            for (int32_t v : mix)
                if (v < -32768 || v > 32767)
                    fuzz::Finding();
        }
        host::StopDiscTracks();
    }
    std::remove(path.c_str());
    return 0;
}
