// The bike selection page's models: the loader that brings in each model's
// bike and packed resource while the page runs, and the passes that draw the
// chosen bike turning in its panel with its reflection beneath.
#pragma once

#include <cstdint>

#include "frontend/bike_select.h"

struct BikeModelRoot;

struct BikeSelectModels {
    BikeModelRoot* models[kBikeModels];  // null: none (or the null model of the restricted modes)
    uint8_t prepared[kBikeModels];       // the model's slot has been looked at
    uint8_t resourceTried[kBikeModels];  // its packed resource has been asked for
    uint16_t resources[kBikeModels];     // handles, 0 = none
};
extern BikeSelectModels g_BikeSelectModels;

// The packed resource entry of model 0..12.
uint32_t BikeModelResourceEntry(int32_t model);
// Clears the tables at the page's creation.
void ResetBikeSelectModels();
// One turn of the loader: every missing item, the joined players' bikes
// first, then all 13 models, until the page's stop flag is set. Gives 1 when
// nothing is missing any more.
uint32_t RunBikeSelectLoader(const int32_t chosen[kMenuPagePlayers]);
// Frees the packed resources when the page goes.
void ReleaseBikeSelectModels();
// Draws the shown bike of a joined panel (the model pass) and, below it, its
// mirrored reflection.
void DrawBikeSelectModel(int32_t position, int32_t fade);
