// LZHUF one-shot: arbitrary packed data from a buffer or the data image must
// never make the decoder read or write out of bounds; encoded data must come
// back exactly.
//
// Input: flags (bit 0: read through the data image, bit 1: round-trip the
// data instead), output length (u16), then the data.
#include "data/lzhuf.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/lzhuf_encoder.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.U8();
    uint32_t outLength = in.U16();
    std::span<const uint8_t> rest(in.Rest(), in.RestSize());

    if (flags & 2) {
        std::vector<uint8_t> packed = testdata::LzhufEncode(rest);
        std::unique_ptr<uint8_t[]> out(new uint8_t[rest.size() + 1]);
        uint32_t n = LzhufDecodeBuffer(packed.data(), static_cast<uint32_t>(packed.size()), out.get(),
                                       static_cast<uint32_t>(rest.size()));
        if (n != rest.size() || (n && std::memcmp(out.get(), rest.data(), n) != 0))
            fuzz::Finding();
        return 0;
    }

    std::unique_ptr<uint8_t[]> out(new uint8_t[outLength ? outLength : 1]);
    uint32_t written;
    if (flags & 1) {
        fuzz::Image image(rest.data(), rest.size());
        written = LzhufDecode(image.Address(), out.get(), outLength);
    } else {
        auto src = fuzz::ExactCopy(rest.data(), rest.size());
        written = LzhufDecodeBuffer(src.get(), static_cast<uint32_t>(rest.size()), out.get(), outLength);
    }
    if (written > outLength)
        fuzz::Finding();
    return 0;
}
