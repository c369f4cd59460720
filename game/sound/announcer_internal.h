// The announcer's ring, for its own file and tests.
#pragma once

#include <cstdint>

inline constexpr int kAnnouncerSlots = 8;  // one stays empty, so 7 lines wait

struct AnnouncerQueue {
    uint32_t wav[kAnnouncerSlots];
    int32_t pan[kAnnouncerSlots];
    int32_t write;
    int32_t read;
    uint32_t current;  // sample id of the line playing, 0 = none
};

extern AnnouncerQueue g_Announcer;
