#include "console/os/os_services.h"

namespace {

OSTime g_clock = 0;

}  // namespace

// quirk: the clock counts calls, not real time: the game only ever takes
// differences of it to seed and pace things, and a fixed step repeats.
OSTime OSGetTime()
{
    g_clock += 1000;
    return g_clock;
}

void OSSetTime(OSTime time)
{
    g_clock = time;
}
