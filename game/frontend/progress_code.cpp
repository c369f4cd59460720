/*
 * Packs the player's progress into a 12-character code and reads it back. Encoding builds one
 * number from a base-5 digit for each track's course level, a base-5 digit for each cup level,
 * then one bit for each alternative bike. It XORs the number with a fixed mask, writes it as 11
 * base-29 digits, least significant first, and appends a check character computed from those
 * digits. Decoding rejects bad characters, a wrong length, a check mismatch or an out-of-range
 * value, then unpacks in reverse order. Courses only open and cup levels only rise, while the bike
 * flags are overwritten.
 */
#include "frontend/progress_code.h"

#include "frontend/game_data.h"

namespace {

const char kAlphabet[] = "BCDFGHJKLMNPQRSTVWXZ123456789";
constexpr uint64_t kBase = 29;
constexpr int kDigits = 11;
constexpr int kCodeTracks = 12;
constexpr uint64_t kFlagSpan = 8192;  // 2^13 alternative-bike bits
// Below 2^53, so that value XOR mask stays below 29^11 and the 11 digits
// carry every bit.
constexpr uint64_t kCodeMask = 0x0013A5C96F2B7D4EULL;
static_assert(kCodeMask < (uint64_t{1} << 53));

constexpr uint64_t Power(uint64_t base, int n)
{
    uint64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= base;
    return p;
}
constexpr uint64_t kValueLimit = kFlagSpan * Power(5, 17);
static_assert(kValueLimit == 6250000000000000ULL);
static_assert(Power(kBase, kDigits) > (uint64_t{1} << 53));

// Alphabet position of c (either case), or -1.
int DigitOf(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (int i = 0; i < static_cast<int>(kBase); ++i)
        if (kAlphabet[i] == c)
            return i;
    return -1;
}

char CheckCharacter(const int* digits)
{
    uint32_t sum = 0;
    for (int i = 0; i < kDigits; ++i) {
        const uint32_t c = static_cast<uint8_t>(kAlphabet[digits[i]]);
        // Weights each character's byte value by position in a cycle of 1, 2 and one half (rounded
        // down): the character C (67) adds 67, 134 or 33. The sum mod 29 picks the check
        // character.
        sum += i % 3 == 0 ? c : (i % 3 == 1 ? 2 * c : c / 2);
    }
    return kAlphabet[sum % kBase];
}

uint64_t CourseLevel(const TrackRecords& records)
{
    // Only courses 0-3 are examined: level n means course n-1 is the highest of those open, and 0
    // means none is.
    for (int course = 3; course >= 0; --course)
        if (records.courseFlags[course] != 0)
            return static_cast<uint64_t>(course) + 1;
    return 0;
}

void OpenCourses(TrackRecords* records, uint64_t level)
{
    // Level 4 opens all six courses; courses are never closed.
    const int open = level == 4 ? kCoursesPerTrack : static_cast<int>(level);
    // Level 2 opens courses 0 and 1.
    for (int course = 0; course < open; ++course)
        records->courseFlags[course] = 1;
}

}  // namespace

void EncodeProgressCode(char* text)
{
    uint64_t value = 0;
    for (int t = 0; t < kCodeTracks; ++t)
        value = value * 5 + CourseLevel(g_GameData.trackRecords[t]);
    for (int32_t level : g_GameData.cupLevel) {
        // mended: a level above 4 made a digit outside base 5 and a code
        // that decodes to other progress; levels are limited to 0..4.
        const int32_t limited = level < 0 ? 0 : (level > 4 ? 4 : level);
        value = value * 5 + static_cast<uint64_t>(limited);
    }
    for (int32_t flag : g_GameData.bikeWonFlags)
        value = value * 2 + (flag != 0 ? 1 : 0);
    value ^= kCodeMask;
    int digits[kDigits];
    for (int i = 0; i < kDigits; ++i) {
        digits[i] = static_cast<int>(value % kBase);
        text[i] = kAlphabet[digits[i]];
        value /= kBase;
    }
    text[kDigits] = CheckCharacter(digits);
    text[kProgressCodeLength] = 0;
}

int32_t DecodeProgressCode(const char* text)
{
    int digits[kProgressCodeLength];
    for (int i = 0; i < kProgressCodeLength; ++i) {
        // A terminator before the twelfth character gives -1 here, since no alphabet character is
        // zero.
        digits[i] = DigitOf(text[i]);
        if (digits[i] < 0)
            return 0;  // an unknown character, or a code cut short
    }
    // The thirteenth character must be the terminator, so longer text fails.
    if (text[kProgressCodeLength] != 0 || kAlphabet[digits[kDigits]] != CheckCharacter(digits))
        return 0;
    uint64_t x = 0;
    for (int i = kDigits - 1; i >= 0; --i)
        x = x * kBase + static_cast<uint64_t>(digits[i]);
    uint64_t value = x ^ kCodeMask;
    // Values at or above 2^13 times 5^17 cannot come from the encoder and are refused before any
    // progress changes.
    if (value >= kValueLimit)
        return 0;

    // Unpacking mirrors the packing: the bike bits come off the low end first, last model first.
    for (int model = kBikeModels - 1; model >= 0; --model) {
        g_GameData.bikeWonFlags[model] = static_cast<int32_t>(value & 1);
        value >>= 1;
    }
    for (int i = kProgressLevels - 1; i >= 0; --i) {
        const int32_t level = static_cast<int32_t>(value % 5);
        if (level > g_GameData.cupLevel[i])
            g_GameData.cupLevel[i] = level;
        value /= 5;
    }
    for (int t = kCodeTracks - 1; t >= 0; --t) {
        OpenCourses(&g_GameData.trackRecords[t], value % 5);
        value /= 5;
    }
    return 1;
}
