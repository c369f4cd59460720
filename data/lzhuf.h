// LZHUF decoder: LZSS with adaptive Huffman coding of literals and lengths.
//
// 314 symbols (256 literals, then match lengths 3 to 60 as 256 to 313) are
// coded by an adaptive Huffman tree of 627 nodes that both ends update after
// every symbol and rebuild when the root's frequency reaches 0x8000. A match
// is followed by its distance back from the write position, less one: 6 high
// bits by a fixed prefix code, then 6 low bits. Bits are read from the most
// significant end of big-endian 32-bit words. The 4,096-byte ring starts as
// zeros with the write position at 4,036.
//
// The one-shot and the streaming decoder share the tree and the ring: a
// stream must be read to its end before a one-shot decode runs.
#pragma once

#include <cstdint>

inline constexpr int kLzhufSymbols = 314;   // 256 literals + 58 match lengths
inline constexpr int kLzhufTreeSize = 627;  // nodes; the root is the last
inline constexpr uint32_t kLzhufMaxFreq = 0x8000;

// Decodes the LZHUF data at romAddress in the data image into dst, writing at
// most outLength bytes; reads at most up to the end of the image. Returns the
// bytes written: outLength, or fewer when the input ended first.
uint32_t LzhufDecode(uint32_t romAddress, void* dst, uint32_t outLength);

// The same call under the name the track loader uses.
uint32_t RomLzhufLoad(uint32_t romAddress, void* dst, uint32_t outLength);

// The same decoder over a host buffer of srcLength bytes.
uint32_t LzhufDecodeBuffer(const void* src, uint32_t srcLength, void* dst, uint32_t outLength);

// Opens the byte-by-byte decoder over the data image at romAddress.
void LzhufStreamOpen(uint32_t romAddress);

// Opens the byte-by-byte decoder over a host buffer.
void LzhufStreamOpenBuffer(const void* src, uint32_t srcLength);

// The next decoded byte. It has no output limit: the caller stops reading.
// Once the input has ended it returns 0 and LzhufStreamEnded turns true.
uint8_t LzhufStreamGetByte();
bool LzhufStreamEnded();

// The adaptive model: a fresh tree, and the update after one symbol.
void LzhufStartTree();
void LzhufUpdate(int symbol);
