// The podium badge's own data: a chrome digit per finishing place, its
// render set-up, the grey environment texture it reflects (a HUD image of
// the data) and the two look-at blocks of the reflection, one per frame
// parity.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

inline constexpr uint32_t kBadgeEnvironmentSize = 16;

// Console address of the model of place 1..3 (a place outside is held to it).
uint32_t BadgeModel(int32_t place);
uint32_t BadgeSetupList();
// 16 × 16 four-bit grey texels (the HUD image kHudImageBadgeMirror).
uint32_t BadgeEnvironment();
LookAt* BadgeLookAt(int32_t parity);

// Builds the models; idempotent.
void InitBadgeArt();
