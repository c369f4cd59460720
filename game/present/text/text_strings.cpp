/*
 * Builds and formats 16-bit texts through TextOut, a cursor that writes into a caller's buffer of
 * a given capacity and always keeps the last unit free for the terminator. The copy, append and
 * number routines each wrap their output in one cursor, write through Put and then call Finish.
 * VSprintfText16 runs the same helpers for each conversion, so a formatted number is cut off the
 * same way as a copied text.
 */
#include "present/text/text_strings.h"
#include "world/effects/effect_helpers.h"

#include <cmath>

namespace {

// A cursor that writes units while room for the terminator is left.
struct TextOut {
    uint16_t* out;
    uint32_t capacity;
    uint32_t at = 0;

    void Put(uint16_t unit)
    {
        // With capacity 4, units land at 0 to 2 and any further ones are dropped, so Finish can
        // put the terminator at 3.
        if (at + 1 < capacity)
            out[at++] = unit;
    }
    void PutText(const uint16_t* text)
    {
        for (uint32_t i = 0; text && i < kTextUnitLimit && text[i] != 0; ++i)
            Put(text[i]);
    }
    void Finish()
    {
        if (capacity > 0)
            out[at < capacity ? at : capacity - 1] = 0;
    }
};

// Digits come out least significant first and are written back in reverse; the do-while gives "0"
// for 0, and 12 slots exceed the 10 digits of any uint32_t.
void PutUnsigned(TextOut& o, uint32_t v)
{
    uint16_t digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<uint16_t>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        o.Put(digits[--n]);
}

void PutInt(TextOut& o, int32_t v)
{
    if (v < 0)
        o.Put('-');
    // The magnitude of INT32_MIN only fits unsigned.
    PutUnsigned(o, v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
}

void PutFixed2(TextOut& o, double v)
{
    // mended: the sign was carried only by the integer part, so values
    // between -1 and 0 lost it (-0.5 printed as "0.49"); the magnitude is
    // rounded and the sign written first.
    double rounded = std::floor(std::fabs(v) * 100.0 + 0.5);
    // Magnitudes past the uint32_t range print as 42949672.95.
    auto n = rounded < 4294967295.0 ? static_cast<uint32_t>(rounded) : 4294967295u;
    // A value that rounds to 0, such as -0.004 (0.4 + 0.5 floored to 0), prints "0.00" with no
    // sign; 12.5 gives n = 1250 and prints "12.50".
    if (v < 0 && n != 0)
        o.Put('-');
    PutUnsigned(o, n / 100);
    o.Put('.');
    o.Put(static_cast<uint16_t>('0' + n % 100 / 10));
    o.Put(static_cast<uint16_t>('0' + n % 10));
}

}  // namespace

void CopyText16(uint16_t* dst, const uint16_t* src, uint32_t capacity)
{
    TextOut o{dst, capacity};
    o.PutText(src);
    o.Finish();
}

void AppendText16(uint16_t* dst, const uint16_t* src, uint32_t capacity)
{
    uint32_t length = TextLength16(dst);
    // dst's length is measured against the whole capacity, so the copy gets only the units left
    // after it; a dst already at or past capacity is left untouched.
    if (length >= capacity)
        return;
    CopyText16(dst + length, src, capacity - length);
}

uint16_t TextLength16(const uint16_t* text)
{
    uint32_t n = 0;
    while (text && n < kTextUnitLimit && text[n] != 0)
        ++n;
    return static_cast<uint16_t>(n);
}

void FormatInt16(uint16_t* out, int32_t v, uint32_t capacity)
{
    TextOut o{out, capacity};
    PutInt(o, v);
    o.Finish();
}

void FormatTwoDigits16(uint16_t* out, int32_t v, uint32_t capacity)
{
    TextOut o{out, capacity};
    o.Put(static_cast<uint16_t>('0' + v / 10));
    o.Put(static_cast<uint16_t>('0' + v % 10));
    o.Finish();
}

void FormatHex16(uint16_t* out, uint32_t v, uint32_t capacity)
{
    static const char kDigits[] = "0123456789ABCDEF";
    TextOut o{out, capacity};
    o.Put('$');
    int shift = 28;
    // Leading zero digits are skipped but the last digit is always kept: 0 prints "$0", and 0x1A0
    // starts at shift 8 and prints "$1A0".
    while (shift > 0 && (v >> shift) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        o.Put(static_cast<uint16_t>(kDigits[(v >> shift) & 15]));
    o.Finish();
}

void FormatFixed2_16(uint16_t* out, double v, uint32_t capacity)
{
    TextOut o{out, capacity};
    PutFixed2(o, v);
    o.Finish();
}

void VSprintfText16(uint16_t* out, uint32_t capacity, const char* format, va_list args)
{
    TextOut o{out, capacity};
    for (const char* p = format; *p != 0; ++p) {
        if (*p != '%') {
            // Format bytes go through uint8_t, so bytes above 127 become units 128 to 255.
            o.Put(static_cast<uint8_t>(*p));
            continue;
        }
        const char c = *++p;
        // A "%" at the very end stops the copy; the text so far is still terminated by Finish.
        if (c == 0)
            break;
        switch (c) {
        case '%':
            o.Put('%');
            break;
        case 'a':
            for (const char* s = va_arg(args, const char*); s && *s != 0; ++s)
                o.Put(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(*s))));
            break;
        case 'd':
            PutInt(o, va_arg(args, int32_t));
            break;
        case 'f':
            PutFixed2(o, va_arg(args, double));
            break;
        case 'i': {
            int32_t v = va_arg(args, int32_t);
            o.Put(static_cast<uint16_t>('0' + v / 10));
            o.Put(static_cast<uint16_t>('0' + v % 10));
            break;
        }
        case 's':
            o.PutText(va_arg(args, const uint16_t*));
            break;
        default:
            break;
        }
    }
    o.Finish();
}

void SprintfText16(uint16_t* out, uint32_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VSprintfText16(out, capacity, format, args);
    va_end(args);
}
