// The weapons' icons (the HUD's held-weapon icon and the pickups) and the
// textures their resource lists load, in the common bank.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

// The icon of resource slot s (33..56) is common bank entry kWeaponIconEntryBase + s - 32.
inline constexpr uint32_t kWeaponIconEntryBase = 0xA0;
inline constexpr uint32_t kFirstIconSlot = 33;
inline constexpr uint32_t kLastIconSlot = 56;
// The invulnerability bubble's three textures (lookup, then the two layers).
inline constexpr uint32_t kBubbleTextureEntry = 0xB9;
inline constexpr uint32_t kBubbleTextures = 3;

// A 16-colour palette (32 bytes) and 64 x 64 four-bit texels: a round badge
// in the weapon's own colour with a picture of what the weapon does. Slots
// without a weapon give a plain badge.
std::vector<uint8_t> BuildWeaponIcon(uint32_t iconSlot);
// 32 x 32 texels of 16-bit colour: soft bands, turned by `layer`.
std::vector<uint8_t> BuildBubbleTexture(uint32_t layer);

}  // namespace testdata
