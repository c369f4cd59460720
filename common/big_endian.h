// Big-endian records of the data files (track objects, trackside cameras,
// ghosts).
//
// Such records are read where they lie, inside a resource bank, and their
// owners convert them to native order in place. Every read or conversion
// goes through this reader, which knows how many bytes the data holds and
// checks the whole field against that, so a short or corrupt record can
// never make the game touch bytes past its end.
#pragma once

#include <cstdint>

class BigEndianReader {
public:
    BigEndianReader(void* data, uint32_t size) : data_(static_cast<uint8_t*>(data)), size_(data ? size : 0) {}

    uint32_t Size() const { return size_; }
    uint8_t* At(uint32_t offset) const { return data_ + offset; }

    // True when the count bytes from offset lie inside the data.
    bool Fits(uint32_t offset, uint32_t count) const
    {
        return static_cast<uint64_t>(offset) + count <= size_;
    }

    // Each read leaves *out alone and returns false when the field does not fit.
    bool ReadU8(uint32_t offset, uint8_t* out) const;
    bool ReadU16(uint32_t offset, uint16_t* out) const;
    bool ReadU32(uint32_t offset, uint32_t* out) const;

    // Turn a big-endian field into a native one where it lies.
    bool SwapU16(uint32_t offset) const;
    bool SwapU32(uint32_t offset) const;

private:
    uint8_t* data_;
    uint32_t size_;
};
