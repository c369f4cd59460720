// Trackside camera points: invisible objects of the track's stream from
// which the spectator view (camera mode 4) films the bike it follows,
// cutting to the next point as the bike comes nearer to it.
#pragma once

#include <cstdint>

struct TrackObjectRecord;
struct ViewCamera;
struct WorldObject;

inline constexpr int32_t kTracksideRiders = 4;
inline constexpr uint32_t kTracksideCameraLength = 24;

struct TracksideCameraPoint;

// For each of the first four riders: the nearest point and how long it has been.
struct TracksideRiderState {
    TracksideCameraPoint* nearest;
    float distance2;
    int32_t newPoint;
    int32_t hold;
};
extern TracksideRiderState g_TracksideRiders[kTracksideRiders];

// Creator of stream record type 22 -> 24.
uint32_t CreateTracksideCamera(TrackObjectRecord* record);
// Camera mode 4: films the followed bike from its rider's nearest point.
void TracksideCameraView(ViewCamera* camera, int32_t cut);
// The point's position and kind, for tests and the debug view.
const float* TracksideCameraPosition(const TracksideCameraPoint* point);
int32_t TracksideCameraKind(const TracksideCameraPoint* point);
