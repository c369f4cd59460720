/*
 * Serves timeGetTime from one of two clocks chosen once from QUARNEL_CLOCK: milliseconds of the
 * steady clock since static initialisation, or a counter that only ClockPass moves, 15 ms at a
 * time.
 */
#include "host/millisecond_clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace host {
namespace {

const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

std::optional<ClockMode> g_mode;
DWORD g_fixedNow = 0;

ClockMode ModeFromEnvironment()
{
    const char* setting = std::getenv("QUARNEL_CLOCK");
    if (!setting || !*setting)
        return ClockMode::Real;
    if (std::strcmp(setting, "fixed") == 0)
        return ClockMode::Fixed;
    // Any other non-empty value is reported and read as the real clock.
    std::fprintf(stderr, "QUARNEL_CLOCK=%s is not \"fixed\"; ignored\n", setting);
    return ClockMode::Real;
}

}  // namespace

ClockMode CurrentClockMode()
{
    if (!g_mode)
        g_mode = ModeFromEnvironment();
    return *g_mode;
}

void ClockPass()
{
    if (CurrentClockMode() == ClockMode::Fixed)
        g_fixedNow += kFixedClockStep;
}

void SetClockMode(ClockMode mode)
{
    g_mode = mode;
    // The counter is reset on every mode change, so a switch to Fixed starts at 0 even after
    // earlier passes.
    g_fixedNow = 0;
}

}  // namespace host

DWORD timeGetTime()
{
    if (host::CurrentClockMode() == host::ClockMode::Fixed)
        return host::g_fixedNow;
    auto elapsed = std::chrono::steady_clock::now() - host::g_processStart;
    // Wraps after 49.7 days like the platform's clock; callers take unsigned differences.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
