// The bike selection page's models: the loader that brings in each model's
// bike and packed resource while the page runs, and the passes that draw the
// chosen bike turning in its panel with its reflection beneath.
#pragma once

#include <cstdint>

#include "frontend/bike_select.h"

struct BikeModelRoot;

struct BikeSelectModels {
    BikeModelRoot* models[kBikeModels];   // null: none (or the null model of the restricted modes)
    uint8_t prepared[kBikeModels];        // the model's slot has been looked at
    uint8_t resourceTried[kBikeModels];   // its packed resource has been asked for
    uint16_t resources[kBikeModels];      // handles, 0 = none
    uint16_t pictures[6];                 // the page's own resources (logos, close-up frame, ...), 0 = none
    int32_t lastShown[kMenuPagePlayers];  // the model each panel drew last, -1 = none yet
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
// Loads the page's six resources at its creation: the two logo banks, the
// close-up frame, the small icons and the two portrait banks.
void LoadBikeSelectPictures();
// Frees the packed resources and the page's own when the page goes.
void ReleaseBikeSelectModels();
// The logo of `bike` (the standard or the alternative bank) at the panel
// point (x, y), at two thirds of its size, `alpha` 0..255.
void DrawBikeLogo(int32_t bike, float x, float y, int32_t alpha);
// The close-up's frame about the panel point (x, y), scaled with the panel.
void DrawBikeCloseUpFrame(float x, float y, float scale, int32_t alpha);
// Draws the shown bike of a joined panel (the model pass) and, below it, its
// mirrored reflection.
void DrawBikeSelectModel(int32_t position, int32_t fade);
// The size of the rider of a bike (0..25): its model's size factor, larger
// for an alternative version, smaller in the restricted modes.
float BikeCharacterSize(int32_t bike);
// The rider's pose time (8.8 frames): every second front-end tick a frame,
// round an animation of `frames` frames.
int32_t BikeCharacterTime(uint32_t frames);
