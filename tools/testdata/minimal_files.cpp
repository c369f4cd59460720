/*
 * Emits an eight-byte font header with no ranges, whose table offset 8 points just past that
 * header.
 */
#include "tools/testdata/minimal_files.h"

#include "tools/testdata/packed_file.h"

namespace testdata {

std::vector<uint8_t> BuildMinimalFont()
{
    std::vector<uint8_t> out;
    PutLe16(out, 0);  // ranges
    PutLe16(out, 0);
    PutLe32(out, 8);  // range table
    return out;
}

}  // namespace testdata
