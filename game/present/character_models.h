// The rider character models.
#pragma once

// Loads the 13 rider character models (model slots 0 to 12) once; called
// before the main loop's first pass.
void LoadAllCharacterModels();
