// The progress code: the open courses of the first 12 tracks, the five
// progress levels and the 13 alternative-bike flags packed into one number,
// hidden by a fixed mask and written as 11 base-29 digits (least significant
// first) and a check character, for the player to carry by hand.
#pragma once

#include <cstdint>

inline constexpr int kProgressCodeLength = 12;
// A code as written: its characters and the terminating zero.
using ProgressCode = char[kProgressCodeLength + 1];

// Writes the 12 characters and a terminating zero into text (a ProgressCode's
// 13 bytes at least).
void EncodeProgressCode(char* text);
// 1 and the progress merged into g_GameData when text is a valid code;
// 0 and nothing changed otherwise. Letters may be typed in either case.
int32_t DecodeProgressCode(const char* text);
