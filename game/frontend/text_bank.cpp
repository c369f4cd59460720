#include "frontend/text_bank.h"
#include "common/byte_order.h"

#include "console/tasker/support_lib.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/game_data.h"

uint32_t g_LanguageTag = 0;

namespace {

constexpr uint16_t kPercent = 37;
constexpr uint16_t kCarriageReturn = 13;
constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kSpace = 32;

uint16_t g_BankHandle = 0;
uint32_t g_TextCount = 0;  // ids the offset table holds
uint32_t g_BankSize = 0;   // bytes of the unpacked bank

// Turns the offset table and the texts to host order and finds how many ids
// the table holds: the texts start where the table ends.
void PrepareBank(uint8_t* bank, uint32_t size)
{
    auto* words = reinterpret_cast<uint32_t*>(bank);
    const uint32_t tableEnd = size >= 4 ? Swap32(words[0]) : 0;
    g_TextCount = (tableEnd <= size ? tableEnd : size) / 4;
    for (uint32_t i = 0; i < g_TextCount; ++i)
        words[i] = Swap32(words[i]);
    auto* chars = reinterpret_cast<uint16_t*>(bank);
    for (uint32_t i = g_TextCount * 2; i < size / 2; ++i)
        chars[i] = static_cast<uint16_t>((chars[i] >> 8) | (chars[i] << 8));
    // mended: a last text without its 0 character ran off the bank's end.
    if (size >= 2 && size / 2 > g_TextCount * 2)
        chars[size / 2 - 1] = 0;
}

void Insert(uint16_t* output, uint32_t* at, const uint16_t* text, bool flatten)
{
    if (!text) {
        AssertFail("argument text", "frontend", __LINE__);
        return;
    }
    for (; *text != 0; ++text) {
        const bool lineBreak = *text == kCarriageReturn || *text == kLineFeed;
        output[(*at)++] = flatten && lineBreak ? kSpace : *text;
    }
}

}  // namespace

uint32_t LoadTextBank(uint32_t)
{
    g_LanguageTag = 0;
    g_TextCount = 0;
    g_BankSize = 0;
    if (g_BankHandle != 0)
        HandleFree(g_BankHandle);
    g_BankHandle = PackedEntryLoad(kTextBankEntry);
    if (g_BankHandle == 0)
        return 0;
    // The handle's block may be rounded up; the bank is the entry's bytes.
    const uint32_t size = PackedEntrySize(kTextBankEntry);
    g_BankSize = size < HandleSize(g_BankHandle) ? size : HandleSize(g_BankHandle);
    PrepareBank(static_cast<uint8_t*>(HandleToPointer(g_BankHandle)), g_BankSize);
    g_LanguageTag = kEnglishLanguageTag;
    return 1;
}

void ForgetTextBank()
{
    g_BankHandle = 0;
    g_TextCount = 0;
    g_BankSize = 0;
}

uint32_t TextBankLanguage()
{
    return g_LanguageTag;
}

const uint16_t* GetText(uintptr_t id)
{
    if (id == 18)
        id = 35;
    else if (id == 31)
        id = 36;
    if (id > kTextIdLimit)
        return reinterpret_cast<const uint16_t*>(id);
    if (g_BankHandle == 0)
        return nullptr;
    const auto* bank = static_cast<const uint8_t*>(HandleToPointer(g_BankHandle));
    // mended: the id and its offset were used unchecked; an id past the table
    // or an offset outside the bank reads as no text.
    if (id >= g_TextCount)
        return nullptr;
    const uint32_t offset = reinterpret_cast<const uint32_t*>(bank)[id];
    // mended: in a bank of odd size, an offset to its last byte passed the
    // check yet began after the bank's final 0 character, so the text ran
    // on past the bank; a text must start on a whole character of it.
    if (offset % 2 != 0 || offset < g_TextCount * 4 || offset / 2 >= g_BankSize / 2)
        return nullptr;
    return reinterpret_cast<const uint16_t*>(bank + offset);
}

uint16_t* FormatText(uint16_t* output, const uint16_t* format, const uint16_t* arg1, const uint16_t* arg2,
                     const uint16_t* arg3, int32_t flatten)
{
    uint32_t at = 0;
    for (; *format != 0; ++format) {
        if (*format != kPercent) {
            output[at++] = *format;
            continue;
        }
        const uint16_t next = *++format;
        if (next == 0)
            break;  // a percent sign at the end ends the text
        if (next == kPercent)
            output[at++] = kPercent;
        else if (next == '1')
            Insert(output, &at, arg1, flatten != 0);
        else if (next == '2')
            Insert(output, &at, arg2, false);
        else if (next == '3')
            Insert(output, &at, arg3, false);
        else
            AssertFail("format character", "frontend", __LINE__);
    }
    output[at] = 0;
    return output;
}

uint16_t* FormatText1(uint16_t* output, const uint16_t* format, const uint16_t* arg1)
{
    return FormatText(output, format, arg1, nullptr, nullptr, 0);
}

uint16_t* FormatText2(uint16_t* output, const uint16_t* format, const uint16_t* arg1, const uint16_t* arg2)
{
    return FormatText(output, format, arg1, arg2, nullptr, 0);
}

uint16_t* FormatText3(uint16_t* output, const uint16_t* format, const uint16_t* arg1, const uint16_t* arg2,
                      const uint16_t* arg3)
{
    return FormatText(output, format, arg1, arg2, arg3, 0);
}

uint16_t* FormatText1Flat(uint16_t* output, const uint16_t* format, const uint16_t* arg1)
{
    return FormatText(output, format, arg1, nullptr, nullptr, 1);
}
