// The bouncing objects a rider throws (the mine dropper's mines): special
// objects that roll along the track, bounce off what they meet and blow up
// on a bike or when their time runs out.
#pragma once

#include <cstdint>

struct BikeRecord;
struct SpecialObject;
struct ViewCamera;

inline constexpr uint16_t kTrackedObjectKind = 18;

// Launches one from `position` along `direction` (any length) with the bike's
// velocity added; 0 when the pool is empty, else 1.
int32_t LaunchTrackedObject(BikeRecord* bike, const float position[3], const float direction[3]);

void UpdateTrackedObject(SpecialObject* object, SpecialObject* previous);
void DrawTrackedObject(ViewCamera* camera, SpecialObject* object, uint32_t parity);

// The model list table the objects are drawn with, set when the weapon that
// throws them loads its models; null draws nothing.
extern const void* g_TrackedObjectModel;
