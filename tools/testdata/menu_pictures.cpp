#include "tools/testdata/menu_pictures.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/gbi_types.h"
#include "render/gbi_builders.h"
#include "tools/testdata/scene_anims.h"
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

// A bank of `count` pictures of width x height, texel (i, x, y) of picture i
// from `texel`; `clamp` non-zero clamps both coordinates at the edges.
std::vector<uint8_t> PictureBank(uint32_t count, uint32_t width, uint32_t height, uint32_t clamp,
                                 const std::function<uint16_t(uint32_t, uint32_t, uint32_t)>& texel)
{
    const uint32_t records = count * 24;
    const uint32_t listBytes = 8 + 2 * sizeof(GbiCommand);
    const uint32_t imageBytes = 8 + width * height * 2;
    std::vector<uint8_t> bank(records + count * (listBytes + imageBytes), 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t load = records + i * (listBytes + imageBytes), header = load + listBytes;
        const uint32_t words[6] = {0, 0, 0, load, header, 0};
        std::memcpy(bank.data() + i * 24, words, sizeof(words));
        const uint16_t size[2] = {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
        std::memcpy(bank.data() + header, size, sizeof(size));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint16_t t = texel(i, x, y);
                std::memcpy(bank.data() + header + 8 + (y * width + x) * 2, &t, 2);
            }
        const uint32_t mode = clamp ? 2 : 0;
        const GbiCommand list[2] = {
            dl::SetTexture(kPictureSegment << 24 | (header + 8), width, height, 2, 2, mode, mode), dl::End()};
        std::memcpy(bank.data() + load + 8, list, sizeof(list));
    }
    return bank;
}

std::vector<uint8_t> BuildMenuPictureBank(uint32_t count, uint8_t r, uint8_t g, uint8_t b)
{
    return PictureBank(count, kWidth, kHeight, 0, [&](uint32_t i, uint32_t x, uint32_t y) {
        const uint32_t bar = 4 + (kWidth - 8) * (i % 12 + 1) / 12;
        const bool edge = x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
        const bool lit = y >= 12 && y < 20 && x >= 4 && x < bar;
        const uint32_t shade = 60 + 120 * y / kHeight;
        return edge  ? Rgba5551(240, 240, 240)
               : lit ? Rgba5551(255, 250, 220)
                     : Rgba5551(r * shade / 180, g * shade / 180, b * shade / 180);
    });
}

std::vector<uint8_t> BuildBikeCardBank()
{
    constexpr uint32_t kCards = 26, kModels = 13, kCardWidth = 32, kCardHeight = 64;
    return PictureBank(kCards, kCardWidth, kCardHeight, 1, [](uint32_t i, uint32_t x, uint32_t y) {
        // Each model its own hue around the colour wheel; an alternative
        // version is paler and carries a white stripe.
        const uint32_t model = i % kModels;
        const bool alternative = i >= kModels;
        const uint32_t hue = model * 6 * 256 / kModels;
        auto ramp = [](uint32_t h) { return h < 256 ? h : h < 512 ? 511 - h : 0; };
        const uint32_t r = 40 + ramp((hue + 512) % 1536 / 2) * 200 / 255;
        const uint32_t g = 40 + ramp(hue % 1536 / 2) * 200 / 255;
        const uint32_t b = 40 + ramp((hue + 1024) % 1536 / 2) * 200 / 255;
        const uint32_t pale = alternative ? 60 : 0;
        // The bar up the card counts the model.
        const uint32_t bar = kCardHeight - 8 - (kCardHeight - 16) * (model + 1) / kModels;
        const bool edge = x < 2 || y < 2 || x >= kCardWidth - 2 || y >= kCardHeight - 2;
        const bool frame = x < 3 || y < 3 || x >= kCardWidth - 3 || y >= kCardHeight - 3;
        const bool lit = x >= 10 && x < 22 && y >= bar && y < kCardHeight - 8;
        const bool stripe = alternative && x >= 4 && x < 7;
        const uint32_t shade = 80 + 100 * y / kCardHeight;
        return edge    ? Rgba5551(16, 16, 24)
               : frame ? Rgba5551(230, 230, 230)
               : lit   ? Rgba5551(255, 250, 210)
               : stripe
                   ? Rgba5551(250, 250, 250)
                   : Rgba5551(std::min(255u, r * shade / 180 + pale), std::min(255u, g * shade / 180 + pale),
                              std::min(255u, b * shade / 180 + pale));
    });
}

const std::vector<uint32_t>& MenuLabelEntries()
{
    // Main menu, series, solo, multi, skill, options and course labels.
    static const std::vector<uint32_t> entries = {
        72, 61, 54, 56, 46, 18, 28, 48, 31, 49, 66, 59, 55, 42, 19, 29, 45, 34, 47, 41, 58,
        63, 51, 68, 60, 71, 67, 44, 43, 16, 17, 35, 36, 38, 39, 26, 27, 32, 33, 64, 65, 20,
    };
    return entries;
}

std::vector<uint8_t> BuildMenuLabelModel(uint32_t entry)
{
    // Drawn at a tenth of its size: a slab 50 to 90 units long.
    const auto length = static_cast<float>(280 + entry % 8 * 30);
    return BuildBoxModel({length, 90, 40}, kBankSegmentNumber);
}

}  // namespace testdata
