// HashPool: the threads that work out password hashes, one a core. A sign-in hands its hash over and
// waits; whatever the number of sign-ins at once, no more hashes run than there are cores, so each
// finishes in the time one hash takes and the request workers stay free for everything else.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace services {

class HashPool {
public:
    // threads 0: one for each core this process may run on.
    explicit HashPool(size_t threads = 0);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    // Runs work on a pool thread and returns its result (or throws what it threw).
    template <typename Work> auto run(Work work) -> decltype(work())
    {
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

    static size_t usableCores();

private:
    void post(std::function<void()> job);
    void serve();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace services
