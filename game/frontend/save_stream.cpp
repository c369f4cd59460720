/*
 * Writes and reads the save block's fields one byte at a time. Each writer first reserves room,
 * then stores through PutByte and moves on with Advance. Once a writer has overflowed, its cursor
 * is null, so later values are only counted and count ends as the size the whole block would need.
 * Each reader checks what remains before it touches the cursor.
 */
#include "frontend/save_stream.h"

#include <cstring>

namespace {

void PutByte(SaveWriter* w, uint32_t offset, uint8_t value)
{
    if (w->cursor)
        w->cursor[offset] = value;
}

// Reserves n bytes; false when they would pass the buffer's end.
bool Reserve(SaveWriter* w, uint32_t n)
{
    // Only a writer with a buffer can overflow. Dropping the cursor turns it into a counter, so
    // later calls return true and keep adding to count.
    if (w->cursor && w->count + n > w->limit) {
        w->overflow = true;
        w->count += n;
        w->cursor = nullptr;
        return false;
    }
    return true;
}

void Advance(SaveWriter* w, uint32_t n)
{
    if (w->cursor)
        w->cursor += n;
    w->count += n;
}

}  // namespace

void SavePutU8(SaveWriter* w, uint32_t value)
{
    if (!Reserve(w, 1))
        return;
    PutByte(w, 0, static_cast<uint8_t>(value));
    Advance(w, 1);
}

void SavePutU16(SaveWriter* w, uint32_t value)
{
    if (!Reserve(w, 2))
        return;
    PutByte(w, 0, static_cast<uint8_t>(value >> 8));
    PutByte(w, 1, static_cast<uint8_t>(value));
    Advance(w, 2);
}

void SavePutU32(SaveWriter* w, uint32_t value)
{
    if (!Reserve(w, 4))
        return;
    for (uint32_t i = 0; i < 4; ++i)
        PutByte(w, i, static_cast<uint8_t>(value >> (24 - 8 * i)));
    Advance(w, 4);
}

void SavePutU32LE(SaveWriter* w, uint32_t value)
{
    if (!Reserve(w, 4))
        return;
    for (uint32_t i = 0; i < 4; ++i)
        PutByte(w, i, static_cast<uint8_t>(value >> (8 * i)));
    Advance(w, 4);
}

void SavePutBytes(SaveWriter* w, const void* bytes, uint32_t n)
{
    if (!Reserve(w, n))
        return;
    if (w->cursor)
        std::memcpy(w->cursor, bytes, n);
    Advance(w, n);
}

int32_t SaveGetU8(SaveReader* r)
{
    if (r->remaining < 1)
        return 0;
    // The byte is taken as signed before widening, so 0x80 reads as -128.
    const int32_t value = static_cast<int8_t>(r->cursor[0]);
    r->cursor += 1;
    r->remaining -= 1;
    return value;
}

int32_t SaveGetU16(SaveReader* r)
{
    if (r->remaining < 2)
        return 0;
    // Bytes 0xFF 0xFE make 0xFFFE, which the int16_t cast turns into -2.
    const int32_t value = static_cast<int16_t>((r->cursor[0] << 8) | r->cursor[1]);
    r->cursor += 2;
    r->remaining -= 2;
    return value;
}

uint32_t SaveGetU32(SaveReader* r)
{
    if (r->remaining < 4)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | r->cursor[i];
    r->cursor += 4;
    r->remaining -= 4;
    return value;
}

float SaveGetF32LE(SaveReader* r)
{
    if (r->remaining < 4)
        return 0.0f;
    uint32_t bits = 0;
    // Walks from the fourth byte down, so bytes 00 00 80 3F build 0x3F800000, which memcpy then
    // reinterprets as the float 1.0.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | r->cursor[i];
    r->cursor += 4;
    r->remaining -= 4;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void SaveGetBytes(SaveReader* r, void* bytes, uint32_t n)
{
    if (r->remaining < n) {
        std::memset(bytes, 0, n);
        return;
    }
    std::memcpy(bytes, r->cursor, n);
    r->cursor += n;
    r->remaining -= n;
}
