// Free records of the fixed pools made unreadable in sanitizer builds.
//
// A record that keeps a pointer into another pool's record can outlive it;
// once the pool hands the slot out again the pointer reads whatever the new
// owner wrote there, and the sanitizer cannot tell, since the memory is the
// pool's own. Each pool therefore poisons the fields of a record when it takes
// the record back and unpoisons them when it hands the record out again, so
// a stale read is reported where it happens. The words a pool scans free
// records by (its in-use flag or kind, its free-list link, a slot's
// generation) stay outside the poisoned range. Elsewhere both calls do
// nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QUARNEL_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARNEL_POOL_POISON 1
#endif
#endif

#if defined(QUARNEL_POOL_POISON)
#include <sanitizer/asan_interface.h>
#endif

// The sanitizer tracks memory in 8-byte granules: a poisoned range should
// start on one and end on one (or at the end of an object) to be exact.
inline constexpr size_t kPoisonGranule = 8;

inline void PoisonFreeRecord(const void* at, size_t bytes)
{
#if defined(QUARNEL_POOL_POISON)
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

inline void UnpoisonTakenRecord(const void* at, size_t bytes)
{
#if defined(QUARNEL_POOL_POISON)
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

// Whether the byte at `at` is poisoned (always false outside sanitizer
// builds); for tests that check a pool keeps its free records poisoned.
inline bool RecordPoisoned(const void* at)
{
#if defined(QUARNEL_POOL_POISON)
    return __asan_address_is_poisoned(at) != 0;
#else
    (void)at;
    return false;
#endif
}
