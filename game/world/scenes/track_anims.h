// The track's animated objects.
#pragma once

#include <cstdint>

struct TrackAnimObject;

// The animated objects of this race, newest first; null when the track has
// none.
extern TrackAnimObject* g_TrackAnimList;

// Builds the track's animated objects; at race set-up.
void TrackAnimsCreate(int32_t track);

// Advances them; once per rendered race frame.
void TrackAnimsUpdate();
