// The menu pages' picture banks: a table of 24-byte picture records (six
// u32 words; the fourth locates the picture's texture-load commands, which
// begin 8 bytes further on, the fifth its 8-byte header of u16 width and
// height), each image right after its header. The load commands name the
// image through segment 6 as an offset from the bank's start.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

struct MenuPictureBankEntry {
    uint32_t entry;     // packed directory entry
    uint32_t pictures;  // how many pictures the pages read from it
    uint8_t r, g, b;    // the cards' colour
};

// The banks of the menu pages the data set carries.
const std::vector<MenuPictureBankEntry>& MenuPictureBanks();

// A bank of `count` 64 x 32 cards in one colour, each with a bright bar whose
// length counts the picture (picture 0 the shortest).
std::vector<uint8_t> BuildMenuPictureBank(uint32_t count, uint8_t r, uint8_t g, uint8_t b);

// The bike selection's ring: 26 cards of 32 x 64 texels, one per bike (the
// 13 models, then their alternative versions), clamped at their dark edges.
inline constexpr uint32_t kBikeCardBankEntry = 110;
std::vector<uint8_t> BuildBikeCardBank();

// The packed entries of the menu items' label models.
const std::vector<uint32_t>& MenuLabelEntries();
// A label model: a display-list bank of one slab whose length follows the
// entry, its faces coloured by their normals (the menus draw it unlit).
std::vector<uint8_t> BuildMenuLabelModel(uint32_t entry);

}  // namespace testdata
