#pragma once
// Waiting for what other threads, processes or the X server bring about: by polling a condition,
// or by counting what they hand over.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvant::test_support {

// How long a test waits for what should come about: the headroom of a busy two-core machine
// running the sanitized builds side by side. Only a failing test waits this long, so a wait for
// a condition takes this (the default here), never a guess of how fast the machine is; how fast
// something is belongs in the benchmarks. A check that something does NOT happen keeps its own,
// short span.
inline constexpr std::chrono::seconds PATIENCE{60};

// Polls `condition` until it holds (true) or `timeout` has passed (false). The condition gets a
// last look at the deadline, so a slow poll never turns a success into a failure.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = PATIENCE,
                       std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(every);
    }
    return condition();
}

// Values handed over from any thread, kept in the order they came.
template <typename T>
class Recorded {
public:
    void add(T value) {
        // Notified under the lock: a waiter that sees the new count may end the test and
        // destroy this at once, so nothing of it may be touched after the lock is released.
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    bool wait_for_count(std::size_t count, std::chrono::milliseconds timeout = PATIENCE) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return values_.size() >= count; });
    }
    std::vector<T> all() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

}  // namespace quorvant::test_support
