// Lighting and fog that the track's sections give to whatever is on them.
#pragma once

struct ObjectLights;
struct TrackTracker;
struct ViewCamera;

// The ambient colour of an object's light block for this frame parity, from
// the sections around its tracker (mid grey without sections).
void TrackNodeLights(ObjectLights* lights, const TrackTracker* tracker);
// A camera's fog colour, far distance and fog start from the sections around
// the tracker.
void TrackNodeFog(ViewCamera* camera, const TrackTracker* tracker);
