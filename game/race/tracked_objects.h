// Objects a bike throws onto the track that keep their own place on it.
#pragma once

struct BikeRecord;

inline constexpr unsigned kTrackedObjectKind = 18;

// Throws a kind-18 object from `position` at 20 units a tick along the unit
// `direction` plus the bike's velocity, with a copy of the bike's track place;
// it lives 3600 ticks. Nothing when the pool is empty.
void LaunchTrackedObject(BikeRecord* bike, const float position[3], const float direction[3]);
