// Track object streams: the big-endian records a track's bank holds as its
// entry 0, ended by an end type.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The record length of a type that has a creator; 0 for the types that end a
// stream or have none.
uint32_t ObjectRecordLength(uint8_t type);

// One record, its bytes as the stream holds them: the type, the route mask
// and the type's own fields, big-endian, zero where nothing was set.
class ObjectRecord {
public:
    ObjectRecord(uint8_t type, uint8_t routeMask, uint32_t length);

    ObjectRecord& U8(uint32_t offset, uint8_t value);
    ObjectRecord& S16(uint32_t offset, int16_t value);
    ObjectRecord& S32(uint32_t offset, int32_t value);
    // The layout most types share: three angles (s16) at 2, 4 and 6 and the
    // position (s32) at 8, 12 and 16.
    ObjectRecord& Placed(int16_t heading, int32_t x, int32_t y, int32_t z);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ObjectStreamBuilder {
public:
    // Appends a record of the type's length; the reference stays valid until
    // the next Add.
    ObjectRecord& Add(uint8_t type, uint8_t routeMask);
    // Appends a record of any length (for types with no creator).
    ObjectRecord& AddSized(uint8_t type, uint8_t routeMask, uint32_t length);

    // The records, the end type, and zeros to a whole number of words.
    std::vector<uint8_t> Build(uint8_t endType = 0xFF) const;
    // The records alone, with no end type.
    std::vector<uint8_t> BuildUnterminated() const;

private:
    std::vector<ObjectRecord> records_;
};

}  // namespace testdata
