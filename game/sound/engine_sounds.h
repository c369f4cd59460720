// The bikes' engine sounds.
#pragma once

#include <cstdint>

// At race set-up.
void InitEngineSounds(int32_t unused);
// Once per rendered race frame.
void UpdateEngineSounds();
