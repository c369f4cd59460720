// What the Huffman targets share: one symbol sent from an encoder to a
// decoder must arrive unchanged.
#pragma once

#include "data/huff.h"
#include "tools/fuzz/fuzz_input.h"

namespace fuzz {

inline void SendSymbol(HuffCoder* encoder, HuffCoder* decoder, int symbol)
{
    int count = HuffEncode(encoder, symbol);
    if (count <= 0)
        Finding();
    for (int i = count - 1; i >= 0; --i) {
        if (HuffDecodeBit(decoder, encoder->bits[i]) != (i == 0 ? 1 : 0))
            Finding();
    }
    if (HuffDecodedSymbol(decoder) != symbol)
        Finding();
}

}  // namespace fuzz
