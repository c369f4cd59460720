/*
 * Moves each wheel's body point by one tick on a spring along the bike's up axis, and feeds the
 * spring and its damper back into both velocities. AlignBikeChassis builds that axis from the
 * wheel line, then steps the back pair and then the front pair through SpringStep, which keeps the
 * body within each pair's travel before calling SpringForces. AlignBikeChassis2 snaps the bodies
 * onto the wheels instead. AlignBikeChassisOnImpact runs SpringForces on the chassis's two axle
 * points against the midpoint of their wheel points.
 */
#include "race/chassis_alignment.h"

#include <algorithm>

#include "common/vector_math.h"
#include "race/bike_chassis.h"
#include "race/bike_record.h"
#include "race/vec3.h"

namespace {

constexpr float kRestOffset = 15.0f;
constexpr float kStiffness = 8.0f;
constexpr float kDamping = 0.7f;
// Both impulses in SpringForces conserve momentum with these masses: the body changes by F/120 and
// the wheel by -F/20.
constexpr float kBodyMass = 120.0f;
constexpr float kWheelMass = 20.0f;

// One spring between a wheel and the body point above it.
struct SpringPair {
    float* wheel;
    float* wheelVelocity;
    float* body;
    float* bodyVelocity;
    float* lastAxis;
    const float* contact;
    float lowest, highest;
};

// Relative motion across the axis is shared between body and wheel; along
// it the spring and its damper act.
void SpringForces(float* bodyVelocity, float* wheelVelocity, const float u[3], float stretch, float stiffness)
{
    // Sideways relative motion, scaled by 20, leaves the body at 1/120 and enters the wheel at
    // 1/20. A sideways relative speed of 6 takes 1 from the body and gives 6 to the wheel.
    float r[3];
    Sub3(bodyVelocity, wheelVelocity, r);
    Scale3(r, 20.0f);
    AddScaled3(r, u, -Dot3(u, r));
    AddScaled3(bodyVelocity, r, -1.0f / kBodyMass);
    AddScaled3(wheelVelocity, r, 1.0f / kWheelMass);

    float relative[3];
    Sub3(bodyVelocity, wheelVelocity, relative);
    float ru = Dot3(relative, u);
    // Example: stretch 10 and stiffness 1 with no relative speed along u give a force of 80. The
    // body gains 80/120 along u and the wheel loses 4.
    float force = stretch * stiffness * kStiffness - ru * kDamping;
    AddScaled3(bodyVelocity, u, force / kBodyMass);
    AddScaled3(wheelVelocity, u, -force / kWheelMass);
}

void SpringStep(const SpringPair& s, const float u[3], float g)
{
    AddScaled3(s.body, s.bodyVelocity, 1.0f);

    // k stays 0 without a contact, so a body pushed below lowest is then moved up but gets no
    // velocity kick.
    float k = 0.0f;
    if (!IsZero3(s.contact)) {
        float length = Len3(s.contact);
        float c[3];
        Copy3(s.contact, c);
        Scale3(c, 1.0f / length);
        float along[3];
        Copy3(c, along);
        Scale3(along, Dot3(c, s.bodyVelocity));
        // The body keeps only the part of its motion into the contact that
        // runs along the spring.
        AddScaled3(s.bodyVelocity, along, -1.0f);
        AddScaled3(s.bodyVelocity, u, Dot3(u, along));
        float uc = Dot3(u, s.contact);
        // quirk: a contact against the spring scales by its raw length, one
        // along it by its cosine.
        k = uc > 0.0f ? uc / length : uc;
    }

    float offset[3], tilt[3];
    Sub3(s.body, s.wheel, offset);
    float d0 = Dot3(offset, u);
    // The old height d0 is turned from the previous spring axis onto the new one, so a turning
    // axis does not read as spring travel.
    Sub3(s.lastAxis, u, tilt);
    AddScaled3(offset, tilt, -d0);
    float d = std::min(Dot3(u, offset), s.highest);
    if (d < s.lowest) {
        AddScaled3(s.bodyVelocity, u, -(d - s.lowest) * k);
        d = s.lowest;
    }
    for (int i = 0; i < 3; ++i)
        s.body[i] = s.wheel[i] + u[i] * d;
    Copy3(u, s.lastAxis);

    float toWheel[3];
    Sub3(s.wheel, s.body, toWheel);
    // toWheel·u is -d, so the stretch is 15 - d, and g (the gravity length) scales the stiffness.
    SpringForces(s.bodyVelocity, s.wheelVelocity, u, Dot3(toWheel, u) + kRestOffset, g);
}

void LockPair(float* wheel, float* wheelVelocity, float* body, float* bodyVelocity, const float contact[3])
{
    // r is the wheel's speed relative to the body, weighted by 120/140. A wheel at 14 and a body
    // at 0 both end at 2, their momentum-weighted mean. The part along the contact is removed
    // first, so the wheel keeps its motion into the contact and the body takes that motion on.
    float r[3];
    Sub3(wheelVelocity, bodyVelocity, r);
    Scale3(r, kBodyMass / (kBodyMass + kWheelMass));
    if (!IsZero3(contact))
        AddScaled3(r, contact, -Dot3(contact, r) / Dot3(contact, contact));
    for (int i = 0; i < 3; ++i) {
        wheelVelocity[i] -= r[i];
        bodyVelocity[i] = wheelVelocity[i];
    }
    Copy3(wheel, body);
}

// One axle spring of the four-point chassis against the midpoint of its pair.
void AxleSpring(BikeChassis* c, int axle, int pairA, int pairB, int velA, int velB, float rest, float travel)
{
    const float* u = c->up;
    float wheel[3], wheelVelocity[3];
    for (int i = 0; i < 3; ++i) {
        wheel[i] = (c->points[pairA][i] + c->points[pairB][i]) * 0.5f;
        wheelVelocity[i] = (c->velocity[velA][i] + c->velocity[velB][i]) * 0.5f;
    }
    float* point = c->points[kChassisA0 + axle];
    float* velocity = c->velocity[kVelocityA0 + axle];
    float offset[3];
    Sub3(point, wheel, offset);
    float d = std::clamp(Dot3(offset, u), rest - travel, rest + travel);
    for (int i = 0; i < 3; ++i)
        point[i] = wheel[i] + u[i] * d;
    float before[3];
    Copy3(wheelVelocity, before);
    SpringForces(velocity, wheelVelocity, u, rest - d, 1.0f);
    float change[3];
    Sub3(wheelVelocity, before, change);
    // Each wheel point gets the whole change in the midpoint velocity, so their mean changes by
    // exactly that amount.
    AddScaled3(c->velocity[velA], change, 1.0f);
    AddScaled3(c->velocity[velB], change, 1.0f);
}

}  // namespace

void OrthoNormalise(const float a[3], const float b[3], float out[3])
{
    Cross3(a, b, out);
    NormaliseOr3(out, 1.0f, 0.0f, 0.0f);
}

void AlignBikeChassis(BikeRecord* bike)
{
    float g = Len3(bike->gravity);
    float axle[3], side[3], u[3];
    Sub3(bike->frontPoint, bike->backPoint, axle);
    OrthoNormalise(axle, bike->up, side);
    // u is side × axle: the bike's up vector made perpendicular to the wheel line.
    OrthoNormalise(side, axle, u);
    NormaliseOr3(u, 0.0f, 1.0f, 0.0f);

    SpringStep({bike->backPoint, bike->backVelocity, bike->backBody, bike->backBodyVelocity,
                bike->backSpringAxis, bike->backHit.push, -5.0f, 35.0f},
               u, g);
    SpringStep({bike->frontPoint, bike->frontVelocity, bike->frontBody, bike->frontBodyVelocity,
                bike->frontSpringAxis, bike->frontHit.push, -25.0f, 55.0f},
               u, g);
}

void AlignBikeChassis2(BikeRecord* bike)
{
    LockPair(bike->backPoint, bike->backVelocity, bike->backBody, bike->backBodyVelocity, bike->backHit.push);
    LockPair(bike->frontPoint, bike->frontVelocity, bike->frontBody, bike->frontBodyVelocity,
             bike->frontHit.push);
}

void AlignBikeChassisOnImpact(BikeChassis* chassis, float tilt)
{
    // With tilt 1, axle 1 rests at 10 with a range of -10..30, and axle 0 rests at 20 with a range
    // of -20..60.
    AxleSpring(chassis, 1, kChassisP1, kChassisP3, kVelocityP1, kVelocityP3, kRestOffset - 5.0f * tilt,
               20.0f);
    AxleSpring(chassis, 0, kChassisP0, kChassisP2, kVelocityP0, kVelocityP2, kRestOffset + 5.0f * tilt,
               40.0f);
}
