#include "tools/testdata/menu_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "common/gbi_types.h"
#include "render/gbi_builders.h"
#include "tools/testdata/font_bank.h"
#include "tools/testdata/game_texts.h"
#include "tools/testdata/scene_anims.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {
namespace {

constexpr uint32_t kHeight = 32;
constexpr uint32_t kPictureSegment = 6;
constexpr uint32_t kTextureSegment = 7;
constexpr uint32_t kTextureSize = 32;

// A label's word: capitals of the test font in 4-bit grey, one texture per
// word. Rows 0 to 8 are the font's cell rows 1 to 9 (the seven rows of a
// capital and the blank rows above and below it); a blank column leads and
// ends the word.
constexpr uint8_t kWordInk = 15, kWordGround = 4;
constexpr uint32_t kWordFirstCellRow = 1;
// The slab a word is shown on: its front and back faces show the whole
// word, as tall as this and as long as the word's width asks; the ends, top
// and bottom show its ground.
constexpr float kLabelHalfHeight = 120.0f, kLabelHalfDepth = 40.0f;

// The word of each label: what its item is called on its page (a control's
// name on the controls page, the title of the page an item opens, a
// setting's name). The course page labels the chosen track by its name;
// the main menu's quit item and the controls page's way back share one.
struct LabelWordSource {
    uint32_t entry;
    const char16_t* word;
};
constexpr LabelWordSource kLabelWords[] = {
    {72, u"Series"},     {61, u"Solo"},      {54, u"Options"}, {56, u"Exit"},   {46, u"Resume"},
    {18, u"Cup 1"},      {28, u"Cup 2"},     {48, u"Cup 3"},   {31, u"Duels"},  {49, u"Cup 4"},
    {66, u"Time trial"}, {59, u"Challenge"}, {55, u"Race"},    {42, u"Race"},   {19, u"Arena"},
    {29, u"Tournament"}, {45, u"Resume"},    {34, u"Easy"},    {47, u"Normal"}, {41, u"Hard"},
    {58, u"Effects"},    {63, u"Speech"},    {51, u"Music"},   {68, u"Tune"},   {60, u"Race"},
    {71, u"Pickups"},    {67, u"Laps"},      {44, u"Code"},    {43, u"Detail"}, {52, u"Rename"},
    {15, u"Throttle"},   {21, u"Brake"},     {62, u"Slide"},   {53, u"Boost"},  {69, u"Early start"},
    {70, u"Fire"},       {30, u"Drop"},      {23, u"Farther"}, {22, u"Nearer"}, {24, u"Camera"},
    {25, u"Look back"},
};
// The course page's labels, by track 0 to 12.
constexpr uint32_t kCourseLabels[13] = {16, 17, 35, 36, 38, 39, 26, 27, 32, 33, 64, 65, 20};

// The capital drawn for a letter of the texts; an accented Latin-1 letter
// is drawn as its plain capital (a capital fills the word's rows).
uint16_t Capital(char16_t c)
{
    static constexpr char kPlain[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY";  // U+00C0 to U+00DD
    if (c >= u'a' && c <= u'z')
        return static_cast<uint16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFD)
        c = static_cast<char16_t>(c - 0x20);
    if (c >= 0xC0 && c <= 0xDD)
        return static_cast<uint16_t>(kPlain[c - 0xC0]);
    return c;
}

struct WordImage {
    uint32_t width = 0;
    std::vector<uint8_t> texels;  // one 4-bit value per texel, kMenuLabelRows rows
};

WordImage DrawWord(const std::u16string& word)
{
    // The ink by column, then the image around it.
    std::vector<std::vector<bool>> columns(1, std::vector<bool>(kMenuLabelRows, false));
    size_t x = 1;
    for (const char16_t c : word) {
        if (c == u' ' || c == u'\n') {
            x += 3;
            continue;
        }
        const auto ink = FontGlyphInk(Capital(c));
        const size_t width = ink.empty() ? 0 : ink[0].size();
        columns.resize(x + width, std::vector<bool>(kMenuLabelRows, false));
        for (size_t i = 0; i < width; ++i)
            for (uint32_t r = 0; r < kMenuLabelRows; ++r)
                columns[x + i][r] = ink[kWordFirstCellRow + r][i];
        x += width + 1;
    }
    WordImage image;
    image.width = static_cast<uint32_t>(x + 1) & ~1u;
    columns.resize(image.width, std::vector<bool>(kMenuLabelRows, false));
    image.texels.resize(image.width * kMenuLabelRows);
    for (uint32_t r = 0; r < kMenuLabelRows; ++r)
        for (uint32_t c = 0; c < image.width; ++c)
            image.texels[r * image.width + c] = columns[c][r] ? kWordInk : kWordGround;
    return image;
}

// Where each word lies in the texture bank: after the floor's texture, one
// word after another in the order the labels first use them, each on an
// 8-byte boundary.
struct WordLayout {
    std::map<std::u16string, MenuLabelTexture> places;
    std::vector<std::pair<MenuLabelTexture, WordImage>> images;
    uint32_t end = 0;
};

const WordLayout& Words()
{
    static const WordLayout layout = [] {
        WordLayout l;
        l.end = kTextureSize * kTextureSize * 2;
        for (const uint32_t entry : MenuLabelEntries()) {
            const std::u16string word = MenuLabelWord(entry);
            if (word.empty() || l.places.count(word))
                continue;
            WordImage image = DrawWord(word);
            const MenuLabelTexture place{l.end, image.width};
            l.places[word] = place;
            l.end = (l.end + image.width * kMenuLabelRows / 2 + 7) & ~7u;
            l.images.emplace_back(place, std::move(image));
        }
        return l;
    }();
    return layout;
}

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
        {128, 5, 40, 90, 200},  {144, 5, 150, 40, 40, 256},  {174, 10, 200, 140, 30}, {147, 3, 40, 160, 90},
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
        const uint32_t sMode = (clamp & 1) ? 2 : 0, tMode = (clamp & 2) ? 2 : 0;
        const GbiCommand list[2] = {
            dl::SetTexture(kPictureSegment << 24 | (header + 8), width, height, 2, 2, sMode, tMode),
            dl::End()};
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

std::vector<uint8_t> BuildChoicePictureBank(uint8_t r, uint8_t g, uint8_t b, uint32_t width)
{
    static const char16_t* const kChoices[] = {u"Quit", u"Again", u"No", u"Next", u"OK"};
    std::vector<WordImage> words;
    for (const char16_t* word : kChoices)
        words.push_back(DrawWord(word));
    return PictureBank(
        static_cast<uint32_t>(words.size()), width, kHeight, 2, [&](uint32_t i, uint32_t x, uint32_t y) {
            // The word twice its size, centred: row 0 lies on the ring's outer
            // edge, so the word reads upright where the ring shows its choice.
            // White letters edged in black on a dark ground: the ring is lit
            // dimly where no light sweeps it (the results).
            const WordImage& word = words[i];
            const bool edge = x < 2 || x >= width - 2 || y >= kHeight - 2;
            const uint32_t shade = 60 + 120 * y / kHeight;
            const uint16_t ground =
                edge ? Rgba5551(240, 240, 240) : Rgba5551(r * shade / 300, g * shade / 300, b * shade / 300);
            const int32_t left = (static_cast<int32_t>(width) - 2 * static_cast<int32_t>(word.width)) / 2;
            const int32_t top =
                (static_cast<int32_t>(kHeight) - 2 * static_cast<int32_t>(kMenuLabelRows)) / 2;
            auto ink = [&](int32_t px, int32_t py) {
                const int32_t col = (px - left) / 2, row = (py - top) / 2;
                return px >= left && py >= top && col < static_cast<int32_t>(word.width) &&
                       row < static_cast<int32_t>(kMenuLabelRows) &&
                       word.texels[static_cast<size_t>(row) * word.width + static_cast<size_t>(col)] ==
                           kWordInk;
            };
            const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
            if (ink(px, py))
                return Rgba5551(255, 255, 255);
            if (edge)
                return ground;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (ink(px + dx, py + dy))
                        return Rgba5551(16, 8, 8);
            return ground;
        });
}

std::vector<uint8_t> BuildBikeCardBank()
{
    constexpr uint32_t kCards = 26, kModels = 13, kCardWidth = 32, kCardHeight = 64;
    return PictureBank(kCards, kCardWidth, kCardHeight, 3, [](uint32_t i, uint32_t x, uint32_t y) {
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

std::u16string MenuLabelWord(uint32_t entry)
{
    for (const LabelWordSource& w : kLabelWords)
        if (w.entry == entry)
            return w.word;
    static const std::vector<std::u16string> texts = BuildGameTexts();
    for (int track = 0; track < 13; ++track)
        if (kCourseLabels[track] == entry) {
            std::u16string name = texts[TrackNameTextId(track)];
            std::replace(name.begin(), name.end(), u'\n', u' ');
            return name;
        }
    return {};
}

MenuLabelTexture MenuLabelTextureOf(uint32_t entry)
{
    const WordLayout& words = Words();
    const auto found = words.places.find(MenuLabelWord(entry));
    return found == words.places.end() ? MenuLabelTexture{} : found->second;
}

std::vector<uint8_t> BuildMenuLabelModel(uint32_t entry)
{
    const MenuLabelTexture texture = MenuLabelTextureOf(entry);
    const auto width = static_cast<float>(texture.width);
    const float halfLength = kLabelHalfHeight * width / static_cast<float>(kMenuLabelRows);
    // One of four colours by the entry, shaded by the face as a lit box
    // would be: the word in the colour, its ground dark.
    static constexpr uint8_t kTints[4][3] = {{230, 180, 40}, {60, 200, 230}, {220, 70, 160}, {120, 220, 90}};
    const uint8_t* tint = kTints[entry % 4];
    const GbiCommand setTexture =
        dl::SetTexture(kTextureSegment << 24 | texture.offset, texture.width, kMenuLabelRows, 0, 0);
    return BuildUnlitBoxModel(
        {halfLength, kLabelHalfHeight, kLabelHalfDepth}, kBankSegmentNumber, setTexture,
        [&](Vtx& v, int axis, int sign, float, float) {
            // The front and back read left to right and upright as the
            // label turns (its y runs up the screen); the other faces take
            // the middle of the blank first texel.
            float s = 0.5f, t = 0.5f;
            if (axis == 2) {
                const float x = static_cast<float>(v.x), y = static_cast<float>(v.y);
                s = (sign > 0 ? halfLength + x : halfLength - x) / (2.0f * halfLength) * width;
                t = (kLabelHalfHeight - y) / (2.0f * kLabelHalfHeight) * static_cast<float>(kMenuLabelRows);
            }
            // A texel is 64 at the lists' texture scale of one half.
            v.s = static_cast<int16_t>(std::lround(s * 64.0f));
            v.t = static_cast<int16_t>(std::lround(t * 64.0f));
            const uint32_t shade = axis == 2 ? 255 : axis == 1 ? 200 : 160;
            for (int c = 0; c < 3; ++c)
                v.rgba[c] = static_cast<uint8_t>(tint[c] * shade / 255);
            v.rgba[3] = 255;
        });
}

std::vector<uint8_t> BuildMenuTextureBank()
{
    std::vector<uint8_t> bank;
    auto put = [&](uint16_t texel) {
        bank.push_back(static_cast<uint8_t>(texel));
        bank.push_back(static_cast<uint8_t>(texel >> 8));
    };
    // The floor: tiles lined in white, even across the rows; the floor's
    // vertex alphas fade it away from its middle row.
    for (uint32_t t = 0; t < kTextureSize; ++t)
        for (uint32_t s = 0; s < kTextureSize; ++s) {
            const bool line = s % 8 == 0 || t % 8 == 0;
            put(line ? Rgba5551(255, 255, 255) : Rgba5551(70, 80, 120));
        }
    // The labels' words, two texels a byte, the left one in the high half.
    const WordLayout& words = Words();
    bank.resize(words.end, 0);
    for (const auto& [place, image] : words.images)
        for (size_t i = 0; i < image.texels.size(); i += 2)
            bank[place.offset + i / 2] = static_cast<uint8_t>(image.texels[i] << 4 | image.texels[i + 1]);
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
