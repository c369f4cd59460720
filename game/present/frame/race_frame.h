// The race picture of a frame: views, objects, HUD and captions.
#pragma once

// Appends the race views, objects, HUD and text for the current frame; called
// by the race thread on its render message, between the frame's begin and end.
void RenderGameFrame();
