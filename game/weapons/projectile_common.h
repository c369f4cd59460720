// What the shells and missiles share: the track place they keep between
// updates, the track pull, and the draw of a trail at the object.
#pragma once

#include <cstdint>

#include "race/race.h"
#include "weapons/ribbon_trail.h"

// A tracker's lane and lane nodes, kept in the object between updates.
struct TrackPlace {
    int32_t lane;
    int32_t node[2];
    int32_t progress;
};

void SavePlace(const TrackTracker& tracker, TrackPlace* place);
// A scratch tracker set to the place, ready to be moved.
TrackTracker* PlaceTracker(const TrackPlace& place);
// Both lane nodes lost: the object has left the track.
bool OffTrack(const TrackTracker& tracker);
// normalise(lane direction x lane side) of the current lane.
void TrackNormal(const TrackTracker& tracker, float out[3]);

// The deferred list of a trailed object: a matrix at the object, then the
// trail relative to it (its points are world positions or, for a shell,
// already relative).
void DrawTrailedObject(ViewCamera* camera, SpecialObject* object, RibbonTrail* trail, uint32_t parity,
                       uint32_t colour, bool worldPoints);
