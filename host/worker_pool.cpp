#include "host/worker_pool.h"

namespace host {
namespace {

constexpr uint64_t kClosed = uint64_t{1} << 31;
constexpr uint64_t kRunning = kClosed - 1;

uint64_t EntryOf(uint32_t generation)
{
    return uint64_t{generation} << 32;
}

// Waiting a little before sleeping keeps the wake-up off the system's
// scheduler when runs follow each other closely, as draws in a frame do.
// The caller's wait is counted in pauses; a worker's in time, long enough
// to span the gap between a frame's batches and between frames drawn one
// after another (a pause lasts from a few to over a hundred cycles,
// depending on the processor).
constexpr int kSpins = 2000;
constexpr std::chrono::microseconds kSpinTime{300};
constexpr int kPausesPerLook = 16;

}  // namespace

WorkerPool::WorkerPool(int threads)
{
    for (int share = 1; share < threads; ++share) {
        workers_.emplace_back([this, share] { Work(share); });
    }
}

WorkerPool::~WorkerPool()
{
    stopping_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : workers_) {
        t.join();
    }
}

void WorkerPool::Start(const std::function<void(int)>& job)
{
    if (workers_.empty()) {
        return;
    }
    job_ = &job;
    uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    entry_.store(EntryOf(generation), std::memory_order_release);
    generation_.store(generation, std::memory_order_release);
    generation_.notify_all();
}

void WorkerPool::Finish()
{
    if (workers_.empty()) {
        return;
    }
    // The caller's share ends when the common store is empty: workers that
    // arrive from now on have nothing to do.
    entry_.fetch_or(kClosed, std::memory_order_acq_rel);
    uint64_t entry = entry_.load(std::memory_order_acquire);
    for (int spin = 0; (entry & kRunning) != 0 && spin < kSpins; ++spin) {
        SpinPause();
        entry = entry_.load(std::memory_order_acquire);
    }
    // A worker still drawing may have lost its processor: sleep until it
    // is done rather than compete with it.
    while ((entry & kRunning) != 0) {
        entry_.wait(entry, std::memory_order_acquire);
        entry = entry_.load(std::memory_order_acquire);
    }
    job_ = nullptr;
}

void WorkerPool::Wake()
{
    if (workers_.empty()) {
        return;
    }
    // A new generation without a run of its own: the workers find nothing
    // to join and spin, awake, for the run to come.
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
}

void WorkerPool::Work(int share)
{
    uint32_t seen = 0;
    for (;;) {
        uint32_t generation = generation_.load(std::memory_order_acquire);
        auto since = std::chrono::steady_clock::now();
        while (generation == seen && std::chrono::steady_clock::now() - since < kSpinTime) {
            for (int pause = 0; generation == seen && pause < kPausesPerLook; ++pause) {
                SpinPause();
                generation = generation_.load(std::memory_order_acquire);
            }
        }
        if (generation == seen) {
            generation_.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = generation;
        if (stopping_.load()) {
            return;
        }
        // Join the run unless it is closed or over (a later run's entry:
        // the next look at the generation finds that one).
        uint64_t entry = entry_.load(std::memory_order_acquire);
        bool joined = false;
        while ((entry >> 32) == generation && (entry & kClosed) == 0) {
            if (entry_.compare_exchange_weak(entry, entry + 1, std::memory_order_acq_rel)) {
                joined = true;
                break;
            }
        }
        if (joined) {
            (*job_)(share);
            if (entry_.fetch_sub(1, std::memory_order_acq_rel) == (EntryOf(generation) | kClosed | 1)) {
                entry_.notify_all();
            }
        }
    }
}

}  // namespace host
