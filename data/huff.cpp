#include "data/huff.h"

#include "console/debug_print.h"
#include "data/codec_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxSymbols = 65536;

int NodeCount(int n)
{
    // mended: room for an inner node per symbol plus the escape leaf, which
    // stays after every symbol has been seen (2n - 1 nodes ran short by two).
    return 2 * n + 1;
}

int LiteralWidth(const HuffCoder* coder)
{
    return coder->literalBits + coder->literalExtra;
}

bool IsLeaf(const HuffNode* node)
{
    return !node->child[0];
}

bool Seen(const HuffNode* leaf)
{
    return leaf->parent != nullptr;
}

HuffNode* TakeNode(HuffCoder* coder)
{
    HuffNode* node = coder->freeNodes;
    coder->freeNodes = node->parent;
    *node = {0, nullptr, {nullptr, nullptr}, -1, 0};
    return node;
}

void ResetDecoding(HuffCoder* coder)
{
    coder->decodeAt = nullptr;
    coder->literalMode = 0;
    coder->literalGot = 0;
    coder->literal = 0;
}

// The tree of a fresh coder: the escape node alone, at the top of the order.
void ResetTree(HuffCoder* coder)
{
    int n = coder->n;
    for (int s = 0; s < n; ++s)
        coder->nodes[s] = {0, nullptr, {nullptr, nullptr}, s, 0};
    coder->freeNodes = nullptr;
    for (int i = NodeCount(n) - 1; i >= n; --i) {
        coder->nodes[i].parent = coder->freeNodes;
        coder->freeNodes = &coder->nodes[i];
    }
    std::memset(coder->byOrder, 0, sizeof(HuffNode*) * static_cast<size_t>(NodeCount(n)));
    HuffNode* escape = TakeNode(coder);
    escape->symbol = n;
    escape->order = static_cast<uint32_t>(NodeCount(n) - 1);
    coder->byOrder[escape->order] = escape;
    coder->escape = escape;
    coder->root = escape;
    coder->bitCount = 0;
    ResetDecoding(coder);
}

// A new symbol's leaf and a new escape node become the two children of the
// old escape node, just below it in the order.
void SplitEscape(HuffCoder* coder, int symbol)
{
    HuffNode* inner = coder->escape;
    HuffNode* escape = TakeNode(coder);
    HuffNode* leaf = &coder->nodes[symbol];
    uint32_t k = inner->order;
    *escape = {0, inner, {nullptr, nullptr}, coder->n, k - 2};
    *leaf = {0, inner, {nullptr, nullptr}, symbol, k - 1};
    inner->symbol = -1;
    inner->child[0] = escape;
    inner->child[1] = leaf;
    coder->byOrder[k - 2] = escape;
    coder->byOrder[k - 1] = leaf;
    coder->escape = escape;
}

// Exchanges two subtrees, in the tree and in the order.
void SwapNodes(HuffCoder* coder, HuffNode* a, HuffNode* b)
{
    HuffNode* pa = a->parent;
    HuffNode* pb = b->parent;
    int ia = pa->child[1] == a;
    int ib = pb->child[1] == b;
    pa->child[ia] = b;
    pb->child[ib] = a;
    a->parent = pb;
    b->parent = pa;
    std::swap(a->order, b->order);
    coder->byOrder[a->order] = a;
    coder->byOrder[b->order] = b;
}

HuffCoder* NewCoder(int n)
{
    if (n < 2 || n > kMaxSymbols)
        return nullptr;
    auto* coder = static_cast<HuffCoder*>(CodecAlloc(sizeof(HuffCoder)));
    if (!coder)
        return nullptr;
    std::memset(coder, 0, sizeof *coder);
    coder->n = n;
    while ((2 << coder->literalBits) <= n)
        ++coder->literalBits;
    coder->literalExtra = (n & (n - 1)) != 0;
    size_t nodes = static_cast<size_t>(NodeCount(n));
    coder->nodes = static_cast<HuffNode*>(CodecAlloc(sizeof(HuffNode) * nodes));
    coder->byOrder = static_cast<HuffNode**>(CodecAlloc(sizeof(HuffNode*) * nodes));
    // mended: the buffer holds the longest path (one bit per leaf but one)
    // plus the escape literal, where n bytes could be passed.
    coder->bits = static_cast<uint8_t*>(CodecAlloc(static_cast<size_t>(n + 1 + LiteralWidth(coder))));
    if (!coder->nodes || !coder->byOrder || !coder->bits) {
        HuffFree(coder);
        return nullptr;
    }
    coder->spare = coder->nodes + n;
    ResetTree(coder);
    return coder;
}

// Builds a tree with the sibling property from counts: the escape node and
// the counted leaves, merged two lowest at a time; the order in which nodes
// leave the two queues is the sibling order.
bool PrimeTree(HuffCoder* coder, const int32_t* counts)
{
    int n = coder->n;
    ResetTree(coder);
    size_t slots = static_cast<size_t>(NodeCount(n));
    auto** scratch = static_cast<HuffNode**>(CodecAlloc(sizeof(HuffNode*) * slots * 2));
    if (!scratch)
        return false;
    HuffNode** leaves = scratch;         // escape, then leaves by weight
    HuffNode** inner = scratch + slots;  // inner nodes as they are made
    HuffNode** sequence = coder->byOrder;
    int m = 0;
    leaves[m++] = coder->escape;
    for (int s = 0; s < n; ++s) {
        if (counts[s] > 0) {
            coder->nodes[s].weight = static_cast<uint32_t>(counts[s]);
            leaves[m++] = &coder->nodes[s];
        }
    }
    std::stable_sort(leaves + 1, leaves + m,
                     [](const HuffNode* a, const HuffNode* b) { return a->weight < b->weight; });

    int li = 0, ii = 0, made = 0, placed = 0;
    auto popLowest = [&]() {
        if (ii < made && (li >= m || inner[ii]->weight < leaves[li]->weight))
            return inner[ii++];
        return leaves[li++];
    };
    std::memset(coder->byOrder, 0, sizeof(HuffNode*) * slots);
    while ((m - li) + (made - ii) > 1) {
        HuffNode* x = popLowest();
        HuffNode* y = popLowest();
        HuffNode* p = TakeNode(coder);
        p->weight = x->weight + y->weight;
        p->child[0] = x;
        p->child[1] = y;
        x->parent = y->parent = p;
        sequence[placed++] = x;
        sequence[placed++] = y;
        inner[made++] = p;
    }
    HuffNode* root = popLowest();
    sequence[placed++] = root;
    // Number the sequence so that the root is at the top and the escape node
    // leaves room below it for the symbols still to come.
    uint32_t base = static_cast<uint32_t>(slots) - static_cast<uint32_t>(placed);
    std::memmove(coder->byOrder + base, coder->byOrder, sizeof(HuffNode*) * static_cast<size_t>(placed));
    std::memset(coder->byOrder, 0, sizeof(HuffNode*) * base);
    for (uint32_t o = base; o < slots; ++o)
        coder->byOrder[o]->order = o;
    coder->root = root;
    CodecFree(scratch);
    return true;
}

}  // namespace

HuffCoder* HuffCreate(int n)
{
    HuffCoder* coder = NewCoder(n);
    if (coder)
        coder->adaptive = 1;
    return coder;
}

HuffCoder* HuffCreateFromStats(int n, const char* fileName)
{
    HuffCoder* coder = HuffCreate(n);
    if (!coder)
        return nullptr;
    FILE* file = std::fopen(fileName, "r");
    if (!file) {
        DebugPrintf("huff: Warning: no stats file found, assuming empty\n");
        return coder;
    }
    std::fclose(file);
    HuffReadStats(coder, n, fileName);
    return coder;
}

HuffCoder* HuffCreateStatic(int n, const HuffSavedNode* saved, int count, int root)
{
    if (n < 2 || n > kMaxSymbols || count < 3 || count > 2 * n - 1 || root < 0 || root >= count ||
        saved[root].parent != -1)
        return nullptr;
    HuffCoder* coder = NewCoder(n);
    if (!coder)
        return nullptr;
    size_t slots = static_cast<size_t>(count);
    auto** made = static_cast<HuffNode**>(CodecAlloc(sizeof(HuffNode*) * slots));
    auto* stack = static_cast<int32_t*>(CodecAlloc(sizeof(int32_t) * slots));
    bool ok = made && stack && !(saved[root].left < 0 && saved[root].right < 0);
    if (ok) {
        std::memset(made, 0, sizeof(HuffNode*) * slots);
        // mended: the saved tree is checked before it is used. Walking from
        // the root, every node must be reached exactly once, through a parent
        // that it names, and leaves must hold distinct symbols of the
        // alphabet.
        coder->escape = nullptr;
        int top = 0, reached = 0;
        stack[top++] = root;
        while (ok && top > 0) {
            int i = stack[--top];
            const HuffSavedNode& s = saved[i];
            ++reached;
            if (s.left < 0 && s.right < 0) {
                ok = s.symbol >= 0 && s.symbol < n && !Seen(&coder->nodes[s.symbol]);
                if (ok) {
                    made[i] = &coder->nodes[s.symbol];
                    made[i]->weight = static_cast<uint32_t>(s.weight);
                }
            } else {
                ok = s.left >= 0 && s.left < count && s.right >= 0 && s.right < count && !made[s.left] &&
                     !made[s.right] && s.left != s.right && saved[s.left].parent == i &&
                     saved[s.right].parent == i && s.left != root && s.right != root;
                if (ok) {
                    made[i] = TakeNode(coder);
                    made[i]->weight = static_cast<uint32_t>(s.weight);
                    stack[top++] = s.left;
                    stack[top++] = s.right;
                }
            }
            if (ok && i != root) {
                HuffNode* parent = made[saved[i].parent];
                int side = saved[saved[i].parent].right == i;
                parent->child[side] = made[i];
                made[i]->parent = parent;
            } else if (ok) {
                coder->root = made[i];
            }
        }
        ok = ok && reached == count;
    }
    CodecFree(made);
    CodecFree(stack);
    if (!ok) {
        HuffFree(coder);
        return nullptr;
    }
    return coder;
}

int HuffEncode(HuffCoder* coder, int symbol)
{
    coder->bitCount = 0;
    // mended: a symbol outside the alphabet is not coded.
    if (symbol < 0 || symbol >= coder->n)
        return 0;
    HuffNode* from = &coder->nodes[symbol];
    if (!Seen(from)) {
        if (!coder->adaptive)
            return 0;
        for (int i = 0; i < LiteralWidth(coder); ++i)
            coder->bits[coder->bitCount++] = static_cast<uint8_t>((symbol >> i) & 1);
        from = coder->escape;
    }
    for (const HuffNode* node = from; node->parent; node = node->parent)
        coder->bits[coder->bitCount++] = node->parent->child[1] == node;
    int count = coder->bitCount;
    if (coder->adaptive)
        HuffUpdate(coder, symbol);
    return count;
}

void HuffUpdate(HuffCoder* coder, int symbol)
{
    if (!coder->adaptive || symbol < 0 || symbol >= coder->n)
        return;
    HuffNode* node = &coder->nodes[symbol];
    if (!Seen(node))
        SplitEscape(coder, symbol);
    uint32_t top = static_cast<uint32_t>(NodeCount(coder->n) - 1);
    for (; node; node = node->parent) {
        uint32_t o = node->order;
        while (o < top && coder->byOrder[o + 1]->weight == node->weight)
            ++o;
        HuffNode* leader = coder->byOrder[o];
        if (leader != node && leader != node->parent)
            SwapNodes(coder, node, leader);
        ++node->weight;
    }
}

int HuffDecodeBit(HuffCoder* coder, int bit)
{
    bit &= 1;
    if (!coder->decodeAt) {
        coder->decodeAt = coder->root;
        coder->literalMode = coder->root == coder->escape;
    }
    if (coder->literalMode) {
        coder->literal = coder->literal << 1 | static_cast<uint32_t>(bit);
        if (++coder->literalGot < LiteralWidth(coder))
            return 0;
        uint32_t symbol = coder->literal;
        ResetDecoding(coder);
        // mended: a literal names a symbol of the alphabet not yet seen, or
        // the bits came from no matching encoder; it never indexes a leaf
        // past the alphabet.
        if (symbol >= static_cast<uint32_t>(coder->n) || Seen(&coder->nodes[symbol]))
            return -1;
        coder->decoded = static_cast<int>(symbol);
        return 1;
    }
    HuffNode* next = coder->decodeAt->child[bit];
    if (!next) {
        ResetDecoding(coder);
        return -1;
    }
    coder->decodeAt = next;
    if (next == coder->escape) {
        coder->literalMode = 1;
        return 0;
    }
    if (!IsLeaf(next))
        return 0;
    coder->decoded = next->symbol;
    ResetDecoding(coder);
    return 1;
}

int HuffDecodedSymbol(HuffCoder* coder)
{
    int symbol = coder->decoded;
    ResetDecoding(coder);
    if (coder->adaptive)
        HuffUpdate(coder, symbol);
    return symbol;
}

void HuffFree(HuffCoder* coder)
{
    if (!coder)
        return;
    CodecFree(coder->nodes);
    CodecFree(coder->byOrder);
    CodecFree(coder->bits);
    CodecFree(coder);
}

bool HuffWriteStats(const HuffCoder* coder, const char* fileName)
{
    FILE* file = std::fopen(fileName, "w");
    if (!file) {
        DebugPrintf("huff: Fopen failed on stats file");
        return false;
    }
    std::fprintf(file, "%d ", coder->n);
    for (int s = 0; s < coder->n; ++s)
        std::fprintf(file, "%d ", static_cast<int>(coder->nodes[s].weight));
    return std::fclose(file) == 0;
}

int HuffReadStats(HuffCoder* coder, int n, const char* fileName)
{
    if (!coder->adaptive)
        return 0;
    FILE* file = std::fopen(fileName, "r");
    if (!file) {
        DebugPrintf("huff: Failed opening stats file");
        return 0;
    }
    int size = 0;
    if (std::fscanf(file, "%d", &size) != 1) {
        DebugPrintf("huff: Illegal stats file\n");
        std::fclose(file);
        return 0;
    }
    if (size != n || n != coder->n) {
        DebugPrintf("huff: Inconsistent alphabet size\n");
        std::fclose(file);
        return 0;
    }
    auto* counts = static_cast<int32_t*>(CodecAlloc(sizeof(int32_t) * static_cast<size_t>(n)));
    bool ok = counts != nullptr;
    uint64_t total = 0;
    for (int s = 0; ok && s < n; ++s) {
        int c = 0;
        ok = std::fscanf(file, "%d", &c) == 1 && c >= 0;
        if (ok) {
            counts[s] = c;
            total += static_cast<uint64_t>(c);
        }
    }
    std::fclose(file);
    // mended: negative counts and totals the weights cannot hold are refused.
    ok = ok && total <= 0xFFFFFFFFu;
    if (!ok)
        DebugPrintf("huff: Illegal stats file\n");
    ok = ok && PrimeTree(coder, counts);
    CodecFree(counts);
    if (!ok) {
        ResetTree(coder);
        return 0;
    }
    return 1;
}
