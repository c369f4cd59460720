// Adaptive Huffman coder (the "huff" module) over an alphabet of n symbols.
//
// The adaptive coder starts from a tree holding only the escape node. A
// symbol not yet seen is sent as the escape node's path followed by the
// symbol as a fixed-width literal; it then gets a leaf of its own, split off
// the escape node. After every symbol the weights along its path grow by one,
// and the tree keeps the sibling property (nodes in order of weight, siblings
// side by side) by swapping a node with the highest-ordered node of its
// weight before the increment.
//
// HuffEncode leaves the bits of one symbol in the coder's buffer, one byte
// (0 or 1) per bit, in the order they are produced: the literal least
// significant bit first, then the path from the node up to the root. They
// are sent from the last buffer byte to the first, so the receiver sees the
// path root first and the literal most significant bit first, and feeds them
// in that order to HuffDecodeBit.
#pragma once

#include <cstdint>

struct HuffNode {
    uint32_t weight;
    HuffNode* parent;
    HuffNode* child[2];  // first (bit 0) and second (bit 1); none for a leaf
    int32_t symbol;      // a leaf's symbol; n for the escape node, -1 inside
    uint32_t order;      // place in the sibling order (the root is highest)
};

struct HuffCoder {
    int n;                // alphabet size
    int literalBits;      // width of the escape literal ...
    int literalExtra;     // ... plus one bit when n is not a power of two
    int bitCount;         // bits in the buffer
    int adaptive;         // 0 for a coder built from a saved tree
    uint8_t* bits;        // the buffer of one symbol's bits
    HuffNode* freeNodes;  // chain of unused nodes (linked through parent)
    HuffNode* escape;     // the node of symbols not yet seen
    HuffNode* root;
    HuffNode* nodes;     // the leaves of symbols 0 ... n - 1, then the rest
    HuffNode* spare;     // nodes + n
    HuffNode** byOrder;  // the nodes by their place in the sibling order
    // Decoding: the node reached, and the literal being read after an escape.
    HuffNode* decodeAt;
    int literalMode;
    int literalGot;
    uint32_t literal;
    int decoded;
};

// One node of a saved tree: indices into the saved array, -1 for none;
// symbol -1 for an inner node.
struct HuffSavedNode {
    int32_t weight;
    int32_t parent;
    int32_t left;
    int32_t right;
    int32_t symbol;
};

// A coder over n symbols (2 to 65,536) with the escape node alone; null when
// out of memory or for an alphabet outside that range.
HuffCoder* HuffCreate(int n);

// HuffCreate primed with the counts of a statistics file; an empty coder
// when the file is missing or cannot be used.
HuffCoder* HuffCreateFromStats(int n, const char* fileName);

// A coder that is not adaptive, over a saved tree of `count` nodes rooted at
// `root`; null when the nodes do not make one tree of distinct symbols.
HuffCoder* HuffCreateStatic(int n, const HuffSavedNode* nodes, int count, int root);

// Codes one symbol into the buffer and returns the number of bits in it (0
// for a symbol the coder cannot send).
int HuffEncode(HuffCoder* coder, int symbol);

void HuffUpdate(HuffCoder* coder, int symbol);

// Takes the next bit of the received stream: 1 when a symbol is complete, 0
// when more bits are needed, -1 when the bits name no symbol of the alphabet
// (the partial symbol is dropped).
int HuffDecodeBit(HuffCoder* coder, int bit);

// The symbol completed by HuffDecodeBit; updates an adaptive tree.
int HuffDecodedSymbol(HuffCoder* coder);

void HuffFree(HuffCoder* coder);

// Writes the alphabet size and every symbol's count as text ("%d " each).
bool HuffWriteStats(const HuffCoder* coder, const char* fileName);

// Reads counts written by HuffWriteStats and primes the tree with them.
// Returns 1 on success; 0 leaves the coder empty.
int HuffReadStats(HuffCoder* coder, int n, const char* fileName);
