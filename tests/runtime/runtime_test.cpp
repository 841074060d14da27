#include "framework/runtime.hpp"
#include "platform/fatal.hpp"
#include "support/waiting.hpp"

#include <asio/co_spawn.hpp>

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <string>

namespace quorvant::framework {
namespace {

TEST(WorkerThreadCount, TakesAPositiveWholeNumberElseOnePerLogicalProcessor) {
    struct Case {
        std::optional<std::string_view> setting;
        std::size_t logical;
        std::size_t expected;
    };
    const Case cases[] = {
        {std::nullopt, 8, 8}, {"3", 8, 3},  {"1", 8, 1},  {"0", 8, 8}, {"-2", 8, 8},
        {"abc", 8, 8},        {"4x", 8, 8}, {" 2", 8, 8}, {"", 8, 8},  {std::nullopt, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(worker_thread_count(c.setting, c.logical), c.expected)
            << (c.setting ? std::string(*c.setting) : "(unset)") << " / " << c.logical;
    }
}

TEST(Runtime, SpawnedTaskRunsDetachedOnAWorker) {
    std::promise<std::string> ran_on;
    auto result = ran_on.get_future();
    spawn([](std::promise<std::string>& out) -> asio::awaitable<void> {
        out.set_value(platform::current_thread_name());
        co_return;
    }(ran_on));
    ASSERT_EQ(result.wait_for(test_support::PATIENCE), std::future_status::ready);
    EXPECT_EQ(result.get(), "quorvant-worker");
}

TEST(Runtime, BlockingJobRunsOffTheWorkersAndResumesTheTaskWithItsResult) {
    struct Seen {
        std::string job_thread;
        std::string resumed_thread;
        int result = 0;
    };
    std::promise<Seen> done;
    auto seen = done.get_future();
    spawn([](std::promise<Seen>& out) -> asio::awaitable<void> {
        Seen s;
        auto job = [&s] {
            s.job_thread = platform::current_thread_name();
            return 42;
        };
        s.result = co_await spawn_blocking(std::move(job));
        s.resumed_thread = platform::current_thread_name();
        out.set_value(s);
    }(done));
    ASSERT_EQ(seen.wait_for(test_support::PATIENCE), std::future_status::ready);
    const Seen s = seen.get();
    EXPECT_EQ(s.result, 42);
    EXPECT_EQ(s.job_thread, "quorvant-block");
    EXPECT_EQ(s.resumed_thread, "quorvant-worker");
}

// Each job waits for the other, so they finish only when the pool runs them side by side.
TEST(Runtime, BlockingJobsRunSideBySide) {
    std::latch both_running(2);
    std::promise<void> first_done;
    std::promise<void> second_done;
    auto first = first_done.get_future();
    auto second = second_done.get_future();
    submit_blocking([&] {
        both_running.arrive_and_wait();
        first_done.set_value();
    });
    submit_blocking([&] {
        both_running.arrive_and_wait();
        second_done.set_value();
    });
    ASSERT_EQ(first.wait_for(test_support::PATIENCE), std::future_status::ready);
    ASSERT_EQ(second.wait_for(test_support::PATIENCE), std::future_status::ready);
}

TEST(Runtime, AnExceptionEndsOnlyItsTaskAndIsReportedAsFatal) {
    auto reported = std::make_shared<std::promise<std::string>>();
    auto message = reported->get_future();
    auto previous = std::make_shared<platform::FatalHook>();
    *previous = platform::set_fatal_hook(
        [reported](const platform::FatalInfo& info) { reported->set_value(info.message); });
    spawn([]() -> asio::awaitable<void> {
        throw std::runtime_error("boom");
        co_return;
    }());
    ASSERT_EQ(message.wait_for(test_support::PATIENCE), std::future_status::ready);
    platform::set_fatal_hook(*previous);
    EXPECT_EQ(message.get(), "a runtime task ended with an exception: boom");

    std::promise<void> later;
    auto after = later.get_future();
    spawn([](std::promise<void>& p) -> asio::awaitable<void> {
        p.set_value();
        co_return;
    }(later));
    EXPECT_EQ(after.wait_for(test_support::PATIENCE), std::future_status::ready);
}

}  // namespace
}  // namespace quorvant::framework
