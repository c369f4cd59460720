// 16-bit text operations and the small 16-bit formatter of the text printer.
//
// Texts are u16 units ended by a 0 unit. Every routine that writes takes the
// capacity of its output in units (terminator included) and cuts what does
// not fit, so a long text can never run past a buffer; every routine that
// reads stops after kTextUnitLimit units even when a terminator is missing.
#pragma once

#include <cstdarg>
#include <cstdint>

inline constexpr uint32_t kTextUnitLimit = 0xFFFF;
// Room for any number the formatters print.
inline constexpr uint32_t kNumberTextUnits = 24;

// Copies src with its terminator; a null src gives an empty text.
void CopyText16(uint16_t* dst, const uint16_t* src, uint32_t capacity);
// Copies src over dst's terminator.
void AppendText16(uint16_t* dst, const uint16_t* src, uint32_t capacity);
// Units before the terminator (at most kTextUnitLimit); 0 for null.
uint16_t TextLength16(const uint16_t* text);

// Signed decimal, "-" first for negatives, no zero fill.
void FormatInt16(uint16_t* out, int32_t v, uint32_t capacity);
// Exactly two digits, '0' + v / 10 and '0' + v % 10 (meant for 0 to 99).
void FormatTwoDigits16(uint16_t* out, int32_t v, uint32_t capacity);
// "$" and upper-case hexadecimal digits without leading zeros.
void FormatHex16(uint16_t* out, uint32_t v, uint32_t capacity);
// Two decimals, rounded half away from zero.
void FormatFixed2_16(uint16_t* out, double v, uint32_t capacity);

// Copies the ASCII format unit by unit with the conversions %% %a %d %f %i
// %s; any other character after "%" is dropped with it.
void SprintfText16(uint16_t* out, uint32_t capacity, const char* format, ...);
void VSprintfText16(uint16_t* out, uint32_t capacity, const char* format, va_list args);
