// For the targets whose readers take a file by name: a private directory of
// the fuzzing process, files written into it from the input, and a quiet
// standard error for readers that report every damaged file there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/fuzz/fuzz_input.h"

namespace fuzz {

// A directory of this process, removed at exit: under TMPDIR when that is
// set, else in memory (/dev/shm) where the system has it, since the readers
// open, write and flush files at every run. Its holder removes it when the
// statics are destroyed, after the fuzzer's last run; a finding ends the
// process at once and leaves it, with the input that found it.
inline const std::filesystem::path& ScratchDir()
{
    struct Scratch {
        std::filesystem::path dir;
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    };
    static const Scratch scratch = [] {
        std::error_code error;
        std::filesystem::path parent = std::filesystem::temp_directory_path();
        if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error))
            parent = "/dev/shm";
        std::string pattern = (parent / "quarnel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Finding();
        return Scratch{std::filesystem::path(pattern)};
    }();
    return scratch.dir;
}

// Writes the bytes to the file, creating its folders.
inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        Finding();
}

// The game's messages about damaged input would fill the fuzzer's log at
// every run; its own reports and the sanitizers' write to the descriptor
// itself and still arrive.
inline void QuietStderr()
{
    static std::FILE* null = std::fopen("/dev/null", "w");
    if (null)
        stderr = null;
}

}  // namespace fuzz
