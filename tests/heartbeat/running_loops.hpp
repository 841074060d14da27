/*
 * Spawns both heartbeat loops as detached coroutines on a private io_context and runs it on one
 * thread. The work guard keeps run() from returning while both loops are suspended between ticks.
 * The destructor stops the context and joins the thread, abandoning any pending tick instead of
 * waiting for the loops to end.
 */
#pragma once
// Both heartbeat loops on an executor of the test's own, which it stops at the end.

#include "app/heartbeat.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <thread>

namespace quorvant::test_support {

// By default on short periods.
class RunningLoops {
public:
    // Periods of tens of milliseconds so the tests see many ticks in well under a second.
    static constexpr auto MONITOR_PERIOD = std::chrono::milliseconds(40);
    static constexpr auto IDLE_PERIOD = std::chrono::milliseconds(60);

    explicit RunningLoops(framework::AppHandle app)
        : RunningLoops(app::discord_ipc_monitor_every(app, MONITOR_PERIOD),
                       app::idle_presence_loop_every(app, IDLE_PERIOD)) {}
    // Takes ready-made loops so a test can pass in loops that run on a manual timer.
    RunningLoops(asio::awaitable<void> monitor, asio::awaitable<void> idle)
        : guard_(asio::make_work_guard(context_)) {
        asio::co_spawn(context_, std::move(monitor), asio::detached);
        asio::co_spawn(context_, std::move(idle), asio::detached);
        thread_ = std::thread([this] { context_.run(); });
    }
    ~RunningLoops() {
        context_.stop();
        thread_.join();
    }

private:
    // Declared before guard_, which is built from it; members are initialised in declaration
    // order.
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

}  // namespace quorvant::test_support
