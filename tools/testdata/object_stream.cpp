/*
 * Builds big-endian object records and joins them into a stream. ObjectStreamBuilder keeps
 * ObjectRecord values in order, each sized by ObjectRecordLength unless a length is given. Callers
 * fill the fields through the chained setters, and Build concatenates the records and adds the end
 * byte and padding.
 */
#include "tools/testdata/object_stream.h"

namespace testdata {
namespace {

// By type 0 to 26.
constexpr uint8_t kLengths[27] = {40, 32, 24, 32, 0, 0, 32, 32, 24, 32, 24, 0,  0, 0,
                                  24, 0,  40, 0,  0, 0, 0,  56, 24, 40, 40, 64, 64};

}  // namespace

uint32_t ObjectRecordLength(uint8_t type)
{
    // Types 27 and above fall outside the table and give 0.
    return type < sizeof kLengths ? kLengths[type] : 0;
}

ObjectRecord::ObjectRecord(uint8_t type, uint8_t routeMask, uint32_t length)
    : bytes_(length < 2 ? 2 : length, 0)
{
    bytes_[0] = type;
    bytes_[1] = routeMask;
}

ObjectRecord& ObjectRecord::U8(uint32_t offset, uint8_t value)
{
    // at throws std::out_of_range for an offset past the record's length; it never grows the
    // record.
    bytes_.at(offset) = value;
    return *this;
}

ObjectRecord& ObjectRecord::S16(uint32_t offset, int16_t value)
{
    auto v = static_cast<uint16_t>(value);
    bytes_.at(offset) = static_cast<uint8_t>(v >> 8);
    bytes_.at(offset + 1) = static_cast<uint8_t>(v);
    return *this;
}

ObjectRecord& ObjectRecord::S32(uint32_t offset, int32_t value)
{
    auto v = static_cast<uint32_t>(value);
    for (uint32_t i = 0; i < 4; ++i)
        bytes_.at(offset + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
    return *this;
}

ObjectRecord& ObjectRecord::Placed(int16_t heading, int32_t x, int32_t y, int32_t z)
{
    return S16(2, heading).S32(8, x).S32(12, y).S32(16, z);
}

ObjectRecord& ObjectStreamBuilder::Add(uint8_t type, uint8_t routeMask)
{
    return AddSized(type, routeMask, ObjectRecordLength(type));
}

ObjectRecord& ObjectStreamBuilder::AddSized(uint8_t type, uint8_t routeMask, uint32_t length)
{
    records_.emplace_back(type, routeMask, length);
    // emplace_back may reallocate, so the returned reference is invalid after the next Add.
    return records_.back();
}

std::vector<uint8_t> ObjectStreamBuilder::Build(uint8_t endType) const
{
    std::vector<uint8_t> stream = BuildUnterminated();
    stream.push_back(endType);
    // For example, records of 40 and 24 bytes plus the end byte make 65 bytes, padded to 68.
    while (stream.size() % 4 != 0)
        stream.push_back(0);
    return stream;
}

std::vector<uint8_t> ObjectStreamBuilder::BuildUnterminated() const
{
    std::vector<uint8_t> stream;
    for (const ObjectRecord& record : records_)
        stream.insert(stream.end(), record.Bytes().begin(), record.Bytes().end());
    return stream;
}

}  // namespace testdata
