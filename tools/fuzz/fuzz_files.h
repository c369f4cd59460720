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
// open, write and flush files at every run.
inline const std::filesystem::path& ScratchDir()
{
    static const std::filesystem::path dir = [] {
        std::error_code error;
        std::filesystem::path parent = std::filesystem::temp_directory_path();
        if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error))
            parent = "/dev/shm";
        std::string pattern = (parent / "quarnel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Finding();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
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
