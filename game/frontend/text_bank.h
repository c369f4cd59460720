// The text bank and the text formatter.
//
// Every text the game shows is a 16-bit text (ended by a 0 character) taken
// by id from one bank, packed entry 84. The bank is big-endian in the data;
// loading turns it to host order once, so GetText hands out texts without
// copying. Pages keep text pointers where ids are expected: a value above
// 0x10000 is taken as a pointer.
#pragma once

#include <cstdint>

inline constexpr uint32_t kTextBankEntry = 84;
inline constexpr uintptr_t kTextIdLimit = 0x10000;  // above: a pointer to a text

// The tag of the loaded bank, 0 when none is loaded.
extern uint32_t g_LanguageTag;

// Loads the bank for a language (every tag selects the one bank); 1 when
// loaded, 0 when the load failed and no bank is left.
uint32_t LoadTextBank(uint32_t tag);
// The handle heap was started afresh: the bank's handle is no longer its
// own, and the next load must not free it.
void ForgetTextBank();
uint32_t TextBankLanguage();
// The text of an id, the pointer itself for a value above 0x10000, or null.
const uint16_t* GetText(uintptr_t id);

// Copies format into output, "%1".."%3" taking the argument texts and "%%"
// a percent sign; with flatten, line breaks of argument 1 become spaces.
// The caller sizes output for the texts it formats.
uint16_t* FormatText(uint16_t* output, const uint16_t* format, const uint16_t* arg1, const uint16_t* arg2,
                     const uint16_t* arg3, int32_t flatten);
uint16_t* FormatText1(uint16_t* output, const uint16_t* format, const uint16_t* arg1);
uint16_t* FormatText2(uint16_t* output, const uint16_t* format, const uint16_t* arg1, const uint16_t* arg2);
uint16_t* FormatText3(uint16_t* output, const uint16_t* format, const uint16_t* arg1, const uint16_t* arg2,
                      const uint16_t* arg3);
uint16_t* FormatText1Flat(uint16_t* output, const uint16_t* format, const uint16_t* arg1);
