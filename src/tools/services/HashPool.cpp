// HashPool: a fixed set of threads over a locked queue of jobs.
#include "tools/services/HashPool.h"

#include <sched.h>

namespace services {

size_t HashPool::usableCores()
{
    // The cores this process may run on, so an instance pinned to a few of them (taskset, a
    // container's CPU set) does not start a hash for every core of the machine.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

HashPool::HashPool(size_t threads)
{
    if (threads == 0)
        threads = usableCores();
    for (size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { serve(); });
}

HashPool::~HashPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void HashPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

// Jobs left at shutdown still run: each has a request waiting on it.
void HashPool::serve()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace services
