#include "present/character_models.h"

// stand-in: loading the rider models comes with the rider model code.
void LoadAllCharacterModels()
{
}

void LoadAnimationBank()
{
}

void CharacterModelNoOp(int32_t)
{
}
