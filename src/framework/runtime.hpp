#pragma once
// The application's asynchronous runtime: one multi-threaded executor for detached tasks
// (C++20 coroutines on Asio), created on first use and never torn down, plus a separate pool of
// threads for blocking work such as name look-ups and whole HTTP exchanges.

#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/basic_waitable_timer.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/wait_traits.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvant::framework {

// Names the environment setting that fixes the number of workers.
inline constexpr std::string_view WORKER_THREADS_VARIABLE = "QUORVANT_WORKER_THREADS";

// The number of workers: the setting when it is a positive whole number, else `logical`
// (at least one).
std::size_t worker_thread_count(std::optional<std::string_view> setting, std::size_t logical);

// Runs `task` detached on the runtime. An exception that escapes it is reported on the fatal
// hook chain and ends only that task.
void spawn(asio::awaitable<void> task);

// Runs `job` on a blocking thread. The pool grows on demand and lets idle threads go.
void submit_blocking(std::move_only_function<void()> job);

// Runs `job` on a blocking thread and resumes the awaiting task on its own executor with the
// job's result. `job` must not throw. Name the job before awaiting: GCC 12 destroys a capturing
// lambda written inside the co_await expression twice.
template <class F>
asio::awaitable<std::invoke_result_t<F&>> spawn_blocking(F job) {
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
        co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
            [&job](auto handler) {
                auto resume = asio::prefer(asio::get_associated_executor(handler),
                                           asio::execution::outstanding_work.tracked);
                submit_blocking([job = std::move(job), handler = std::move(handler),
                                 resume = std::move(resume)]() mutable {
                    job();
                    asio::post(resume, std::move(handler));
                });
            },
            asio::use_awaitable);
    } else {
        co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Result)>(
            [&job](auto handler) {
                auto resume = asio::prefer(asio::get_associated_executor(handler),
                                           asio::execution::outstanding_work.tracked);
                submit_blocking([job = std::move(job), handler = std::move(handler),
                                 resume = std::move(resume)]() mutable {
                    asio::post(resume, [handler = std::move(handler), result = job()]() mutable {
                        std::move(handler)(std::move(result));
                    });
                });
            },
            asio::use_awaitable);
    }
}

// Calls `start` with a completion and resumes the awaiting task on its own executor once that
// completion has been called, from whatever thread calls it. Name `start` before awaiting, as
// for `spawn_blocking`.
template <class Start>
asio::awaitable<void> await_completion(Start start) {
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [&start](auto handler) {
            auto resume = asio::prefer(asio::get_associated_executor(handler),
                                       asio::execution::outstanding_work.tracked);
            start([handler = std::move(handler), resume = std::move(resume)]() mutable {
                asio::post(resume, std::move(handler));
            });
        },
        asio::use_awaitable);
}

// A timer whose tick k falls due at start + k * period, start being its creation. Deadlines
// follow from deadlines, so a slow tick never shifts the rhythm; ticks that fell due while the
// owner was busy or stalled complete one per wait, at once, until the schedule is caught up.
template <class Clock, class WaitTraits = asio::wait_traits<Clock>>
class BasicIntervalTimer {
public:
    using duration = typename Clock::duration;
    using time_point = typename Clock::time_point;

    BasicIntervalTimer(const asio::any_io_executor& executor, duration period)
        : timer_(executor), period_(period), next_(Clock::now()) {}

    // Waits for the next tick; the first completes at once.
    asio::awaitable<void> tick() {
        timer_.expires_at(next_);
        next_ += period_;
        std::error_code ignored;  // nothing cancels the timer
        co_await timer_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }

    duration period() const { return period_; }

private:
    asio::basic_waitable_timer<Clock, WaitTraits, asio::any_io_executor> timer_;
    duration period_;
    time_point next_;
};

using IntervalTimer = BasicIntervalTimer<std::chrono::steady_clock>;

}  // namespace quorvant::framework
