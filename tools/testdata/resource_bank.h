// Resource banks and the resources in them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "render/gbi_command.h"
#include "tools/testdata/packed_file.h"

namespace testdata {

// An unpacked bank: entries {offset, size, 0} for every resource, then the
// resources' data, each started on a 16-byte boundary.
class BankBuilder {
public:
    // Appends a resource; returns its entry index.
    uint32_t Add(std::vector<uint8_t> data);
    uint32_t Count() const { return static_cast<uint32_t>(resources_.size()); }

    std::vector<uint8_t> Build() const;
    // The bank as a bank file (packed header and packed data).
    std::vector<uint8_t> BuildFile(Packing packing) const;

private:
    std::vector<std::vector<uint8_t>> resources_;
};

// A display-list resource: a list of the lists' offsets ended by 0, then
// each list as {pipe sync}, {segment-load placeholder}, the given commands
// and an end-of-list command.
std::vector<uint8_t> BuildDisplayListResource(const std::vector<std::vector<GbiCommand>>& lists);

// The object stream of a track with no objects: the end-of-stream type
// (tools/testdata/object_stream.h writes streams with records).
std::vector<uint8_t> BuildEmptyObjectStream();

}  // namespace testdata
