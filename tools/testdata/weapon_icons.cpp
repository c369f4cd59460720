#include "tools/testdata/weapon_icons.h"

#include <algorithm>
#include <cmath>

#include "tools/testdata/packed_file.h"
#include "tools/testdata/sprite_bank.h"

namespace testdata {

namespace {

constexpr int kSide = 64;

enum Ink : uint8_t {
    kClear = 0,
    kOutline,
    kWhite,
    kBadge,
    kBadgeDark,
    kYellow,
    kRed,
    kGrey,
    kCyan,
    kDarkGrey,
    kOrange,
};

// The badge colour of each icon slot from 33 on: related weapons share a hue.
constexpr uint32_t kBadgeColours[kLastIconSlot - kFirstIconSlot + 1] = {
    0x8C6A3C,  // 33 mortar
    0x3C8C50,  // 34 rear missiles
    0x2A6AC8,  // 35 force field
    0x808080,  // 36
    0x9A4AC0,  // 37 decoy
    0x3C50C8,  // 38 static pulse
    0x808080,  // 39
    0xB03A3A,  // 40 bouncing mine
    0x2A9AA8,  // 41 ion side cannon
    0x3C8C50,  // 42 missile salvo
    0xC06A1A,  // 43 flamethrower
    0xC8B42A,  // 44 invulnerability
    0x3C8C50,  // 45 homing missiles
    0x6A6A78,  // 46 smoke screen
    0x2A7A3A,  // 47 track missile
    0x8C3C3C,  // 48 timed bomb
    0xB02A6A,  // 49 laser cannon
    0xB09A2A,  // 50 headlight
    0x4A4AD0,  // 51 shockwave
    0x505060,  // 52 invisibility
    0x808080,  // 53
    0x808080,  // 54
    0xA02A2A,  // 55 magnetic mine
    0x5A6A2A,  // 56 auto gun
};

class Canvas {
public:
    void Disc(float cx, float cy, float r, Ink ink) { Ring(cx, cy, -1.0f, r, ink); }

    void Ring(float cx, float cy, float r0, float r1, Ink ink)
    {
        Each(
            [&](float x, float y) {
                const float d = std::hypot(x - cx, y - cy);
                return d >= r0 && d < r1;
            },
            ink);
    }

    void Box(float x0, float y0, float x1, float y1, Ink ink)
    {
        Each([&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, ink);
    }

    void Tri(float ax, float ay, float bx, float by, float cx, float cy, Ink ink)
    {
        Each(
            [&](float x, float y) {
                const float e0 = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
                const float e1 = (cx - bx) * (y - by) - (cy - by) * (x - bx);
                const float e2 = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
                return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
            },
            ink);
    }

    // An arrow along y from `tail` to `head` (up when head < tail).
    void Arrow(float cx, float tail, float head, float half, Ink ink)
    {
        const float dir = head < tail ? -1.0f : 1.0f;
        const float neck = head - dir * half * 2.2f;
        Box(cx - half * 0.45f, std::min(tail, neck), cx + half * 0.45f, std::max(tail, neck), ink);
        Tri(cx - half, neck, cx + half, neck, cx, head, ink);
    }

    // A rider seen from behind: head and body.
    void Rider(float cx, float cy, Ink ink)
    {
        Disc(cx, cy - 9.0f, 5.0f, ink);
        Box(cx - 6.0f, cy - 3.0f, cx + 6.0f, cy + 12.0f, ink);
    }

    const uint8_t* Texels() const { return texels_; }

private:
    template <typename Inside> void Each(Inside inside, Ink ink)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                    texels_[y * kSide + x] = ink;
    }

    uint8_t texels_[kSide * kSide] = {};
};

void DrawPicture(Canvas& c, uint32_t slot)
{
    switch (slot) {
    case 33:  // mortar: a tube lobbing a round
        c.Tri(18, 48, 30, 48, 24, 40, kDarkGrey);
        c.Box(19, 26, 29, 44, kGrey);
        c.Ring(40, 24, 6, 8, kOutline);
        c.Disc(40, 24, 6, kYellow);
        break;
    case 34:  // rear missiles: two arrows pointing back
        c.Arrow(23, 14, 50, 7, kWhite);
        c.Arrow(41, 14, 50, 7, kWhite);
        break;
    case 35:  // force field: rings round a point
        c.Ring(32, 32, 17, 21, kCyan);
        c.Ring(32, 32, 9, 12, kCyan);
        c.Disc(32, 32, 4, kWhite);
        break;
    case 37:  // decoy: a rider and its copy
        c.Rider(25, 32, kGrey);
        c.Rider(39, 34, kWhite);
        break;
    case 38:  // static pulse: a bolt
        c.Tri(36, 10, 22, 34, 33, 34, kYellow);
        c.Tri(31, 30, 42, 30, 28, 54, kYellow);
        break;
    case 40:  // bouncing mine: a spiked ball
        c.Tri(32, 10, 27, 22, 37, 22, kGrey);
        c.Tri(32, 54, 27, 42, 37, 42, kGrey);
        c.Tri(10, 32, 22, 27, 22, 37, kGrey);
        c.Tri(54, 32, 42, 27, 42, 37, kGrey);
        c.Disc(32, 32, 12, kRed);
        c.Disc(28, 28, 3, kWhite);
        break;
    case 41:  // ion side cannon: pushing both ways
        c.Box(26, 18, 38, 46, kGrey);
        c.Tri(24, 22, 24, 42, 10, 32, kCyan);
        c.Tri(40, 22, 40, 42, 54, 32, kCyan);
        break;
    case 42:  // missile salvo: a fan of arrows forward
        c.Arrow(20, 50, 20, 6, kWhite);
        c.Arrow(32, 50, 12, 6, kWhite);
        c.Arrow(44, 50, 20, 6, kWhite);
        break;
    case 43:  // flamethrower: a flame
        c.Tri(20, 50, 44, 50, 30, 10, kRed);
        c.Tri(24, 50, 40, 50, 36, 20, kOrange);
        c.Tri(27, 50, 37, 50, 32, 32, kYellow);
        break;
    case 44:  // invulnerability: a shield
        c.Box(18, 14, 46, 32, kWhite);
        c.Tri(18, 32, 46, 32, 32, 52, kWhite);
        c.Box(29, 18, 35, 44, kBadge);
        break;
    case 45:  // homing missiles: an arrow into a target
        c.Ring(32, 20, 8, 11, kRed);
        c.Disc(32, 20, 3, kRed);
        c.Arrow(32, 54, 28, 6, kWhite);
        break;
    case 46:  // smoke screen: a cloud
        c.Disc(22, 36, 9, kGrey);
        c.Disc(42, 36, 9, kGrey);
        c.Disc(32, 28, 11, kWhite);
        c.Box(22, 36, 42, 45, kGrey);
        break;
    case 47:  // track missile: an arrow following the road
        c.Box(14, 10, 18, 54, kGrey);
        c.Box(46, 10, 50, 54, kGrey);
        c.Arrow(32, 54, 12, 8, kWhite);
        break;
    case 48:  // timed bomb: a bomb with a lit fuse
        c.Disc(30, 36, 14, kOutline);
        c.Disc(26, 32, 3, kGrey);
        c.Box(36, 16, 40, 24, kGrey);
        c.Disc(42, 13, 4, kYellow);
        break;
    case 49:  // laser cannon: an emitter and its beam
        c.Disc(18, 32, 7, kWhite);
        c.Box(18, 29, 54, 35, kRed);
        c.Box(18, 31, 54, 33, kWhite);
        break;
    case 50:  // headlight: a lamp and its beam
        c.Tri(28, 32, 54, 16, 54, 48, kYellow);
        c.Disc(22, 32, 8, kWhite);
        break;
    case 51:  // shockwave: a burst with rings
        c.Ring(32, 32, 20, 23, kWhite);
        c.Ring(32, 32, 12, 15, kWhite);
        c.Disc(32, 32, 6, kYellow);
        break;
    case 52:  // invisibility: a rider drawn in outline only
        c.Rider(32, 34, kGrey);
        c.Disc(32, 25, 3, kBadgeDark);
        c.Box(29, 34, 35, 43, kBadgeDark);
        break;
    case 55:  // magnetic mine: a horseshoe magnet
        c.Ring(32, 30, 9, 17, kRed);
        c.Box(15, 30, 49, 48, kBadgeDark);
        c.Box(15, 30, 23, 42, kRed);
        c.Box(41, 30, 49, 42, kRed);
        c.Box(15, 42, 23, 48, kWhite);
        c.Box(41, 42, 49, 48, kWhite);
        break;
    case 56:  // auto gun: a turret in cross-hairs
        c.Ring(32, 32, 18, 20, kWhite);
        c.Box(31, 8, 33, 56, kWhite);
        c.Box(8, 31, 56, 33, kWhite);
        c.Disc(32, 36, 8, kGrey);
        c.Box(30, 16, 34, 34, kGrey);
        break;
    default:
        break;
    }
}

}  // namespace

std::vector<uint8_t> BuildWeaponIcon(uint32_t iconSlot)
{
    const uint32_t slot = std::clamp(iconSlot, kFirstIconSlot, kLastIconSlot);
    const uint32_t rgb = kBadgeColours[slot - kFirstIconSlot];
    const uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    uint16_t palette[16] = {};
    palette[kOutline] = Rgba5551(15, 15, 25);
    palette[kWhite] = Rgba5551(250, 250, 250);
    palette[kBadge] = Rgba5551(r, g, b);
    palette[kBadgeDark] = Rgba5551(r / 3, g / 3, b / 3);
    palette[kYellow] = Rgba5551(255, 220, 60);
    palette[kRed] = Rgba5551(235, 50, 40);
    palette[kGrey] = Rgba5551(150, 150, 165);
    palette[kCyan] = Rgba5551(90, 225, 255);
    palette[kDarkGrey] = Rgba5551(70, 70, 80);
    palette[kOrange] = Rgba5551(255, 140, 30);

    Canvas c;
    c.Disc(32, 32, 31, kOutline);
    c.Ring(32, 32, 26, 29.5f, kBadge);
    c.Disc(32, 32, 26, kBadgeDark);
    DrawPicture(c, slot);

    std::vector<uint8_t> out;
    for (uint16_t colour : palette)
        PutLe16(out, colour);
    const uint8_t* t = c.Texels();
    for (int i = 0; i < kSide * kSide; i += 2)
        out.push_back(static_cast<uint8_t>(t[i] << 4 | t[i + 1]));
    return out;
}

std::vector<uint8_t> BuildBubbleTexture(uint32_t layer)
{
    constexpr int kTexSide = 32;
    std::vector<uint8_t> out;
    for (int y = 0; y < kTexSide; ++y)
        for (int x = 0; x < kTexSide; ++x) {
            const double u = (x + 0.5) / kTexSide, v = (y + 0.5) / kTexSide;
            const double along = layer == 1 ? u : v;
            const double across = layer == 1 ? v : u;
            const double bands =
                0.5 + 0.5 * std::sin((along + 0.15 * std::sin(across * 6.2832)) * 6.2832 * 2.0);
            // The lookup layer is a plain soft white; the others bands in gold.
            const double level = layer == 0 ? 0.6 : 0.3 + 0.7 * bands * bands;
            const auto c = [&](double k) { return static_cast<uint32_t>(std::lround(level * k * 255.0)); };
            PutLe16(out, Rgba5551(c(1.0), c(0.9), c(0.55)));
        }
    return out;
}

}  // namespace testdata
