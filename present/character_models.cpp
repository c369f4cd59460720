#include "present/character_models.h"

// Loading the rider models comes with the rider model code.
void LoadAllCharacterModels()
{
}

void LoadAnimationBank()
{
}

void CharacterModelNoOp(int32_t)
{
}
