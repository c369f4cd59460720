// Loading of the race world.
#pragma once

// Loads the 15 bike model files into the high arena once; called before the
// main loop's first pass.
void PreloadBikeModels();
