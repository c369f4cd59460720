#include "tools/testdata/sprite_bank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/testdata/font_bank.h"
#include "tools/testdata/menu_pictures.h"
#include "tools/testdata/packed_file.h"

namespace testdata {
namespace {

// Paints a character of the test font (its 8-pixel ink) into 4-bit texels.
// (Doubled in each direction when scale is 2.)
void PaintChar(SpriteTileArt& tile, uint16_t c, int left, int top, uint8_t value, int scale = 1)
{
    const auto ink = FontGlyphInk(c);
    for (size_t y = 0; y < ink.size() * scale; ++y)
        for (size_t x = 0; x < (ink.empty() ? 0 : ink[0].size()) * scale; ++x) {
            const int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
            if (ink[y / scale][x / scale] && px >= 0 && py >= 0 && px < tile.width && py < tile.height)
                tile.texels[static_cast<size_t>(py * tile.width + px)] = value;
        }
}

SpriteTileArt Disc(uint16_t size, uint8_t fill, uint8_t rim)
{
    SpriteTileArt tile{size, size, 0, 0, std::vector<uint8_t>(size * size, 0)};
    const double c = (size - 1) / 2.0, r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d <= r - 0.3)
                tile.texels[static_cast<size_t>(y * size + x)] = d > r - 1.6 ? rim : fill;
        }
    return tile;
}

std::vector<uint16_t> IconPalette(uint32_t r, uint32_t g, uint32_t b)
{
    std::vector<uint16_t> palette(16, 0);
    palette[1] = Rgba5551(r, g, b);
    palette[2] = Rgba5551(r / 2, g / 2, b / 2);
    palette[3] = Rgba5551(255, 255, 255);
    palette[4] = Rgba5551(20, 20, 20);
    return palette;
}

SpriteFrameArt LabelledDisc(uint16_t size, uint16_t label, uint32_t r, uint32_t g, uint32_t b,
                            uint8_t ink = 3)
{
    SpriteFrameArt frame;
    frame.palette = IconPalette(r, g, b);
    SpriteTileArt tile = Disc(size, 1, 2);
    const int glyphWidth = static_cast<int>(FontGlyphInk(label).empty() ? 0 : FontGlyphInk(label)[2].size());
    PaintChar(tile, label, (size - glyphWidth) / 2, (size - 7) / 2 - 2, ink);
    tile.dy = static_cast<int16_t>(-size / 2);
    frame.tiles.push_back(tile);
    return frame;
}

// A small arrow pointing up, down, left or right, on a disc.
SpriteFrameArt ArrowDisc(uint16_t size, int direction, uint32_t r, uint32_t g, uint32_t b)
{
    SpriteFrameArt frame;
    frame.palette = IconPalette(r, g, b);
    SpriteTileArt tile = Disc(size, 1, 2);
    const int c = size / 2;
    for (int i = 0; i < 4; ++i)
        for (int j = -i; j <= i; ++j) {
            int x = c + j, y = c - 2 + i;  // up
            if (direction == 1)
                y = c + 1 - i;
            else if (direction == 2)
                x = c - 2 + i, y = c + j;
            else if (direction == 3)
                x = c + 1 - i, y = c + j;
            tile.texels[static_cast<size_t>(y * size + x)] = 3;
        }
    tile.dy = static_cast<int16_t>(-size / 2);
    frame.tiles.push_back(tile);
    return frame;
}

// A plate of w x h texels (even widths) centred on its point, rimmed in the
// darker colour, with an optional character in white.
SpriteFrameArt Plate(uint16_t w, uint16_t h, uint32_t r, uint32_t g, uint32_t b, uint16_t label = 0)
{
    SpriteFrameArt frame;
    frame.palette = IconPalette(r, g, b);
    SpriteTileArt tile{w, h, static_cast<int16_t>(-w / 2), static_cast<int16_t>(-h / 2),
                       std::vector<uint8_t>(static_cast<size_t>(w) * h, 1)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                tile.texels[static_cast<size_t>(y * w + x)] = 2;
    if (label) {
        const auto& ink = FontGlyphInk(label);
        const int glyphWidth = ink.empty() ? 0 : static_cast<int>(ink[0].size()) * 2;
        PaintChar(tile, label, (w - glyphWidth) / 2, (h - 16) / 2, 3, 2);
    }
    frame.tiles.push_back(tile);
    return frame;
}

// The on-screen messages give an icon 18 pixels of the line and draw it
// 10 pixels in: an icon hung a pixel left of its centre keeps within its
// place, clear of the character after it (a button icon of 16 keeps a pixel
// free on either side, a small one drawn at 0.75 more).
std::vector<SpriteFrameArt> PlacedInMessageLine(std::vector<SpriteFrameArt> icons)
{
    for (SpriteFrameArt& icon : icons)
        for (SpriteTileArt& tile : icon.tiles)
            tile.dx = static_cast<int16_t>(-tile.width / 2 - 1);
    return icons;
}

void PutTexels(std::vector<uint8_t>& out, const SpriteTileArt& tile, uint16_t bits)
{
    if (bits == 4) {
        for (int y = 0; y < tile.height; ++y)
            for (int x = 0; x < tile.width; x += 2) {
                const size_t at = static_cast<size_t>(y * tile.width + x);
                const uint8_t hi = tile.texels[at] & 15;
                const uint8_t lo = x + 1 < tile.width ? tile.texels[at + 1] & 15 : 0;
                out.push_back(static_cast<uint8_t>(hi << 4 | lo));
            }
        return;
    }
    out.insert(out.end(), tile.texels.begin(), tile.texels.end());
}

}  // namespace

uint16_t Rgba5551(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1);
}

namespace {

void PutTile(std::vector<uint8_t>& out, const SpriteTileArt& tile, uint16_t bits)
{
    PutLe16(out, tile.width);
    PutLe16(out, tile.height);
    PutLe16(out, static_cast<uint16_t>(tile.dx));
    PutLe16(out, static_cast<uint16_t>(tile.dy));
    PutTexels(out, tile, bits);
}

// A frame record: its box (from the origin to the tiles' farthest reach),
// tile count, bits, palette and first tile offsets.
void PutFrame(std::vector<uint8_t>& bank, const std::vector<SpriteTileArt>& tiles, uint16_t bits,
              uint32_t palette, uint32_t firstTile)
{
    uint16_t width = 0, height = 0;
    for (const SpriteTileArt& tile : tiles) {
        width = std::max<uint16_t>(width, static_cast<uint16_t>(tile.dx + tile.width));
        height = std::max<uint16_t>(height, static_cast<uint16_t>(tile.dy + tile.height));
    }
    PutLe16(bank, 0);
    PutLe16(bank, 0);
    PutLe16(bank, width);
    PutLe16(bank, height);
    PutLe16(bank, static_cast<uint16_t>(tiles.size()));
    PutLe16(bank, bits);
    PutLe32(bank, palette);
    PutLe32(bank, firstTile);
    PutLe32(bank, 0);
}

void AlignTo4(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

}  // namespace

std::vector<uint8_t> BuildSpriteBank(const std::vector<SpriteFrameArt>& frames)
{
    // Frames first, then each frame's palette (after its 8 unread bytes) and
    // tiles; every block starts on a 4-byte boundary.
    std::vector<uint8_t> body;
    const size_t header = 24 * frames.size();
    std::vector<uint8_t> bank;
    std::vector<uint32_t> palettes, tiles;
    for (const SpriteFrameArt& frame : frames) {
        palettes.push_back(static_cast<uint32_t>(header + body.size()));
        body.resize(body.size() + 8, 0);
        for (uint16_t colour : frame.palette)
            PutLe16(body, colour);
        tiles.push_back(static_cast<uint32_t>(header + body.size()));
        for (const SpriteTileArt& tile : frame.tiles)
            PutTile(body, tile, frame.bitsPerTexel);
        AlignTo4(body);
    }
    for (size_t i = 0; i < frames.size(); ++i)
        PutFrame(bank, frames[i].tiles, frames[i].bitsPerTexel, palettes[i], tiles[i]);
    bank.insert(bank.end(), body.begin(), body.end());
    return bank;
}

std::vector<uint8_t> BuildButtonIconBank()
{
    std::vector<SpriteFrameArt> frames;
    frames.push_back(LabelledDisc(16, 'B', 40, 200, 60));  // 0
    frames.push_back(LabelledDisc(16, 'A', 60, 90, 230));  // 1
    for (int d = 0; d < 4; ++d)
        frames.push_back(ArrowDisc(16, d, 230, 200, 40));    // 2-5: the C buttons
    frames.push_back(LabelledDisc(16, 'S', 220, 50, 50));    // 6: start
    frames.push_back(LabelledDisc(16, 'Z', 150, 150, 150));  // 7
    frames.push_back(LabelledDisc(16, 'L', 150, 150, 150));  // 8
    frames.push_back(LabelledDisc(16, 'R', 150, 150, 150));  // 9
    for (int d = 0; d < 4; ++d)
        frames.push_back(ArrowDisc(16, d, 110, 110, 120));  // 10-13: the pad
    return BuildSpriteBank(PlacedInMessageLine(frames));
}

std::vector<uint8_t> BuildSmallIconBank()
{
    std::vector<SpriteFrameArt> frames;
    for (uint16_t i = 0; i < 6; ++i)
        frames.push_back(LabelledDisc(14, static_cast<uint16_t>('0' + i), 200, 120, 40));
    return BuildSpriteBank(PlacedInMessageLine(frames));
}

std::vector<uint8_t> BuildRoundIconBank()
{
    // The badge pair of track t sits at the frame the series gives it.
    constexpr int kFrameOfTrack[13] = {2, 0, 14, 18, 10, 12, 4, 6, 8, 16, 20, 22, 24};
    std::vector<SpriteFrameArt> frames;
    for (int pair = 0; pair < 13; ++pair) {
        int track = 0;
        while (kFrameOfTrack[track] != 2 * pair)
            ++track;
        const std::string number = std::to_string(track + 1);
        for (int form = 0; form < 2; ++form) {
            SpriteFrameArt frame;
            frame.palette = form == 0 ? IconPalette(60, 140, 240) : IconPalette(70, 70, 90);
            SpriteTileArt tile = Disc(32, 1, 2);
            // Digits at twice the font's size: the series draws the icons at half scale.
            const int width = static_cast<int>(number.size()) * 12 - 2;
            for (size_t i = 0; i < number.size(); ++i)
                PaintChar(tile, static_cast<uint16_t>(number[i]), (32 - width) / 2 + static_cast<int>(i) * 12,
                          5, form == 0 ? 3 : 4, 2);
            frame.tiles.push_back(tile);
            frames.push_back(frame);
        }
    }
    // Drawn in 16-bit colour as picture records: the track page shows the
    // same entry on its ring.
    return PictureBank(static_cast<uint32_t>(frames.size()), 32, 32, 0,
                       [&](uint32_t i, uint32_t x, uint32_t y) {
                           const SpriteFrameArt& frame = frames[i];
                           return frame.palette[frame.tiles[0].texels[y * 32 + x]];
                       });
}

std::vector<uint8_t> BuildSceneBadgeBank()
{
    return BuildSpriteBank({Plate(48, 24, 200, 60, 40, 'Q')});
}

std::vector<uint8_t> BuildCaptionPictureBank(uint32_t entry)
{
    const uint32_t track = entry - kFirstCaptionPictureEntry;
    SpriteFrameArt frame;
    frame.bitsPerTexel = 8;
    frame.palette.assign(256, 0);
    // Colours 0-127 a sky from a deep to a pale tint, 128-255 the ground.
    const double hue = track * 0.33;
    for (int i = 0; i < 128; ++i) {
        const double t = i / 127.0;
        frame.palette[static_cast<size_t>(i)] =
            Rgba5551(static_cast<uint32_t>(static_cast<int32_t>(40 + 120 * t + 60 * std::sin(hue))),
                     static_cast<uint32_t>(60 + 140 * t), static_cast<uint32_t>(120 + 120 * t));
        frame.palette[static_cast<size_t>(128 + i)] =
            Rgba5551(static_cast<uint32_t>(60 + 100 * t),
                     static_cast<uint32_t>(static_cast<int32_t>(50 + 60 * t + 40 * std::cos(hue))),
                     static_cast<uint32_t>(30 + 40 * t));
    }
    for (int half = 0; half < 2; ++half) {
        SpriteTileArt tile{98, 49, 0, static_cast<int16_t>(49 * half), std::vector<uint8_t>(98 * 49, 0)};
        for (int y = 0; y < 49; ++y)
            for (int x = 0; x < 98; ++x) {
                const int row = y + 49 * half;
                // Hills along the horizon at row 60, stripes in the ground.
                const int horizon = 60 - static_cast<int>(8 * std::sin((x + track * 17) / 9.0));
                uint8_t v;
                if (row < horizon)
                    v = static_cast<uint8_t>(1 + row * 126 / 98);
                else
                    v = static_cast<uint8_t>(128 + ((row - horizon) * 4 + ((x + row) / 6) % 2 * 20) % 128);
                tile.texels[static_cast<size_t>(y * 98 + x)] = v;
            }
        frame.tiles.push_back(tile);
    }
    return BuildSpriteBank({frame});
}

namespace {

// The logo banks' colour indices (8 bits a texel). Letter j of the 13 is
// drawn in index kLogoLetter - j; the fill and rim of the plate and the
// legend's colours follow, each index kLogoModels past the last.
constexpr uint32_t kLogoModels = 13;
constexpr uint8_t kLogoLetter = 13, kLogoFill = 26, kLogoRim = 39, kLogoLegend = 52, kLogoLegendGround = 117;

// The rating bars from the top, named in the colours the bars start with.
// The bike selection draws the logo at two thirds of its size: the legend
// is drawn at one and a half texels a pixel so that its letters come out
// at the font's own size. Its lines (words by bar) start 20 pixels right
// of the logo's middle and 7 above it, clear of the plate and above the
// bars.
struct LegendWord {
    const char* name;
    uint8_t r, g, b;
};
constexpr LegendWord kLegendWords[5] = {{"SPEED", 40, 200, 255},
                                        {"ACCEL", 60, 255, 160},
                                        {"TURN", 255, 220, 60},
                                        {"GRIP", 255, 120, 200},
                                        {"ARMOUR", 200, 200, 255}};
constexpr int kLegendLines[3][2] = {{0, 1}, {2, 3}, {4, -1}};
constexpr int kLegendLinePitch = 9, kLegendLeft = 20, kLegendTop = -7;

SpriteTileArt LegendTile()
{
    // The legend in pixels, then sampled at one and a half texels a pixel:
    // texel t takes pixel (2t + 1) / 3, which keeps the two texels the
    // filter blends for each drawn pixel within that pixel (thin strokes
    // stay whole), on a ground of its own that the filter cannot key out.
    std::vector<std::vector<uint8_t>> pixels(3 * kLegendLinePitch - 2);
    for (int line = 0; line < 3; ++line) {
        size_t x = 0;
        for (const int word : kLegendLines[line]) {
            if (word < 0)
                continue;
            if (x > 0)
                x += 3;
            for (const char* c = kLegendWords[word].name; *c; ++c) {
                const auto ink = FontGlyphInk(static_cast<uint16_t>(*c));
                for (size_t row = 0; row < 7; ++row) {
                    auto& out = pixels[static_cast<size_t>(line * kLegendLinePitch) + row];
                    out.resize(std::max(out.size(), x + ink[0].size()), kLogoLegendGround);
                    for (size_t col = 0; col < ink[0].size(); ++col)
                        if (ink[2 + row][col])
                            out[x + col] = static_cast<uint8_t>(kLogoLegend + kLogoModels * word);
                }
                x += ink[0].size() + 1;
            }
        }
    }
    size_t width = 0;
    for (const auto& row : pixels)
        width = std::max(width, row.size());
    SpriteTileArt tile;
    tile.width = static_cast<uint16_t>((width * 3 / 2 + 1) & ~size_t{1});
    tile.height = static_cast<uint16_t>((pixels.size() * 3 + 1) / 2);
    tile.dx = static_cast<int16_t>(kLegendLeft * 3 / 2);
    tile.dy = static_cast<int16_t>(kLegendTop * 3 / 2);
    tile.texels.assign(size_t{tile.width} * tile.height, kLogoLegendGround);
    for (size_t y = 0; y < tile.height; ++y)
        for (size_t x = 0; x < tile.width; ++x) {
            const size_t py = (y * 2 + 1) / 3, px = (x * 2 + 1) / 3;
            if (py < pixels.size() && px < pixels[py].size())
                tile.texels[y * tile.width + x] = pixels[py][px];
        }
    return tile;
}

}  // namespace

std::vector<uint8_t> BuildBikeLogoBank(bool alternative)
{
    static constexpr char kLetters[14] = "RSTVWXYZKLMNP";
    // The tiles every frame draws: the legend, a plate rimmed in its own
    // colour, then each model's letter at twice the font's size, centred.
    std::vector<SpriteTileArt> tiles = {LegendTile()};
    SpriteTileArt plate{44, 22, -22, -11, std::vector<uint8_t>(44 * 22, kLogoFill)};
    for (int y = 0; y < plate.height; ++y)
        for (int x = 0; x < plate.width; ++x)
            if (x == 0 || y == 0 || x == plate.width - 1 || y == plate.height - 1)
                plate.texels[static_cast<size_t>(y * plate.width + x)] = kLogoRim;
    tiles.push_back(plate);
    for (uint32_t model = 0; model < kLogoModels; ++model) {
        const auto ink = FontGlyphInk(static_cast<uint16_t>(kLetters[model]));
        const auto glyphWidth = static_cast<uint16_t>(ink[0].size());
        SpriteTileArt letter{static_cast<uint16_t>(2 * glyphWidth), 14, static_cast<int16_t>(-glyphWidth), -7,
                             std::vector<uint8_t>(size_t{28} * glyphWidth, 0)};
        for (size_t y = 0; y < letter.height; ++y)
            for (size_t x = 0; x < letter.width; ++x)
                if (ink[2 + y / 2][x / 2])
                    letter.texels[y * letter.width + x] = static_cast<uint8_t>(kLogoLetter - model);
        tiles.push_back(letter);
    }

    // One colour list for all the frames' palettes: frame k's 256 colours
    // start k colours into it. So index kLogoLetter - k falls on the list's
    // one white for frame k and every other letter's index on a transparent
    // colour, while the runs of 13 give the fill and rim of model k and
    // the legend's colours in every frame.
    std::vector<uint16_t> colours(256 + kLogoModels - 1, 0);
    colours[kLogoLetter] = Rgba5551(255, 255, 255);
    for (uint32_t k = 0; k < kLogoModels; ++k) {
        const uint32_t shade = 60 + 12 * k;
        colours[kLogoFill + k] = alternative ? Rgba5551(200, shade, 60) : Rgba5551(40, shade, 200);
        colours[kLogoRim + k] = alternative ? Rgba5551(255, 255, 255) : Rgba5551(20, shade / 2, 100);
        for (uint32_t w = 0; w < 5; ++w)
            colours[kLogoLegend + kLogoModels * w + k] =
                Rgba5551(kLegendWords[w].r, kLegendWords[w].g, kLegendWords[w].b);
        colours[kLogoLegendGround + k] = Rgba5551(16, 12, 28);
    }

    // The frames, the colour list (after its 8 unread bytes), the tiles.
    const uint32_t palette = 24 * kLogoModels;
    const auto firstTile = static_cast<uint32_t>(palette + 8 + 2 * colours.size());
    std::vector<uint8_t> bank;
    for (uint32_t k = 0; k < kLogoModels; ++k)
        PutFrame(bank, tiles, 8, palette + 2 * k, firstTile);
    bank.resize(palette + 8, 0);
    for (const uint16_t colour : colours)
        PutLe16(bank, colour);
    for (const SpriteTileArt& tile : tiles)
        PutTile(bank, tile, 8);
    return bank;
}

std::vector<uint8_t> BuildCloseUpFrameBank()
{
    // Bottom right, bottom left, top, left, right.
    return BuildSpriteBank({Plate(48, 6, 120, 200, 255), Plate(48, 6, 120, 200, 255),
                            Plate(96, 6, 120, 200, 255), Plate(6, 80, 120, 200, 255),
                            Plate(6, 80, 120, 200, 255)});
}

std::vector<uint8_t> BuildPortraitBank(bool alternative)
{
    // One colour and initial per character, so rows tell their riders apart.
    static constexpr char kInitials[14] = "ABCDEFGHJKLMN";
    static constexpr uint8_t kColours[13][3] = {
        {220, 60, 60},  {60, 160, 230}, {80, 200, 90},   {230, 200, 60},  {200, 90, 220},
        {240, 140, 40}, {60, 200, 200}, {160, 160, 160}, {230, 110, 160}, {120, 100, 230},
        {150, 210, 60}, {180, 120, 70}, {90, 120, 160},
    };
    std::vector<SpriteFrameArt> frames;
    const int forms = alternative ? 1 : 2;
    for (int form = 0; form < forms; ++form) {
        for (int c = 0; c < 13; ++c) {
            const uint32_t dim = form == 0 ? 1 : 2;
            SpriteFrameArt frame = LabelledDisc(24, static_cast<uint16_t>(kInitials[c]), kColours[c][0] / dim,
                                                kColours[c][1] / dim, kColours[c][2] / dim);
            if (alternative)
                frame.palette[2] = Rgba5551(255, 255, 255);
            frames.push_back(frame);
        }
    }
    return BuildSpriteBank(frames);
}

std::vector<uint8_t> BuildOpeningLogoBank()
{
    return BuildSpriteBank({LabelledDisc(40, 'Q', 210, 50, 40)});
}

}  // namespace testdata
