#include "app/setup.hpp"
#include "app/heartbeat.hpp"
#include "framework/runtime.hpp"
#include "heartbeat/memory_app.hpp"
#include "support/lines.hpp"
#include "support/waiting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

namespace quorvant::app {
namespace {

using test_support::lines_of;
using test_support::MemoryApp;

constexpr std::string_view BOOTSTRAP =
    "[Quorvant Desktop] HUD host bootstrapped on the Quorvant webview framework (GTK + WebKitGTK).";
constexpr std::string_view MONITOR_START =
    "[Quorvant Desktop] Initializing local Discord IPC monitor (discord-ipc-0)...";
constexpr std::string_view IDLE_START =
    "[Quorvant Desktop] Initializing background idle presence loop (10s interval, <180s "
    "threshold)...";

struct FirstEvents {
    std::shared_ptr<std::atomic<int>> voice = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> presence = std::make_shared<std::atomic<int>>(0);
    framework::AppHandle app;
    framework::ListenerId voice_id, presence_id;

    explicit FirstEvents(framework::AppHandle handle) : app(std::move(handle)) {
        voice_id = app.listen(std::string(DISCORD_LOCAL_VOICE_EVENT),
                              [v = voice](std::string_view) { ++*v; });
        presence_id = app.listen(std::string(PRESENCE_HEARTBEAT_EVENT),
                                 [p = presence](std::string_view) { ++*p; });
    }
    ~FirstEvents() {
        app.unlisten(voice_id);
        app.unlisten(presence_id);
    }
};

// True once a task spawned now has run: on the single worker of these tests, every task queued
// before it has run too.
bool queued_work_done() {
    auto reached = std::make_shared<std::promise<void>>();
    auto done = reached->get_future();
    framework::spawn([](std::shared_ptr<std::promise<void>> signal) -> asio::awaitable<void> {
        signal->set_value();
        co_return;
    }(reached));
    return done.wait_for(test_support::PATIENCE) == std::future_status::ready;
}

std::size_t index_of(const std::vector<std::string>& lines, std::string_view line) {
    return static_cast<std::size_t>(std::ranges::find(lines, line) - lines.begin());
}

// The memory backend's windows have no native handle: both requests fail with the handle error.
TEST(SetupHud, LogsBootstrapThenBothEffectFailuresThenStartsMonitorBeforeIdleLoop) {
    MemoryApp app({"hud"}, setup_hud);
    FirstEvents events(app.handle());
    ::testing::internal::CaptureStdout();
    app.start();
    ASSERT_TRUE(test_support::eventually([&] {
        return *events.voice >= 1 && *events.presence >= 1;
    })) << "both loops tick at once, while window hud is still hidden";
    // The idle loop prints its line just after the emission that the listener saw; a task
    // queued behind it on the single worker runs once that line is out.
    ASSERT_TRUE(queued_work_done());
    const auto lines = lines_of(::testing::internal::GetCapturedStdout());

    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], BOOTSTRAP);
    EXPECT_EQ(
        lines[1],
        "[Quorvant Desktop] Mica vibrancy unavailable (NoWindowHandle(NotSupported)), falling back "
        "to Acrylic...");
    EXPECT_EQ(lines[2], "[Quorvant Desktop] Acrylic fallback failed: NoWindowHandle(NotSupported)");
    EXPECT_EQ(lines[3], MONITOR_START);
    EXPECT_EQ(lines[4], IDLE_START);
    EXPECT_EQ(lines[5],
              "[Quorvant Desktop] Presence heartbeat: active=true (idle=0ms / <180s threshold)");

    const auto hud = app.backend().window("hud");
    ASSERT_TRUE(hud);
    EXPECT_FALSE(hud->visible);
    const auto handle_request =
        framework::WindowMessage(framework::message::RawWindowHandle{}).index();
    EXPECT_EQ(std::ranges::count(hud->received, handle_request), 2)
        << "one handle request per effect";
}

TEST(SetupHud, WithoutHudOnlyTheBootstrapLineThenTheLoopsStart) {
    MemoryApp app({"main"}, setup_hud);
    ::testing::internal::CaptureStdout();
    app.start();
    // The single worker runs tasks in spawn order: once this one runs, both loops have begun.
    ASSERT_TRUE(queued_work_done());
    const auto lines = lines_of(::testing::internal::GetCapturedStdout());

    const auto bootstrap = index_of(lines, BOOTSTRAP);
    ASSERT_LT(bootstrap, lines.size());
    const auto monitor = index_of(lines, MONITOR_START);
    const auto idle = index_of(lines, IDLE_START);
    EXPECT_LT(bootstrap, monitor);
    EXPECT_LT(monitor, idle);
    EXPECT_LT(idle, lines.size());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("Mica"), std::string::npos) << line;
        EXPECT_EQ(line.find("Acrylic"), std::string::npos) << line;
    }
    EXPECT_TRUE(app.backend().window("main")->received.empty()) << "no handle was asked for";
}

}  // namespace
}  // namespace quorvant::app
