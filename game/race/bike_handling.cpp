#include "race/bike_handling.h"

#include <cmath>
#include <cstring>

#include "race/bike_record.h"
#include "race/race_world.h"

const BikeTypeRecord* g_BikeTypes[kBikeKinds];

// A bike that reaches about 60 units a tick on the road. Its steering hardly
// falls with speed (steer B is 1,000 times steer A): held full over, the key
// turns it on a radius of about 2,600 at 45 units a tick, so two firm presses
// take the courses' bends (4,000), and at a crawl it turns through about 50
// degrees a second.
const BikeTypeRecord g_DefaultHandling = {
    1.0f, 0.025f, 0.03f, 30.0f, 80.0f, 0.8f, 1.0f, 0, 0, 0, 20.0f, 7.0f, 60.0f, 0,
};

RideTables g_RideTables = {
    // road, rough, the two marks, solid (the barriers: a wheel scraping one
    // loses speed fast), 5-11, boost strips, 14, 15; the road's drag sets the
    // pace of a lap
    {1.25f, 3.0f, 1.0f, 1.0f, 16.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f},
    {0.92f, 0.96f, 1.0f, 1.0f},
    1.0f,
};

namespace {

constexpr int kFrontRadiusWord = 2;  // of the root's six words at +28
constexpr int kBackRadiusWord = 3;
constexpr float kLargestWheel = 200.0f;

float RadiusWord(const BikeRecord* bike, int word)
{
    if (!bike->model)
        return kDefaultWheelRadius;
    float radius;
    std::memcpy(&radius, &bike->model->words7[word], sizeof radius);
    // mended: a radius from the model file is used only when it is a sensible
    // size, so a model without one cannot give the wheels no size at all.
    if (!(radius > 0.0f && radius <= kLargestWheel))
        return kDefaultWheelRadius;
    return radius;
}

}  // namespace

const BikeTypeRecord* BikeHandling(const BikeRecord* bike)
{
    return bike->bikeType ? bike->bikeType : &g_DefaultHandling;
}

float FrontWheelRadius(const BikeRecord* bike)
{
    return RadiusWord(bike, kFrontRadiusWord);
}

float BackWheelRadius(const BikeRecord* bike)
{
    return RadiusWord(bike, kBackRadiusWord);
}

uint32_t ModelWord(const BikeRecord* bike)
{
    return bike->model ? bike->model->displayLists[0] : 0;
}
