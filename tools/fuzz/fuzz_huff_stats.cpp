// The Huffman statistics file: any file primes a coder or leaves it empty,
// and the coder then sends symbols that arrive unchanged.
//
// Input: alphabet size (u16, taken modulo 600, plus 2), then the file.
#include "tools/fuzz/fuzz_files.h"
#include "tools/fuzz/fuzz_huff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    int n = in.U16() % 600 + 2;
    static const std::string path = (fuzz::ScratchDir() / "stats").string();
    fuzz::WriteFile(path, in.Rest(), in.RestSize());

    HuffCoder* encoder = HuffCreateFromStats(n, path.c_str());
    HuffCoder* decoder = HuffCreateFromStats(n, path.c_str());
    if (!encoder || !decoder)
        fuzz::Finding();
    for (int i = 0; i < 40; ++i)
        fuzz::SendSymbol(encoder, decoder, (i * 37) % n);
    HuffFree(encoder);
    HuffFree(decoder);
    return 0;
}
