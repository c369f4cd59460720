/*
 * Small services for the tasker that keep their state in file-level globals. SupportLibStartup
 * calls GalInit, zeroes the pass counter and reseeds the generator, in that order. The rest are a
 * jump onto a prepared stack, a one-word stack guard, a wrapping counter, a six-word lagged-sum
 * generator and rounding up to a step.
 */
#include "console/tasker/support_lib.h"

#include "console/debug_print.h"
#include "console/gal/gal.h"
#include "console/tasker/Tasker.h"

namespace {

uint32_t g_passCounter = 0;
uint32_t g_random[6];

}  // namespace

int SupportLibStartup()
{
    GalInit();
    PassCounterReset();
    SupportRandomSeed();
    return 1;
}

void CallOnStack(TaskContext* context, void* stackBase, uint32_t stackSize)
{
    ContextJump(context, stackBase, stackSize);
}

void SetStackGuard(void* base, uint32_t size)
{
    (void)size;
    *static_cast<uint32_t*>(base) = TaskStackGuard;
}

int CheckStackGuard(const void* base, uint32_t size)
{
    (void)size;
    return *static_cast<const uint32_t*>(base) != TaskStackGuard;
}

void AssertFail(const char* expression, const char* file, int line)
{
    DebugPrintf("Assertion failed: %s, file %s, line %d\n", expression, file, line);
}

void PassCounterReset()
{
    g_passCounter = 0;
}
uint32_t PassCounterGet()
{
    return g_passCounter;
}
void PassCounterIncrement()
{
    ++g_passCounter;
}
uint32_t PassCounterSince(uint32_t since)
{
    // Unsigned wraparound keeps the distance right across overflow: since 0xFFFFFFFE with the
    // counter at 1 gives 3.
    return g_passCounter - since;
}

void SupportRandomSeed()
{
    const uint32_t seed[6] = {0xABCD1234, 0xFFDE1534, 0xFFDE1534, 0x001A1010, 0xF61A1890, 0x00000002};
    for (int i = 0; i < 6; ++i)
        g_random[i] = seed[i];
}

uint32_t SupportRandomNext()
{
    uint32_t t = g_random[1] + g_random[4];
    // A wrapped sum is below both addends, so the lost carry is added back.
    if (t < g_random[1] && t < g_random[4])
        ++t;
    ++t;
    g_random[0] = t;
    // After the shift [1] holds the newest value, so the next sum adds it to the value drawn three
    // draws before it.
    for (int i = 5; i > 0; --i)
        g_random[i] = g_random[i - 1];
    return g_random[0];
}

uint32_t SupportRandomModulo(uint32_t n)
{
    return SupportRandomNext() % n;
}

uint32_t RoundUp(uint32_t value, uint32_t step)
{
    // Example: RoundUp(17, 16) is 32 - 0 = 32, and RoundUp(32, 16) is 47 - 15 = 32.
    return value + step - 1 - ((value + step - 1) % step);
}

void SupportHalt()
{
    static volatile bool s_released = false;
    while (!s_released) {
    }
    __builtin_trap();
}
