// The sound zones of the track's scripted models.
#pragma once

// Built at race set-up, after the geometry.
void BuildScriptSoundZones();
