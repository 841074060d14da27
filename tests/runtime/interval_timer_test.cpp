#include "framework/runtime.hpp"
#include "support/manual_clock.hpp"
#include "support/waiting.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/this_coro.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvant::framework {
namespace {

using namespace std::chrono_literals;

using quorvant::test_support::ManualClock;
using quorvant::test_support::ManualIntervalTimer;

// When each tick ran.
using TickLog = quorvant::test_support::Recorded<std::chrono::steady_clock::time_point>;

// An io_context on a thread of its own, stopped and joined at the end of the test.
class Loop {
public:
    Loop() : guard_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}
    ~Loop() {
        context_.stop();
        thread_.join();
    }
    asio::any_io_executor executor() { return context_.get_executor(); }

private:
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

TEST(IntervalTimer, MissedTicksBurstOneByOneThenTheScheduleHolds) {
    ManualClock::set(0ms);
    TickLog log;
    Loop loop;
    asio::co_spawn(
        loop.executor(),
        [&log]() -> asio::awaitable<void> {
            ManualIntervalTimer timer(co_await asio::this_coro::executor, 3s);
            for (;;) {
                co_await timer.tick();
                log.add(std::chrono::steady_clock::now());
            }
        },
        asio::detached);

    ASSERT_TRUE(log.wait_for_count(1)) << "the first tick completes at once";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(log.count(), 1u);

    // A 35 s stall: ticks 1..11 (due at 3 s .. 33 s) fell due, each completes on its own.
    ManualClock::set(35s);
    ASSERT_TRUE(log.wait_for_count(12));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(log.count(), 12u) << "tick 12 is due at 36 s, not before";

    ManualClock::set(36s);
    ASSERT_TRUE(log.wait_for_count(13));

    // Deadlines come from deadlines: tick 13 is due at 39 s whatever happened at 36 s.
    ManualClock::set(38'999ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(log.count(), 13u);
    ManualClock::set(39s);
    ASSERT_TRUE(log.wait_for_count(14));
}

TEST(IntervalTimer, ARealStallIsMadeUpBeforeTheNextDeadline) {
    constexpr auto PERIOD = 300ms;
    TickLog log;
    Loop loop;
    const auto start = std::chrono::steady_clock::now();
    asio::co_spawn(
        loop.executor(),
        [&log, PERIOD]() -> asio::awaitable<void> {
            IntervalTimer timer(co_await asio::this_coro::executor, PERIOD);
            for (int k = 0;; ++k) {
                co_await timer.tick();
                log.add(std::chrono::steady_clock::now());
                // The loop's thread is stalled for more than three periods after tick 0.
                if (k == 0) std::this_thread::sleep_for(1000ms);
            }
        },
        asio::detached);

    ASSERT_TRUE(log.wait_for_count(6));
    const auto ticks = log.all();
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k], start + k * PERIOD) << "tick " << k << " came before its deadline";
    // Ticks 1..3 fell due during the stall and all ran before tick 4's deadline at 1200 ms.
    for (std::size_t k = 1; k <= 3; ++k)
        EXPECT_LT(ticks[k], start + 4 * PERIOD) << "tick " << k << " was not made up at once";
    EXPECT_GE(ticks[1], start + 1000ms);
}

}  // namespace
}  // namespace quorvant::framework
