// Inputs and helpers shared by the codec tests.
#pragma once

#include "console/os/console_address.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fixtures {

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// Words drawn from a small vocabulary: compresses like text.
inline std::vector<uint8_t> TextBytes(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"track ", "bike ", "rider ", "lap ",   "weapon ", "boost ",
                                         "the ",   "of ",   "race ",  "world ", "\n",      "0123 "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char* w = kWords[rng() % 12];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

// Maps `bytes` as the data image for the life of the object. The bytes live
// in an allocation of exactly their size, so a read past the image's end is
// caught by the address sanitizer.
class ImageWindow {
public:
    explicit ImageWindow(const std::vector<uint8_t>& bytes)
        : size_(bytes.size()), bytes_(new uint8_t[size_ ? size_ : 1])
    {
        if (size_)
            std::memcpy(bytes_, bytes.data(), size_);
        console::MapWindow(console::kImageWindow, bytes_, size_);
    }
    ~ImageWindow()
    {
        console::UnmapWindow(console::kImageWindow);
        delete[] bytes_;
    }
    ImageWindow(const ImageWindow&) = delete;
    ImageWindow& operator=(const ImageWindow&) = delete;

    uint32_t Address(uint32_t offset = 0) const { return console::kImageBase + offset; }

private:
    size_t size_;
    uint8_t* bytes_;
};

// An output buffer with guard bytes after the part a decoder may write.
struct GuardedOutput {
    static constexpr size_t kGuard = 32;
    static constexpr uint8_t kFill = 0xA5;

    explicit GuardedOutput(size_t length) : size(length), bytes(length + kGuard, kFill) {}
    uint8_t* data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i) {
            if (bytes[i] != kFill)
                return false;
        }
        return true;
    }
    std::vector<uint8_t> Written(size_t count) const
    {
        return {bytes.begin(), bytes.begin() + static_cast<long>(count)};
    }

    size_t size;
    std::vector<uint8_t> bytes;
};

}  // namespace fixtures
