/*
 * Reads big-endian fields from a bounded byte range and converts them to native order in place.
 * Every read and swap calls Fits first, so no byte outside the range is read or written. A swap is
 * a checked read followed by storing the native value back over the same bytes.
 */
#include "common/big_endian.h"
#include "common/byte_order.h"

#include <cstring>

bool BigEndianReader::ReadU8(uint32_t offset, uint8_t* out) const
{
    if (!Fits(offset, 1))
        return false;
    *out = data_[offset];
    return true;
}

bool BigEndianReader::ReadU16(uint32_t offset, uint16_t* out) const
{
    if (!Fits(offset, 2))
        return false;
    *out = LoadBe16(data_ + offset);
    return true;
}

bool BigEndianReader::ReadU32(uint32_t offset, uint32_t* out) const
{
    if (!Fits(offset, 4))
        return false;
    *out = LoadBe32(data_ + offset);
    return true;
}

bool BigEndianReader::SwapU16(uint32_t offset) const
{
    uint16_t value;
    if (!ReadU16(offset, &value))
        return false;
    std::memcpy(data_ + offset, &value, 2);
    return true;
}

bool BigEndianReader::SwapU32(uint32_t offset) const
{
    uint32_t value;
    if (!ReadU32(offset, &value))
        return false;
    std::memcpy(data_ + offset, &value, 4);
    return true;
}
