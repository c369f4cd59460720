// A small pool of threads that all run one job at once, for work split
// into as many shares as there are threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace host {

// One step of a spin wait: the CPU's pause where it has one.
inline void SpinPause()
{
#if defined(__x86_64__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

class WorkerPool {
public:
    // `threads` counts the caller, which runs share 0 itself.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Starts job(k) on each worker k that wakes before Finish, and returns
    // at once; the caller does its own share, share 0, meanwhile. Shares
    // must take their work from a common store: a worker the system has not
    // scheduled yet must not hold the caller up, so it may miss the run.
    // `job` must outlive the run.
    void Start(const std::function<void(int)>& job);
    // Closes the run to the workers that have not joined it and returns
    // when every share that began is done.
    void Finish();
    // Wakes the workers that sleep, to look out for a run that is soon to
    // start: the system's wake-up, which may take a millisecond, then
    // passes while the caller prepares the run rather than within it.
    void Wake();

private:
    void Work(int share);

    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;
    // Bumped to start a run or to wake the workers; idle workers spin on
    // it for kSpinTime, then sleep.
    std::atomic<uint32_t> generation_{0};
    // The run workers may join: its generation above, a closed flag and
    // the count of shares running below.
    std::atomic<uint64_t> entry_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace host
