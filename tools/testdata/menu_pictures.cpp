#include "tools/testdata/menu_pictures.h"

#include <cstring>

#include "common/gbi_types.h"
#include "render/gbi_builders.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {
namespace {

constexpr uint32_t kWidth = 64, kHeight = 32;
constexpr uint32_t kPictureSegment = 6;

}  // namespace

const std::vector<MenuPictureBankEntry>& MenuPictureBanks()
{
    // Main menu, quit/results, series, solo, multi, skill, options, volumes,
    // course and arena pages; the track page (two pictures a track, the
    // second its locked look); the name entry's wheel (digits, then letters);
    // the language page's flag.
    static const std::vector<MenuPictureBankEntry> banks = {
        {128, 5, 40, 90, 200},  {144, 5, 150, 40, 40},  {174, 10, 200, 140, 30}, {147, 3, 40, 160, 90},
        {132, 6, 160, 60, 170}, {124, 3, 60, 150, 160}, {140, 13, 90, 90, 110},  {173, 32, 200, 90, 40},
        {172, 7, 70, 120, 60},  {106, 6, 120, 80, 50},  {175, 26, 50, 110, 140}, {115, 36, 110, 70, 150},
        {127, 1, 40, 60, 170},
    };
    return banks;
}

std::vector<uint8_t> BuildMenuPictureBank(uint32_t count, uint8_t r, uint8_t g, uint8_t b)
{
    const uint32_t records = count * 24;
    const uint32_t listBytes = 8 + 2 * sizeof(GbiCommand);
    const uint32_t imageBytes = 8 + kWidth * kHeight * 2;
    std::vector<uint8_t> bank(records + count * (listBytes + imageBytes), 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t load = records + i * (listBytes + imageBytes), header = load + listBytes;
        const uint32_t words[6] = {0, 0, 0, load, header, 0};
        std::memcpy(bank.data() + i * 24, words, sizeof(words));
        const uint16_t size[2] = {kWidth, kHeight};
        std::memcpy(bank.data() + header, size, sizeof(size));
        const uint32_t bar = 4 + (kWidth - 8) * (i % 12 + 1) / 12;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool edge = x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
                const bool lit = y >= 12 && y < 20 && x >= 4 && x < bar;
                const uint32_t shade = 60 + 120 * y / kHeight;
                const uint16_t texel = edge  ? Rgba5551(240, 240, 240)
                                       : lit ? Rgba5551(255, 250, 220)
                                             : Rgba5551(r * shade / 180, g * shade / 180, b * shade / 180);
                std::memcpy(bank.data() + header + 8 + (y * kWidth + x) * 2, &texel, 2);
            }
        const GbiCommand list[2] = {
            dl::SetTexture(kPictureSegment << 24 | (header + 8), kWidth, kHeight, 2, 2), dl::End()};
        std::memcpy(bank.data() + load + 8, list, sizeof(list));
    }
    return bank;
}

}  // namespace testdata
