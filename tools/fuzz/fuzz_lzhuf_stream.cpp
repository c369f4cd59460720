// Streaming LZHUF: reading any number of bytes of arbitrary data stays in
// bounds, ends when the input does, and gives the same bytes as the one-shot
// decoder.
//
// Input: flags (bit 0: read through the data image), bytes to read (u16),
// then the data.
#include "data/lzhuf.h"
#include "tools/fuzz/fuzz_input.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    uint32_t count = in.U16();
    auto src = fuzz::ExactCopy(in.Rest(), in.RestSize());
    auto srcSize = static_cast<uint32_t>(in.RestSize());

    std::vector<uint8_t> streamed;
    {
        std::unique_ptr<fuzz::Image> image;
        if (flags & 1) {
            image = std::make_unique<fuzz::Image>(src.get(), srcSize);
            LzhufStreamOpen(image->Address());
        } else {
            LzhufStreamOpenBuffer(src.get(), srcSize);
        }
        for (uint32_t i = 0; i < count && !LzhufStreamEnded(); ++i) {
            uint8_t c = LzhufStreamGetByte();
            if (!LzhufStreamEnded())
                streamed.push_back(c);
        }
    }
    std::unique_ptr<uint8_t[]> out(new uint8_t[count ? count : 1]);
    uint32_t written = LzhufDecodeBuffer(src.get(), srcSize, out.get(), count);
    if (written > count || written != streamed.size() ||
        (written && std::memcmp(out.get(), streamed.data(), written) != 0))
        fuzz::Finding();
    return 0;
}
