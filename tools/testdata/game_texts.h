// The game's texts for the text bank (packed entry 84): every id the game
// asks for has a text, the others a placeholder naming their id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testdata {

inline constexpr uint32_t kGameTextCount = 330;

// Track t's name text id (tracks 0 to 18); tracks 0 to 12 have their three
// course subtitles at the ids after it.
uint32_t TrackNameTextId(int track);

std::vector<std::u16string> BuildGameTexts();

// The text the data gives an id it has no text for: "Text " and the id.
std::u16string PlaceholderText(uint32_t id);

}  // namespace testdata
