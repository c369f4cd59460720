// The menu pages' picture banks: a table of 24-byte picture records (six
// u32 words; the fourth locates the picture's texture-load commands, which
// begin 8 bytes further on, the fifth its 8-byte header of u16 width and
// height), each image right after its header. The load commands name the
// image through segment 6 as an offset from the bank's start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testdata {

struct MenuPictureBankEntry {
    uint32_t entry;       // packed directory entry
    uint32_t pictures;    // how many pictures the pages read from it
    uint8_t r, g, b;      // the cards' colour
    uint32_t width = 64;  // texels across a card (32 high)
};

// A bank of `count` pictures of width x height, texel (i, x, y) of picture i
// from `texel`; `clamp` clamps at the edges: bit 0 across (s), bit 1 down (t). Each
// record is a sprite frame as well (its box, one 16-bit tile, no palette:
// the fourth word, where a sprite's palette would be, locates the load
// commands), so one entry serves a page's ring and the sprite draws.
std::vector<uint8_t> PictureBank(uint32_t count, uint32_t width, uint32_t height, uint32_t clamp,
                                 const std::function<uint16_t(uint32_t, uint32_t, uint32_t)>& texel);

// The banks of the menu pages the data set carries.
const std::vector<MenuPictureBankEntry>& MenuPictureBanks();

// A bank of `count` width x 32 cards in one colour, each with a bright bar
// whose length counts the picture (picture 0 the shortest).
std::vector<uint8_t> BuildMenuPictureBank(uint32_t count, uint8_t r, uint8_t g, uint8_t b,
                                          uint32_t width = 64);

// The bank of the results page and the yes-or-no pages (its own entry of
// MenuPictureBanks): cards of `width` x 32 like BuildMenuPictureBank's,
// each carrying the word of its choice in large capitals (0 "Quit",
// 1 "Again", 2 "No", 3 "Next", 4 "OK"), as the results page shows no label
// of its own. The cards are wide (256) because those pages spread an item's
// picture over its arc (up to 1.87 times at the outer edge) and the ring
// takes the picture's height over its width as its scale: a 64-wide card
// showed its word three or four times round the arc, some copies cut at the
// screen's edge. Clamped down the card, whose top is plain ground, so the
// texels the pages add above the picture show ground, not a second word.
inline constexpr uint32_t kChoicePictureBankEntry = 144;
std::vector<uint8_t> BuildChoicePictureBank(uint8_t r, uint8_t g, uint8_t b, uint32_t width = 64);

// The bike selection's ring: 26 cards of 32 x 64 texels, one per bike (the
// 13 models, then their alternative versions), clamped at their dark edges.
inline constexpr uint32_t kBikeCardBankEntry = 110;
std::vector<uint8_t> BuildBikeCardBank();

// The packed entries of the menu items' label models.
const std::vector<uint32_t>& MenuLabelEntries();
// The word a label model shows (empty for an entry that is not a label).
std::u16string MenuLabelWord(uint32_t entry);
// A label model: a display-list bank of one slab, drawn unlit, whose front
// and back show its word from the texture bank and whose length follows the
// word (the model's size is the same for every word).
std::vector<uint8_t> BuildMenuLabelModel(uint32_t entry);

// The menu screen's texture bank: the floor's 32 x 32 16-bit texels first,
// then each word of the labels once, kMenuLabelRows rows of 4-bit grey
// texels (format 0, no palette), capitals in the brightest grey on a dark
// ground; lists reach it through segment 7.
inline constexpr uint32_t kMenuTextureBankEntry = 129;
inline constexpr uint32_t kMenuLabelRows = 9;
std::vector<uint8_t> BuildMenuTextureBank();
// Where a label's word lies in the texture bank: its byte offset and its
// width in texels (even); {0, 0} for an entry that is not a label.
struct MenuLabelTexture {
    uint32_t offset = 0;
    uint32_t width = 0;
};
MenuLabelTexture MenuLabelTextureOf(uint32_t entry);

// The menu screen's floor: a display-list bank of one list over 23 rows of
// 12 vertices (276), each row at one y (261 to 459, the middle row at 360)
// and running away from the viewer, lit from above. Placed by the screen's
// floor matrix it lies level below the ring, from the bottom right of the
// screen to behind the ring; its texture's s runs across the rows, t along
// them.
inline constexpr uint32_t kMenuFloorEntry = 130;
inline constexpr uint32_t kMenuFloorRows = 23;
inline constexpr uint32_t kMenuFloorColumns = 12;
std::vector<uint8_t> BuildMenuFloor();

}  // namespace testdata
