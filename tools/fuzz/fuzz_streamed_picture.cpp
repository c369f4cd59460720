// Streamed pictures: any LZHUF stream decodes into a display list and its
// vertices inside the buffer (a handle, or one of the size given) or is
// refused; a decoded list ends inside its commands and loads only vertices
// of the picture.
//
// Input: flags (bit 0: the rest is the token stream itself, packed here
// with LZHUF so the tokens are reached; bit 1: decode into a buffer of
// 64 x the capacity byte instead of a handle), the capacity byte, then the
// stream.
#include <vector>

#include "common/gbi_types.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "frontend/display_list_banks.h"
#include "render/gbi_command.h"
#include "render/gbi_fields.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/lzhuf_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t flags = in.U8();
    const uint32_t capacity = in.U8() * 64u;
    static uint8_t* buffer = nullptr;
    if (!buffer) {
        console::RamInit();
        buffer = static_cast<uint8_t*>(console::RamReserve(255 * 64, 16, "fuzz picture"));
    }
    InitArenas();
    HandleHeapInit();
    std::vector<uint8_t> stream(in.Rest(), in.Rest() + in.RestSize());
    if (flags & 1)
        stream = testdata::LzhufEncode(stream);
    const auto source = fuzz::ExactCopy(stream.data(), stream.size());
    const auto length = static_cast<uint32_t>(stream.size());

    uint8_t* picture = nullptr;
    uint32_t bytes = 0;
    uint16_t handle = 0;
    if (flags & 2) {
        bytes = DecodeStreamedPicture(source.get(), length, buffer, capacity);
        if (bytes > capacity)
            fuzz::Finding();
        picture = buffer;
    } else {
        handle = static_cast<uint16_t>(DecodeStreamedPicture(source.get(), length, nullptr, 0));
        if (handle) {
            picture = static_cast<uint8_t*>(HandleToPointer(handle));
            bytes = HandleSize(handle);
        }
    }
    if (!picture || !bytes)
        return 0;
    // The list runs to its end command, which lies inside the buffer, and
    // every vertex load names vertices inside it.
    const console::Addr low = console::ToConsole(picture);
    const auto* list = reinterpret_cast<const GbiCommand*>(picture);
    for (size_t i = 0;; ++i) {
        if ((i + 1) * sizeof(GbiCommand) > bytes)
            fuzz::Finding();
        const uint32_t op = list[i].w0 >> 24;
        if (op == G_ENDDL)
            break;
        if (op == G_VTX) {
            const uint32_t count = GbiVtxCount::Get(list[i].w0);
            if (list[i].w1 < low || uint64_t{list[i].w1} + count * sizeof(Vtx) > uint64_t{low} + bytes)
                fuzz::Finding();
        }
    }
    if (handle)
        HandleFree(handle);
    return 0;
}
