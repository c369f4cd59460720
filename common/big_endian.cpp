#include "common/big_endian.h"

#include <cstring>

namespace {

uint16_t LoadBe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t LoadBe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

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
