// Runs a call that today's faults would leave blocked forever, without blocking the test
// program: when it has not returned in time, unblock() is called so that it can, and the
// caller is told it was late.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kalvesta::testing {

inline bool returns_within(std::chrono::milliseconds limit, const std::function<void()>& call,
                           const std::function<void()>& unblock) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread runner([&] {
        call();
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    });
    bool in_time = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        in_time = changed.wait_for(lock, limit, [&] { return done; });
    }
    if (!in_time) {
        unblock();
    }
    runner.join();
    return in_time;
}

} // namespace kalvesta::testing
