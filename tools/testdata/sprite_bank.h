// Sprite banks in their own format: frames of 24 bytes from the bank's start,
// each naming its palette and its tiles, which follow one another.
//
// The banks of the data set: the button icons (packed entry 114) and small
// icons (109) of the on-screen messages, the round icons of the series (171,
// two forms for each of the 13 tracks, also the track page's pictures), one
// caption picture per track (150 to 168) and the opening scene's badge
// (175), all drawn here in code.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// Tiles are an even number of texels wide: the renderer reads 4-bit rows
// as one run of texels, so an odd width would carry half a byte over.
struct SpriteTileArt {
    uint16_t width = 0, height = 0;
    int16_t dx = 0, dy = 0;
    std::vector<uint8_t> texels;  // one value per texel (an index, or a 16-bit colour in two bytes)
};

struct SpriteFrameArt {
    uint16_t bitsPerTexel = 4;
    std::vector<uint16_t> palette;  // 16 or 256 RGBA 5-5-5-1 colours; none for 16 bits
    std::vector<SpriteTileArt> tiles;
};

// An RGBA 5-5-5-1 colour from 8-bit channels (opaque).
uint16_t Rgba5551(uint32_t r, uint32_t g, uint32_t b);

std::vector<uint8_t> BuildSpriteBank(const std::vector<SpriteFrameArt>& frames);

inline constexpr uint32_t kButtonIconEntry = 114;
inline constexpr uint32_t kSmallIconEntry = 109;
inline constexpr uint32_t kRoundIconEntry = 171;
inline constexpr uint32_t kFirstCaptionPictureEntry = 150;
inline constexpr uint32_t kCaptionPictureEntries = 19;
inline constexpr uint32_t kPortraitEntry = 111;
inline constexpr uint32_t kArenaPortraitEntry = 149;
inline constexpr uint32_t kAlternativePortraitEntry = 141;
inline constexpr uint32_t kOpeningLogoEntry = 107;

// 14 frames: A, B, the four C buttons, start, Z, L, R, the four pad
// directions.
std::vector<uint8_t> BuildButtonIconBank();
// 6 frames of small round icons numbered 0 to 5.
std::vector<uint8_t> BuildSmallIconBank();
// 26 frames: each track's badge with its number (track + 1), bright and then
// dim, at the frame pair the series gives the track; 16-bit frames that are
// the track page's picture records too (menu_pictures.h).
std::vector<uint8_t> BuildRoundIconBank();
// The opening scene's badge: one frame, a plate marked Q.
inline constexpr uint32_t kSceneBadgeEntry = 175;
std::vector<uint8_t> BuildSceneBadgeBank();
// The caption picture of a packed entry (150 to 168): one 98 x 98 8-bit frame
// of two tiles, a sky over ground in the track's own colours.
std::vector<uint8_t> BuildCaptionPictureBank(uint32_t entry);
// The riders' portraits on the results: a disc in the character's own
// colour with its initial, 13 frames of the players' faces then 13 dimmer
// ones of the computer's riders; `alternative` gives the 13 faces of the
// alternative characters, ringed in white.
std::vector<uint8_t> BuildPortraitBank(bool alternative);
// The opening's logo: one frame, a red disc marked Q.
std::vector<uint8_t> BuildOpeningLogoBank();
// The bike selection's logos: 13 8-bit frames, one per bike model, each a
// plate with the model's letter and, right of it, the legend of the rating
// bars (their names in their colours); `alternative` gives the alternative
// versions' (warm, ringed white). The frames share one run of tiles and
// one list of colours, each frame's palette a window into it that shows
// only its own letter, so the legend is stored once. And the close-up's
// frame: five bars (bottom right, bottom left, top, left, right).
inline constexpr uint32_t kBikeLogoEntry = 112;
inline constexpr uint32_t kAlternativeBikeLogoEntry = 113;
inline constexpr uint32_t kCloseUpFrameEntry = 148;
std::vector<uint8_t> BuildBikeLogoBank(bool alternative);
std::vector<uint8_t> BuildCloseUpFrameBank();

}  // namespace testdata
