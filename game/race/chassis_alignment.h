// Chassis alignment: the body points of a bike on springs above its wheels.
//
// Each wheel carries a body point on a spring along the bike's up axis: rest
// offset 15 units, stiffness 8 × |gravity|, damping 0.7, the body 120 and
// the wheel 20 units of mass, with travel -5..35 at the back and -25..55 at
// the front. A bike whose ticks were piled up has its springs locked, and
// the four-point chassis runs the same kind of spring pair on its axles.
#pragma once

struct BikeChassis;
struct BikeRecord;

// out = normalised a × b; a zero product gives (1, 0, 0).
void OrthoNormalise(const float a[3], const float b[3], float out[3]);
// One spring step of the back and then the front pair.
void AlignBikeChassis(BikeRecord* bike);
// Locks the body points to the wheels with a blended velocity.
void AlignBikeChassis2(BikeRecord* bike);
// One spring step of the chassis's two axle points; tilt shifts the rest
// offsets (the negated throttle).
void AlignBikeChassisOnImpact(BikeChassis* chassis, float tilt);
