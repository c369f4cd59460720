// The smallest well-formed files of the formats whose own builders are still
// to come (font, animation bank, character models). Each has the right
// container and empty content; a builder of the real content replaces it in
// the data set.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// No character ranges.
std::vector<uint8_t> BuildMinimalFont();
// One animation entry pointing at an empty animation, packed.
std::vector<uint8_t> BuildMinimalAnimationBank();
// A packed character model with an empty display list, no vertices, no
// positions and no skin groups.
std::vector<uint8_t> BuildMinimalCharacterModel();

}  // namespace testdata
