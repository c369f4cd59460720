// A little-endian reader over a byte range.
//
// Every field read from a data file goes through one of these: each read
// checks that the whole field lies inside the range, and the first read that
// does not leaves the reader failed, returns 0 and makes every later read
// return 0 too, so a loader can read a whole record and test ok() once.
#pragma once

#include <cstddef>
#include <cstdint>

class LeReader {
public:
    LeReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}

    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    void Skip(size_t bytes)
    {
        if (!Fits(bytes))
            return;
        pos_ += bytes;
    }
    void Seek(size_t pos)
    {
        if (pos > size_)
            ok_ = false;
        else
            pos_ = pos;
    }

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }

private:
    bool Fits(size_t bytes)
    {
        if (!ok_ || bytes > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    uint64_t Take(size_t bytes)
    {
        if (!Fits(bytes))
            return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += bytes;
        return value;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};
