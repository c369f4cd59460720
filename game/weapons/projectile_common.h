// What the shells and missiles share: the track place they keep between
// updates, the track pull, and the draw of a trail at the object.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

#include "race/cameras.h"
#include "race/object_pool.h"
#include "race/track_tracker.h"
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
// With a body, the model of weapon model slot `modelSlot` is drawn first in
// its axes at the object.
void DrawTrailedObject(ViewCamera* camera, SpecialObject* object, RibbonTrail* trail, uint32_t parity,
                       uint32_t colour, bool worldPoints, const Mtx* body = nullptr, int32_t modelSlot = -1);
// The parts of a weapon model (at most 4) in the basis `body` at `position`;
// nothing when the model is not loaded or the matrix pool is full.
void AppendProjectileModel(GbiCommand** dl, const ViewCamera& camera, const float position[3],
                           const Mtx& body, int32_t modelSlot, uint32_t parity);
