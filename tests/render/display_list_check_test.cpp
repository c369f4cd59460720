// Display lists carried by data, checked where they are loaded.
#include "render/display_list_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/gbi_builders.h"

namespace {

constexpr uint32_t kSegment = 5;

// A block in console RAM: a list at offset 0 built from `commands`, then
// 64 bytes of zeros (vertices, or commands that never end a list) at 0x100.
struct Block {
    explicit Block(const std::vector<GbiCommand>& commands)
    {
        bytes = static_cast<uint8_t*>(console::RamReserve(kSize, 16, "list check test"));
        std::memset(bytes, 0, kSize);
        std::memcpy(bytes, commands.data(), commands.size() * sizeof(GbiCommand));
        base = console::ToConsole(bytes);
    }
    DataListBlock Data() const { return {base, kSize, kSegment}; }
    static constexpr uint32_t kSize = 0x140;
    uint8_t* bytes;
    console::Addr base;
};

uint32_t Seg(uint32_t offset)
{
    return kSegment << 24 | offset;
}

TEST(DataListCheck, ListsThatKeepToTheirBlockPassAndOthersAreRefused)
{
    console::RamInit();
    const GbiCommand segment = dl::Segment(kSegment, 0);  // w1 set per block below
    struct Case {
        const char* what;
        std::vector<GbiCommand> list;
        bool passes;
    } cases[] = {
        {"vertices and a call of its own",
         {segment, dl::Vertices(Seg(0x100), 4), dl::Call(Seg(0x20)), dl::End(), dl::End()},
         true},
        {"a call into a segment the draw loads", {dl::Call(6u << 24), dl::End()}, true},
        {"no end", {dl::PipeSync()}, false},
        {"vertices past the end", {dl::Vertices(Seg(0x120), 4), dl::End()}, false},
        {"a call outside", {dl::Call(Seg(0x400)), dl::End()}, false},
        {"a plain address outside", {dl::Call(0x00001000), dl::End()}, false},
        {"a call of a list without an end", {dl::Call(Seg(0x100)), dl::End()}, false},
        {"another segment loaded", {dl::Segment(6, 0x1000), dl::End()}, false},
        {"a matrix past the end", {dl::Matrix(Seg(0x110), 0), dl::End()}, false},
        {"a list calling itself", {dl::Call(Seg(0)), dl::End()}, true},
    };
    for (Case& c : cases) {
        Block block(c.list);
        // The segment load the fix-ups write points the block's segment at it.
        if (!c.list.empty() && c.list[0].w0 == segment.w0) {
            const GbiCommand load = dl::Segment(kSegment, block.base);
            std::memcpy(block.bytes, &load, sizeof load);
        }
        EXPECT_EQ(CheckDataList(block.Data(), block.base), c.passes) << c.what;
    }
}

}  // namespace
