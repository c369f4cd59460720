// The rider character models.
#pragma once

#include <cstdint>

// Loads the 13 rider character models (model slots 0 to 12) once; called
// before the main loop's first pass.
void LoadAllCharacterModels();
// Unpacks the rider animation bank; at race set-up when a rider character
// races.
void LoadAnimationBank();
// Called once per character kind at race set-up; does nothing.
void CharacterModelNoOp(int32_t kind);
