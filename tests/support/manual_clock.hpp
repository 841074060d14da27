#pragma once
// A clock that moves only when the test moves it, and an interval timer that runs on it.

#include "framework/runtime.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace quorvant::test_support {

struct ManualClock {
    using rep = std::int64_t;
    using period = std::milli;
    using duration = std::chrono::duration<rep, period>;
    using time_point = std::chrono::time_point<ManualClock>;
    static constexpr bool is_steady = true;

    static time_point now() { return time_point(duration(millis.load())); }
    static void set(duration since_zero) { millis.store(since_zero.count()); }

    static inline std::atomic<rep> millis{0};
};

// Asio sleeps for real between looks at the clock; keep those sleeps short so a moved clock is
// noticed at once.
struct PollingWaitTraits {
    static ManualClock::duration to_wait_duration(const ManualClock::duration& d) {
        return d > ManualClock::duration::zero() ? ManualClock::duration(1)
                                                 : ManualClock::duration::zero();
    }
    static ManualClock::duration to_wait_duration(const ManualClock::time_point& t) {
        return to_wait_duration(t - ManualClock::now());
    }
};

using ManualIntervalTimer = framework::BasicIntervalTimer<ManualClock, PollingWaitTraits>;

}  // namespace quorvant::test_support
