// Music as audio-CD tracks.
#pragma once

// Before the first main-loop pass: the CD's auxiliary audio device and its
// volume, then the CD device and its tracks.
void FindCDAuxDevice();
void OpenCDAudio();
// Once per rendered frame: track and volume requests, and the loop track.
void UpdateCDAudio();
// Last at shut-down: stops the CD when it is open.
void StopCDAudio();
