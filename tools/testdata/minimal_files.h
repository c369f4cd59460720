// The smallest well-formed files of the formats whose own builders are still
// to come. Each has the right container and empty content; a builder of the
// real content replaces it in the data set.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// No character ranges.
std::vector<uint8_t> BuildMinimalFont();

}  // namespace testdata
