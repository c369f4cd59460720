#include "host/worker_pool.h"

namespace host {

WorkerPool::WorkerPool(int threads)
{
    for (int share = 1; share < threads; ++share) {
        workers_.emplace_back([this, share] { Work(share); });
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) {
        t.join();
    }
}

void WorkerPool::Run(const std::function<void(int)>& job)
{
    if (workers_.empty()) {
        job(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        running_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    start_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
}

void WorkerPool::Work(int share)
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
            return;
        }
        seen = generation_;
        const std::function<void(int)>* job = job_;
        lock.unlock();
        (*job)(share);
        lock.lock();
        if (--running_ == 0) {
            done_.notify_one();
        }
    }
}

}  // namespace host
