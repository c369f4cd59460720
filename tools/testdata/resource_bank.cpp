/*
 * Builds resource banks and the display-list resources stored in them. BankBuilder keeps each
 * added resource's bytes, and Build writes a 12-byte entry per resource ahead of the data, with
 * offsets counted from the bank's start.
 */
#include "tools/testdata/resource_bank.h"

#include "render/gbi_builders.h"
#include "tools/testdata/object_stream.h"

namespace testdata {
namespace {

constexpr uint32_t kEntryBytes = 12;

void PadTo(std::vector<uint8_t>& bytes, size_t step)
{
    while (bytes.size() % step != 0)
        bytes.push_back(0);
}

}  // namespace

uint32_t BankBuilder::Add(std::vector<uint8_t> data)
{
    resources_.push_back(std::move(data));
    return Count() - 1;
}

std::vector<uint8_t> BankBuilder::Build() const
{
    std::vector<uint8_t> data;
    std::vector<std::pair<uint32_t, uint32_t>> placed;
    // Example: resources of 5 and 20 bytes give a 24-byte table padded to 32. The first lies at
    // 32, padding brings the data to 16 bytes, so the second lies at 48. An empty bank builds to
    // no bytes.
    uint32_t start = Count() * kEntryBytes;
    uint32_t padded = (start + 15) & ~15u;
    for (const auto& resource : resources_) {
        PadTo(data, 16);
        placed.emplace_back(padded + static_cast<uint32_t>(data.size()),
                            static_cast<uint32_t>(resource.size()));
        data.insert(data.end(), resource.begin(), resource.end());
    }
    std::vector<uint8_t> bank;
    for (auto [offset, size] : placed) {
        PutLe32(bank, offset);
        PutLe32(bank, size);
        PutLe32(bank, 0);
    }
    bank.resize(padded, 0);
    bank.insert(bank.end(), data.begin(), data.end());
    return bank;
}

std::vector<uint8_t> BankBuilder::BuildFile(Packing packing) const
{
    return BuildPackedFile(packing, Build());
}

std::vector<uint8_t> BuildDisplayListResource(const std::vector<std::vector<GbiCommand>>& lists)
{
    std::vector<uint8_t> out;
    uint32_t tableBytes = static_cast<uint32_t>(lists.size() + 1) * 4;
    // Two lists make a 12-byte table rounded to 16, so the first list starts at 16 and each later
    // one at 16 plus the body written before it.
    uint32_t offset = (tableBytes + 7) & ~7u;
    std::vector<uint8_t> body;
    for (const auto& list : lists) {
        PutLe32(out, offset + static_cast<uint32_t>(body.size()));
        auto put = [&](GbiCommand command) {
            PutLe32(body, command.w0);
            PutLe32(body, command.w1);
        };
        put(dl::PipeSync());
        put({0, 0});  // becomes the segment load
        for (GbiCommand command : list)
            put(command);
        put(dl::End());
    }
    PutLe32(out, 0);
    out.resize(offset, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> BuildEmptyObjectStream()
{
    return ObjectStreamBuilder().Build();
}

}  // namespace testdata
