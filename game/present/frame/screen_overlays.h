// Full-screen overlays and the event caption.
#pragma once

#include <cstdint>

// Clears the overlay slots and loads the track's overlay graphics (0 for a
// race).
void InitScreenOverlays(int32_t menuScene);
// Prepares the event caption of the caption event.
void SplitCaptionText();
