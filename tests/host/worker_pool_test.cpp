// The drawing threads' pool: waking its workers ahead of a run starts no
// job by itself, and the runs after a wake are still joined.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "host/worker_pool.h"

namespace {

TEST(WorkerPool, AWakeRunsNothingAndTheRunsAfterItAreJoined)
{
    constexpr int kThreads = 3;
    host::WorkerPool pool(kThreads);
    std::atomic<int> shares{0}, joined{0};
    // Share 0 waits for the others, so every worker's share is seen.
    const std::function<void(int)> job = [&](int share) {
        joined.fetch_or(1 << share);
        shares.fetch_add(1);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (share == 0 && joined.load() != (1 << kThreads) - 1 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
    };
    for (int run = 0; run < 3; ++run) {
        pool.Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(shares.load(), kThreads * run) << "run " << run << ": a wake started a job";
        joined = 0;
        pool.Start(job);
        job(0);
        pool.Finish();
        EXPECT_EQ(joined.load(), (1 << kThreads) - 1) << "run " << run;
    }
}

}  // namespace
