// The Huffman coder: arbitrary bits fed to a decoder, symbol sequences sent
// through an encoder and a decoder, and saved trees built from arbitrary
// nodes must stay in bounds; sent symbols must arrive unchanged.
//
// Input: alphabet size (u16, taken modulo 2,000, plus 2), what to do (0:
// decode the rest as bits, 1: send the rest as u16 symbols, 2: build a saved
// tree from the rest and decode bits with it), then the data.
#include "tools/fuzz/fuzz_huff.h"

#include <vector>

namespace {

void DecodeBits(HuffCoder* decoder, fuzz::Input& in)
{
    while (in.RestSize() > 0) {
        uint8_t byte = in.U8();
        for (int b = 7; b >= 0; --b) {
            int done = HuffDecodeBit(decoder, (byte >> b) & 1);
            if (done < -1 || done > 1)
                fuzz::Finding();
            if (done == 1) {
                int symbol = HuffDecodedSymbol(decoder);
                if (symbol < 0 || symbol >= decoder->n)
                    fuzz::Finding();
            }
        }
    }
}

void SendSymbols(int n, fuzz::Input& in)
{
    HuffCoder* encoder = HuffCreate(n);
    HuffCoder* decoder = HuffCreate(n);
    while (encoder && decoder && in.RestSize() >= 2)
        fuzz::SendSymbol(encoder, decoder, in.U16() % n);
    HuffFree(encoder);
    HuffFree(decoder);
}

void SavedTree(int n, fuzz::Input& in)
{
    int count = in.U8();
    int root = in.U8();
    std::vector<HuffSavedNode> nodes(static_cast<size_t>(count));
    for (HuffSavedNode& node : nodes) {
        node.weight = in.U8();
        node.parent = static_cast<int8_t>(in.U8());
        node.left = static_cast<int8_t>(in.U8());
        node.right = static_cast<int8_t>(in.U8());
        node.symbol = static_cast<int8_t>(in.U8());
    }
    HuffCoder* coder = HuffCreateStatic(n, nodes.data(), count, root);
    if (!coder)
        return;
    DecodeBits(coder, in);
    HuffFree(coder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    int n = in.U16() % 2000 + 2;
    switch (in.U8() % 3) {
    case 0: {
        HuffCoder* decoder = HuffCreate(n);
        if (decoder)
            DecodeBits(decoder, in);
        HuffFree(decoder);
        break;
    }
    case 1:
        SendSymbols(n, in);
        break;
    default:
        SavedTree(n % 130 + 2, in);
        break;
    }
    return 0;
}
