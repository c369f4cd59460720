// Reading fuzz inputs: a few header bytes that steer the target, then the
// data under test.
#pragma once

#include "console/os/console_address.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t U8()
    {
        if (pos_ >= size_)
            return 0;
        return data_[pos_++];
    }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
    uint32_t U32()
    {
        uint32_t low = U16();
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    const uint8_t* Rest() const { return data_ + pos_; }
    size_t RestSize() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A copy of the data in an allocation of exactly its size, so that a read
// past its end is seen by the address sanitizer.
inline std::unique_ptr<uint8_t[]> ExactCopy(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    return copy;
}

// The rest of the input as a text, cut at its first zero byte as a C string
// from outside would be.
inline std::string Text(const Input& in)
{
    return std::string(reinterpret_cast<const char*>(in.Rest()),
                       strnlen(reinterpret_cast<const char*>(in.Rest()), in.RestSize()));
}

// Maps the data as the data image while alive.
class Image {
public:
    Image(const uint8_t* data, size_t size) : bytes_(ExactCopy(data, size))
    {
        console::MapWindow(console::kImageWindow, bytes_.get(), size);
    }
    ~Image() { console::UnmapWindow(console::kImageWindow); }
    uint32_t Address() const { return console::kImageBase; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
};

// True when `size` bytes at p lie between the console addresses low and high.
inline bool Inside(const void* p, uint32_t size, console::Addr low, console::Addr high)
{
    console::Addr at = console::ToConsole(p);
    return at >= low && uint64_t{at} + size <= high;
}

// Stops the run: the fuzzer reports it as a finding.
[[noreturn]] inline void Finding()
{
    std::abort();
}

}  // namespace fuzz
