// The track's animated objects.
#pragma once

struct TrackAnimObject;

// The animated objects of this race, newest first; null when the track has
// none.
extern TrackAnimObject* g_TrackAnimList;

// Advances them; once per rendered race frame.
void TrackAnimsUpdate();
