#include "data/lzhuf.h"

#include "data/rom_stream.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t kRingSize = 4096;
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr uint32_t kLongestMatch = 60;
constexpr int kThreshold = 2;
constexpr int T = kLzhufTreeSize;
constexpr int R = T - 1;  // the root

// The adaptive tree. freq is kept in ascending order with a sentinel at the
// end; son[i] is node i's first child (its second is son[i] + 1), or the
// symbol + T for a leaf; prnt maps nodes and leaves (symbol + T) to parents.
uint16_t g_Freq[T + 1];
uint16_t g_Prnt[T + kLzhufSymbols];
uint16_t g_Son[T];

uint8_t g_LzhufRing[kRingSize];
uint32_t g_LzhufWritePos;

RomStream g_LzhufStream;
uint32_t g_BitBuffer;
int g_BitCount;
bool g_InputEnded;

// The pending match of the streaming decoder.
uint32_t g_PendingStart;
uint32_t g_PendingLength;
uint32_t g_PendingGiven;

struct PositionTables {
    std::array<uint8_t, 256> code;  // high 6 bits of the position
    std::array<uint8_t, 256> len;   // bits taken by the prefix code + 2
};

// The decode tables of the fixed prefix code, built from how many bytes
// share each value: 32 bytes decode to 0, 16 each to 1-3, 8 each to 4-11,
// 4 each to 12-23, 2 each to 24-47 and 1 each to 48-63.
constexpr PositionTables MakePositionTables()
{
    struct Run {
        int first, last, bytesEach, len;
    };
    constexpr Run runs[] = {{0, 0, 32, 3},  {1, 3, 16, 4},  {4, 11, 8, 5},
                            {12, 23, 4, 6}, {24, 47, 2, 7}, {48, 63, 1, 8}};
    PositionTables t{};
    int i = 0;
    for (const Run& run : runs) {
        for (int v = run.first; v <= run.last; ++v) {
            for (int k = 0; k < run.bytesEach; ++k, ++i) {
                t.code[i] = static_cast<uint8_t>(v);
                t.len[i] = static_cast<uint8_t>(run.len);
            }
        }
    }
    return t;
}
constexpr PositionTables kPosition = MakePositionTables();

void Reconstruct()
{
    // Gather the leaves in the lower half, halving their frequencies.
    int j = 0;
    for (int i = 0; i < T; ++i) {
        if (g_Son[i] >= T) {
            g_Freq[j] = static_cast<uint16_t>((g_Freq[i] + 1) / 2);
            g_Son[j] = g_Son[i];
            ++j;
        }
    }
    // Pair nodes into parents, inserting each parent in frequency order.
    for (int i = 0, p = kLzhufSymbols; p < T; i += 2, ++p) {
        uint16_t f = static_cast<uint16_t>(g_Freq[i] + g_Freq[i + 1]);
        g_Freq[p] = f;
        int k = p - 1;
        while (f < g_Freq[k])
            --k;
        ++k;
        size_t moved = static_cast<size_t>(p - k) * sizeof(uint16_t);
        std::memmove(&g_Freq[k + 1], &g_Freq[k], moved);
        g_Freq[k] = f;
        std::memmove(&g_Son[k + 1], &g_Son[k], moved);
        g_Son[k] = static_cast<uint16_t>(i);
    }
    for (int i = 0; i < T; ++i) {
        int k = g_Son[i];
        g_Prnt[k] = static_cast<uint16_t>(i);
        if (k < T)
            g_Prnt[k + 1] = static_cast<uint16_t>(i);
    }
}

void ResetDecoder()
{
    LzhufStartTree();
    g_BitBuffer = 0;
    g_BitCount = 0;
    g_InputEnded = false;
    // mended: the whole ring is cleared (not only the bytes below the write
    // position), so a match into the ring's tail never yields bytes left
    // over from an earlier decode.
    std::memset(g_LzhufRing, 0, sizeof g_LzhufRing);
    g_LzhufWritePos = kRingSize - kLongestMatch;
    g_PendingStart = g_PendingLength = g_PendingGiven = 0;
}

void LoadWord()
{
    int b0 = RomStreamByte(&g_LzhufStream);
    if (b0 < 0) {
        g_InputEnded = true;
        g_BitBuffer = 0;
        g_BitCount = 32;
        return;
    }
    // mended: a last word that the input only partly holds is completed with
    // zeros instead of being read past the end of the input.
    uint32_t word = static_cast<uint32_t>(b0) << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        int b = RomStreamByte(&g_LzhufStream);
        if (b < 0)
            break;
        word |= static_cast<uint32_t>(b) << shift;
    }
    g_BitBuffer = word;
    g_BitCount = 32;
}

uint32_t GetBit()
{
    if (g_BitCount == 0)
        LoadWord();
    uint32_t bit = g_BitBuffer >> 31;
    g_BitBuffer <<= 1;
    --g_BitCount;
    return bit;
}

uint32_t GetByte()
{
    if (g_BitCount >= 8) {
        uint32_t byte = g_BitBuffer >> 24;
        g_BitBuffer <<= 8;
        g_BitCount -= 8;
        return byte;
    }
    // Take what is left of this word and the rest from the next.
    int have = g_BitCount;
    uint32_t high = have ? g_BitBuffer >> (32 - have) : 0;
    int need = 8 - have;
    LoadWord();
    uint32_t low = g_BitBuffer >> (32 - need);
    g_BitBuffer <<= need;
    g_BitCount -= need;
    return (high << need) | low;
}

int DecodeChar()
{
    uint32_t c = g_Son[R];
    while (c < static_cast<uint32_t>(T))
        c = g_Son[c + GetBit()];
    int symbol = static_cast<int>(c) - T;
    LzhufUpdate(symbol);
    return symbol;
}

uint32_t DecodePosition()
{
    uint32_t i = GetByte();
    uint32_t high = static_cast<uint32_t>(kPosition.code[i]) << 6;
    for (int j = kPosition.len[i] - 2; j > 0; --j)
        i = (i << 1) | GetBit();
    return high | (i & 0x3F);
}

void PutRing(uint8_t c)
{
    g_LzhufRing[g_LzhufWritePos] = c;
    g_LzhufWritePos = (g_LzhufWritePos + 1) & kRingMask;
}

uint32_t LzhufRun(uint8_t* out, uint32_t outLength)
{
    ResetDecoder();
    uint32_t written = 0;
    while (written < outLength) {
        int symbol = DecodeChar();
        if (g_InputEnded)
            break;
        if (symbol < 256) {
            out[written++] = static_cast<uint8_t>(symbol);
            PutRing(static_cast<uint8_t>(symbol));
            continue;
        }
        uint32_t position = DecodePosition();
        if (g_InputEnded)
            break;
        uint32_t start = (g_LzhufWritePos - position - 1) & kRingMask;
        uint32_t length = static_cast<uint32_t>(symbol - 255 + kThreshold);
        for (uint32_t k = 0; k < length && written < outLength; ++k) {
            uint8_t c = g_LzhufRing[(start + k) & kRingMask];
            out[written++] = c;
            PutRing(c);
        }
    }
    RomStreamWait();
    return written;
}

}  // namespace

void LzhufStartTree()
{
    for (int i = 0; i < kLzhufSymbols; ++i) {
        g_Freq[i] = 1;
        g_Son[i] = static_cast<uint16_t>(i + T);
        g_Prnt[i + T] = static_cast<uint16_t>(i);
    }
    for (int i = 0, j = kLzhufSymbols; j <= R; i += 2, ++j) {
        g_Freq[j] = static_cast<uint16_t>(g_Freq[i] + g_Freq[i + 1]);
        g_Son[j] = static_cast<uint16_t>(i);
        g_Prnt[i] = g_Prnt[i + 1] = static_cast<uint16_t>(j);
    }
    g_Freq[T] = 0xFFFF;
    g_Prnt[R] = 0;
}

void LzhufUpdate(int symbol)
{
    if (g_Freq[R] == kLzhufMaxFreq)
        Reconstruct();
    int c = g_Prnt[symbol + T];
    do {
        uint16_t k = ++g_Freq[c];
        // A node that now outweighs the next one swaps with the last node of
        // lower frequency, which keeps the frequencies in order.
        int l = c + 1;
        if (k > g_Freq[l]) {
            while (k > g_Freq[++l]) {
            }
            --l;
            g_Freq[c] = g_Freq[l];
            g_Freq[l] = k;

            int i = g_Son[c];
            g_Prnt[i] = static_cast<uint16_t>(l);
            if (i < T)
                g_Prnt[i + 1] = static_cast<uint16_t>(l);

            int j = g_Son[l];
            g_Son[l] = static_cast<uint16_t>(i);
            g_Prnt[j] = static_cast<uint16_t>(c);
            if (j < T)
                g_Prnt[j + 1] = static_cast<uint16_t>(c);
            g_Son[c] = static_cast<uint16_t>(j);
            c = l;
        }
        c = g_Prnt[c];
    } while (c != 0);
}

uint32_t LzhufDecode(uint32_t romAddress, void* dst, uint32_t outLength)
{
    RomStreamOpen(&g_LzhufStream, romAddress, kRomStreamUnlimited);
    return LzhufRun(static_cast<uint8_t*>(dst), outLength);
}

uint32_t RomLzhufLoad(uint32_t romAddress, void* dst, uint32_t outLength)
{
    return LzhufDecode(romAddress, dst, outLength);
}

uint32_t LzhufDecodeBuffer(const void* src, uint32_t srcLength, void* dst, uint32_t outLength)
{
    RomStreamOpenBuffer(&g_LzhufStream, src, srcLength);
    return LzhufRun(static_cast<uint8_t*>(dst), outLength);
}

void LzhufStreamOpen(uint32_t romAddress)
{
    RomStreamOpen(&g_LzhufStream, romAddress, kRomStreamUnlimited);
    ResetDecoder();
}

void LzhufStreamOpenBuffer(const void* src, uint32_t srcLength)
{
    RomStreamOpenBuffer(&g_LzhufStream, src, srcLength);
    ResetDecoder();
}

uint8_t LzhufStreamGetByte()
{
    if (g_PendingGiven >= g_PendingLength) {
        if (g_InputEnded)
            return 0;
        int symbol = DecodeChar();
        if (g_InputEnded)
            return 0;
        if (symbol < 256) {
            PutRing(static_cast<uint8_t>(symbol));
            return static_cast<uint8_t>(symbol);
        }
        uint32_t position = DecodePosition();
        if (g_InputEnded)
            return 0;
        g_PendingStart = (g_LzhufWritePos - position - 1) & kRingMask;
        g_PendingLength = static_cast<uint32_t>(symbol - 255 + kThreshold);
        g_PendingGiven = 0;
    }
    uint8_t c = g_LzhufRing[(g_PendingStart + g_PendingGiven) & kRingMask];
    ++g_PendingGiven;
    PutRing(c);
    return c;
}

bool LzhufStreamEnded()
{
    return g_InputEnded;
}
