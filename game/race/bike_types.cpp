#include "race/bike_types.h"

namespace {

// The bikes trade top speed for grip and steering around the default ride;
// the computer versions ride the same machines with a little less lateral
// grip, so they slide wider in the corners than a careful player. A bike's
// steering hardly falls with speed (steer B is 1,000 times steer A), so full
// lock turns the bike at about the same rate at any speed: a held key turns
// it on a radius of about 3,000 at racing speed, a little tighter than the
// courses' bends (4,000), and through about 50 degrees a second at a crawl.
constexpr BikeTypeRecord Bike(float accel, float grip, float steer, float friction, float mass, int32_t model,
                              float friction_scale = 1.0f)
{
    return {accel, grip,  steer, 1000.0f * steer, 80.0f, friction * friction_scale, mass, 0, model,
            0,     20.0f, 7.0f,  60.0f,           0};
}

// accel, grip, steer A, lateral friction, mass, model.
struct Ride {
    float accel, grip, steer, friction, mass;
};
constexpr Ride kRides[13] = {
    {1.00f, 0.025f, 0.030f, 0.800f, 1.0f}, {1.04f, 0.024f, 0.028f, 0.768f, 1.1f},
    {0.96f, 0.026f, 0.032f, 0.832f, 0.9f}, {1.02f, 0.025f, 0.030f, 0.800f, 1.0f},
    {0.98f, 0.026f, 0.031f, 0.816f, 0.9f}, {1.06f, 0.023f, 0.027f, 0.752f, 1.2f},
    {1.00f, 0.025f, 0.030f, 0.800f, 1.0f}, {0.94f, 0.027f, 0.033f, 0.864f, 0.8f},
    {1.08f, 0.023f, 0.026f, 0.736f, 1.3f}, {1.03f, 0.025f, 0.029f, 0.784f, 1.0f},
    {1.05f, 0.024f, 0.028f, 0.768f, 1.1f}, {1.07f, 0.024f, 0.027f, 0.752f, 1.2f},
    {1.10f, 0.023f, 0.026f, 0.736f, 1.3f},
};

constexpr BikeTypeRecord Kind(int kind)
{
    const Ride& r = kRides[kind % 13];
    return Bike(r.accel, r.grip, r.steer, r.friction, r.mass, kind % 13);
}

}  // namespace

const BikeTypeRecord g_BikeTypeTable[kBikeKinds] = {
    Kind(0),  Kind(1),  Kind(2),  Kind(3),  Kind(4),  Kind(5),  Kind(6),  Kind(7),  Kind(8),
    Kind(9),  Kind(10), Kind(11), Kind(12), Kind(13), Kind(14), Kind(15), Kind(16), Kind(17),
    Kind(18), Kind(19), Kind(20), Kind(21), Kind(22), Kind(23), Kind(24), Kind(25),
};

// Easy riders hold their fire at a human more often and hurt less.
const DifficultyParams g_DifficultyTable[kDifficultyLevels] = {
    {0.90f, 160, 90, {0, 0}, 0.5f},
    {1.00f, 96, 60, {0, 0}, 1.0f},
    {1.08f, 32, 30, {0, 0}, 1.5f},
};

const DifficultyParams* g_DifficultyParams = &g_DifficultyTable[1];

const float g_CpuSkillFactors[10] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};

void InstallBikeTypes()
{
    for (int kind = 0; kind < kBikeKinds; ++kind)
        g_BikeTypes[kind] = &g_BikeTypeTable[kind];
}

const DifficultyParams* DifficultyFor(int32_t level)
{
    // mended: the skill level comes from the save file; one outside the table
    // no longer picks a record past its end.
    if (level < 0 || level >= kDifficultyLevels)
        return &g_DifficultyTable[1];
    return &g_DifficultyTable[level];
}
