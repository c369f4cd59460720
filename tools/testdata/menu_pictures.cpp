#include "tools/testdata/menu_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "common/gbi_types.h"
#include "render/gbi_builders.h"
#include "tools/testdata/scene_anims.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {
namespace {

constexpr uint32_t kHeight = 32;
constexpr uint32_t kPictureSegment = 6;
constexpr uint32_t kTextureSegment = 7;
constexpr uint32_t kTextureSize = 32;

}  // namespace

const std::vector<MenuPictureBankEntry>& MenuPictureBanks()
{
    // Main menu, quit/results, series, solo, multi, skill, options, volumes,
    // course and arena pages; the name entry's wheel (digits, then letters);
    // the language page's flag; the cut-scene and tournament pages (the
    // roster's four items and their greyed looks); the controls page (square
    // cards: it is still held, retiring, while the name entry it opens
    // loads its wheel, the largest bank). The track page shows the series'
    // round icons (sprite_bank.h).
    static const std::vector<MenuPictureBankEntry> banks = {
        {128, 5, 40, 90, 200},  {144, 5, 150, 40, 40},       {174, 10, 200, 140, 30}, {147, 3, 40, 160, 90},
        {132, 6, 160, 60, 170}, {124, 3, 60, 150, 160},      {140, 13, 90, 90, 110},  {173, 32, 200, 90, 40},
        {172, 7, 70, 120, 60},  {106, 6, 120, 80, 50},       {115, 36, 110, 70, 150}, {127, 1, 40, 60, 170},
        {120, 7, 150, 120, 60}, {121, 14, 60, 130, 120, 32},
    };
    return banks;
}

std::vector<uint8_t> PictureBank(uint32_t count, uint32_t width, uint32_t height, uint32_t clamp,
                                 const std::function<uint16_t(uint32_t, uint32_t, uint32_t)>& texel)
{
    const uint32_t records = count * 24;
    const uint32_t listBytes = 8 + 2 * sizeof(GbiCommand);
    const uint32_t imageBytes = 8 + width * height * 2;
    std::vector<uint8_t> bank(records + count * (listBytes + imageBytes), 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t load = records + i * (listBytes + imageBytes), header = load + listBytes;
        // As a sprite frame: its box, one 16-bit tile and no palette.
        const uint32_t words[6] = {0, height << 16 | width, 16u << 16 | 1u, load, header, 0};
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

std::vector<uint8_t> BuildMenuPictureBank(uint32_t count, uint8_t r, uint8_t g, uint8_t b, uint32_t width)
{
    return PictureBank(count, width, kHeight, 0, [&](uint32_t i, uint32_t x, uint32_t y) {
        const uint32_t bar = 4 + (width - 8) * (i % 12 + 1) / 12;
        const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= kHeight - 2;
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
    // Main menu, series, solo, multi, skill, options, course and controls
    // labels.
    static const std::vector<uint32_t> entries = {
        72, 61, 54, 56, 46, 18, 28, 48, 31, 49, 66, 59, 55, 42, 19, 29, 45, 34,
        47, 41, 58, 63, 51, 68, 60, 71, 67, 44, 43, 16, 17, 35, 36, 38, 39, 26,
        27, 32, 33, 64, 65, 20, 52, 15, 21, 62, 53, 69, 70, 30, 23, 22, 24, 25,
    };
    return entries;
}

std::vector<uint8_t> BuildMenuLabelModel(uint32_t entry)
{
    // Drawn at a tenth of its size: a slab 50 to 90 units long.
    const auto length = static_cast<float>(280 + entry % 8 * 30);
    const uint32_t plate = 1 + entry % kMenuLabelTextures;
    return BuildBoxModel({length, 90, 40}, kBankSegmentNumber,
                         kTextureSegment << 24 | plate * kTextureSize * kTextureSize * 2);
}

std::vector<uint8_t> BuildMenuTextureBank()
{
    std::vector<uint8_t> bank;
    auto put = [&](uint16_t texel) {
        bank.push_back(static_cast<uint8_t>(texel));
        bank.push_back(static_cast<uint8_t>(texel >> 8));
    };
    // The floor: tiles lined in white, dimmed toward the edges of the rows
    // (s) as the floor's own alpha fades it, since the menus' drawing takes
    // its alpha from the environment colour.
    for (uint32_t t = 0; t < kTextureSize; ++t)
        for (uint32_t s = 0; s < kTextureSize; ++s) {
            const float across =
                std::fabs(static_cast<float>(s) + 0.5f - kTextureSize / 2.0f) / (kTextureSize / 2.0f) * 99.0f;
            const float fade = std::clamp((192.0f - 2.1f * across) / 192.0f, 0.0f, 1.0f);
            const bool line = s % 8 == 0 || t % 8 == 0;
            const float r = line ? 255.0f : 70.0f, g = line ? 255.0f : 80.0f, b = line ? 255.0f : 120.0f;
            put(Rgba5551(static_cast<uint32_t>(r * fade), static_cast<uint32_t>(g * fade),
                         static_cast<uint32_t>(b * fade)));
        }
    // The label plates: a frame around diagonal stripes, one colour each.
    static constexpr uint8_t kPlates[kMenuLabelTextures][3] = {
        {230, 180, 40}, {60, 200, 230}, {220, 70, 160}, {120, 220, 90}};
    for (const auto& colour : kPlates)
        for (uint32_t t = 0; t < kTextureSize; ++t)
            for (uint32_t s = 0; s < kTextureSize; ++s) {
                const bool frame = s < 3 || t < 3 || s >= kTextureSize - 3 || t >= kTextureSize - 3;
                const bool stripe = (s + t) / 4 % 2 == 0;
                put(frame    ? Rgba5551(250, 250, 250)
                    : stripe ? Rgba5551(colour[0], colour[1], colour[2])
                             : Rgba5551(colour[0] / 3u, colour[1] / 3u, colour[2] / 3u));
            }
    return bank;
}

std::vector<uint8_t> BuildMenuFloor()
{
    // The floor matrix turns the model 120 degrees about the view axis and
    // half a turn about y, then scales it by 0.3 about the ring's middle
    // (140, 120): a model point (x, y, z) lands at (140 + 0.3 (x/2 +
    // 0.866 y), 120 + 0.3 (0.866 x - y/2), -0.3 z). Rows of one y are lines
    // of one x on a level floor; x follows from the floor's height.
    constexpr float kCos30 = 0.8660254f;
    constexpr float kFloorY = 250.0f;  // screen y of the floor, below the ring
    constexpr float kNear = 40.0f, kFar = 600.0f;
    const uint32_t rows = kMenuFloorRows, columns = kMenuFloorColumns;
    std::vector<Vtx> vertices;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const float y = 261.0f + 9.0f * static_cast<float>(r);
            const float x = ((kFloorY - 120.0f) / 0.3f + 0.5f * y) / kCos30;
            const float depth =
                kNear + (kFar - kNear) * static_cast<float>(c) / static_cast<float>(columns - 1);
            Vtx v{};
            v.x = static_cast<int16_t>(std::lround(x));
            v.y = static_cast<int16_t>(std::lround(y));
            v.z = static_cast<int16_t>(std::lround(-depth / 0.3f));
            // 32 texels across the rows, one tile of 32 along each gap
            // between columns, at the lists' texture scale of one half.
            v.s = static_cast<int16_t>(r * 32 * 64 / (rows - 1));
            v.t = static_cast<int16_t>(c * 32 * 64);
            // Up on the screen, leaning outward toward the outer rows so the
            // moving lights catch them differently: the model's normal of
            // the screen's (lean, -1, 0).
            const float lean = (static_cast<float>(r) - 11.0f) / 11.0f * 0.35f;
            const float length = std::sqrt(lean * lean + 1.0f);
            v.normal[0] = static_cast<int8_t>(std::lround((0.5f * lean - kCos30) / length * 127.0f));
            v.normal[1] = static_cast<int8_t>(std::lround((kCos30 * lean + 0.5f) / length * 127.0f));
            v.normal[2] = 0;
            v.normal[3] = -1;
            vertices.push_back(v);
        }
    const size_t commands = 2 + (rows - 1) * (1 + (columns - 1)) + 1;
    std::vector<GbiCommand> list;
    list.push_back(dl::PipeSync());
    list.push_back(dl::PipeSync());  // the loader points the segment at the data here
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        const uint32_t first = ModelVerticesAt(kBankSegmentNumber, commands) + r * columns * sizeof(Vtx);
        list.push_back(dl::Vertices(first, 2 * columns));
        for (uint32_t c = 0; c + 1 < columns; ++c) {
            const uint32_t a = c, b = c + 1, d = columns + c, e = columns + c + 1;
            list.push_back(dl::Tri2(a, b, e, a, e, d));
        }
    }
    list.push_back(dl::End());
    return PackModel(list, vertices);
}

}  // namespace testdata
