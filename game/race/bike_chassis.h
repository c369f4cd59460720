// The four-point chassis of bikes in chassis mode 1, one per bike.
#pragma once

inline constexpr int kChassisPoints = 8;

// The chassis step owns the rest of the record; the race thread moves its
// points when it lifts a wreck out of the world.
struct BikeChassis {
    float points[kChassisPoints][3];  // P0..P3, the axle points A0 and A1, two further points
};

extern BikeChassis g_BikeChassis[8];
