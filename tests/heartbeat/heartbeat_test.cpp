/*
 * Checks how the heartbeat payloads serialise, where the idle threshold falls, and how the two
 * heartbeat loops behave on an application whose window backend lives in memory. Listeners
 * registers native listeners on the voice and presence events and records every payload text they
 * get. RunningLoops drives both loops on a thread of its own, and each test scopes it so the loops
 * stop before the listeners and the app go. The tests judge ticks by recorded payloads and by
 * captured stdout or stderr lines.
 */
#include "app/heartbeat.hpp"
#include "heartbeat/memory_app.hpp"
#include "heartbeat/running_loops.hpp"
#include "support/lines.hpp"
#include "support/manual_clock.hpp"
#include "support/waiting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace quorvant::app {
namespace {

using namespace std::chrono_literals;
using test_support::lines_of;
using test_support::MemoryApp;

TEST(HeartbeatPayloads, SerialiseWithSortedKeysAndEscapedBackslashes) {
    // 22 counts the name with single backslashes (2 + 1 + 1 + 4 + 1 + 13); the dump below shows
    // each backslash doubled by JSON escaping.
    EXPECT_EQ(DISCORD_IPC_PIPE.size(), 22u);
    EXPECT_EQ(LocalVoiceEvent{}.to_json().dump(),
              R"({"connected":true,"socket":"\\\\.\\pipe\\discord-ipc-0","source":"local_ipc"})");
    // 180001 is one millisecond past IDLE_THRESHOLD_MS, which the dump shows as 180000; keys come
    // out in alphabetical order, not in field order.
    EXPECT_EQ((IdlePresenceStatus{false, 180001, IDLE_THRESHOLD_MS}.to_json().dump()),
              R"({"desktop_user_active":false,"idle_duration_ms":180001,"threshold_ms":180000})");
}

TEST(IdlePresence, ActiveStrictlyBelowTheThreshold) {
    // The comparison is strict: 179999 is the last active value and 180000 already counts as idle;
    // 4294967295 is the largest 32-bit tick count.
    const std::pair<std::uint64_t, bool> cases[] = {
        {0, true}, {179999, true}, {180000, false}, {180001, false}, {4294967295u, false}};
    for (const auto& [idle, active] : cases) {
        const auto measurement = classify_idle(idle);
        EXPECT_EQ(measurement.desktop_user_active, active) << idle;
        EXPECT_EQ(measurement.idle_duration_ms, idle);
    }
    // The text always quotes the threshold as "<180s", whatever idle time was measured.
    EXPECT_EQ(presence_heartbeat_text(classify_idle(179999)),
              "Presence heartbeat: active=true (idle=179999ms / <180s threshold)");
    EXPECT_EQ(presence_heartbeat_text(classify_idle(180000)),
              "Presence heartbeat: active=false (idle=180000ms / <180s threshold)");
}

// The tests run with DISPLAY naming a display that does not exist.
TEST(IdlePresence, UnreadableIdleTimeCountsAsActiveWithZero) {
    // With no display to ask, the measurement falls back to an active user with zero idle instead
    // of failing.
    const auto [active, idle] = measure_idle_presence();
    EXPECT_TRUE(active);
    EXPECT_EQ(idle, 0u);
}

// Payload texts a native listener received, in order.
using Received = test_support::Recorded<std::string>;

using test_support::RunningLoops;

// Unlistens every id in ids on destruction, including ids a test pushes itself, so no listener
// outlives the test's app.
struct Listeners {
    framework::AppHandle app;
    std::shared_ptr<Received> voice_a = std::make_shared<Received>();
    std::shared_ptr<Received> voice_b = std::make_shared<Received>();
    std::shared_ptr<Received> presence = std::make_shared<Received>();
    std::vector<framework::ListenerId> ids;

    explicit Listeners(framework::AppHandle handle) : app(std::move(handle)) {
        for (const auto& [event, sink] : {std::pair{DISCORD_LOCAL_VOICE_EVENT, voice_a},
                                          std::pair{DISCORD_LOCAL_VOICE_EVENT, voice_b},
                                          std::pair{PRESENCE_HEARTBEAT_EVENT, presence}}) {
            // The lambda holds its own shared_ptr to the sink, so a delivery still in flight after
            // Listeners is gone writes to a live record.
            ids.push_back(app.listen(std::string(event), [sink](std::string_view text) {
                sink->add(std::string(text));
            }));
        }
    }
    ~Listeners() {
        for (auto id : ids) app.unlisten(id);
    }
};

// For example, the text "a1\nb\na2" with start "a" gives 2.
std::size_t count_lines_starting(const std::string& text, std::string_view start) {
    const auto lines = lines_of(text);
    return static_cast<std::size_t>(std::ranges::count_if(
        lines, [start](const std::string& line) { return line.starts_with(start); }));
}

TEST(HeartbeatLoops, EveryListenerHearsBothEventsWhileHudExistsAndNothingAfterItCloses) {
    MemoryApp app({"hud"});
    app.start();
    // Declared after app, so its destructor unlistens before the app's loop is stopped.
    Listeners listeners(app.handle());
    {
        // Scoped so its destructor stops both loops before the listeners and the app are torn
        // down.
        RunningLoops loops(app.handle());
        ASSERT_TRUE(listeners.voice_a->wait_for_count(3));
        ASSERT_TRUE(listeners.voice_b->wait_for_count(3));
        ASSERT_TRUE(listeners.presence->wait_for_count(2));

        const std::string voice = LocalVoiceEvent{}.to_json().dump();
        for (const auto& text : listeners.voice_a->all()) EXPECT_EQ(text, voice);
        for (const auto& text : listeners.voice_b->all()) EXPECT_EQ(text, voice);
        // Idle is 0 and active true because the display cannot be read.
        for (const auto& text : listeners.presence->all())
            EXPECT_EQ(text,
                      R"({"desktop_user_active":true,"idle_duration_ms":0,"threshold_ms":180000})");

        app.backend().close_window("hud");
        // Waits until the handle no longer finds the window, so that later ticks cannot look it
        // up.
        ASSERT_TRUE(
            test_support::eventually([&] { return !app.handle().get_webview_window("hud"); }));
        // Three idle periods come to 180 ms.
        std::this_thread::sleep_for(3 *
                                    RunningLoops::IDLE_PERIOD);  // a tick already past its look-up
        const auto voice_before = listeners.voice_a->count();
        const auto presence_before = listeners.presence->count();

        ::testing::internal::CaptureStdout();
        // Twelve idle periods of 60 ms are 720 ms, enough for about 12 idle ticks; the check below
        // asks for only 5, leaving room for a slow machine.
        std::this_thread::sleep_for(12 * RunningLoops::IDLE_PERIOD);
        const std::string printed = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(listeners.voice_a->count(), voice_before);
        EXPECT_EQ(listeners.presence->count(), presence_before);
        // The idle loop goes on ticking and logging without the window.
        EXPECT_GE(count_lines_starting(printed,
                                       "[Quorvant Desktop] Presence heartbeat: active=true "
                                       "(idle=0ms / <180s threshold)"),
                  5u);
    }
}

// With only a "main" window nothing is emitted, but both loops still print their start lines and
// the idle loop still logs each tick.
TEST(HeartbeatLoops, WithoutHudTheMonitorSaysNothingAfterItsStartLine) {
    MemoryApp app({"main"});
    app.start();
    Listeners listeners(app.handle());
    ::testing::internal::CaptureStdout();
    {
        RunningLoops loops(app.handle());
        std::this_thread::sleep_for(12 * RunningLoops::IDLE_PERIOD);
    }
    // Read after the scope, so both loops have stopped and no line is cut off mid-capture.
    const auto lines = lines_of(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(listeners.voice_a->count() + listeners.presence->count(), 0u);

    // Two start lines plus at least two heartbeat lines.
    ASSERT_GE(lines.size(), 4u);
    std::vector<std::string> others;
    for (const auto& line : lines)
        if (!line.starts_with("[Quorvant Desktop] Presence heartbeat: active="))
            others.push_back(line);
    EXPECT_EQ(others,
              (std::vector<std::string>{
                  "[Quorvant Desktop] Initializing local Discord IPC monitor (discord-ipc-0)...",
                  "[Quorvant Desktop] Initializing background idle presence loop (10s "
                  "interval, <180s threshold)...",
              }));
}

// Both loops run on a manual timer, so the test moves time itself and each loop ticks once at its
// start. Voice then ticks every 3000 ms and presence every 10000 ms: at 9999 ms voice has ticked
// at 0, 3000, 6000 and 9000, giving 4, and at 19999 ms it reaches 7, while presence reaches 3 at
// 20000 ms.
TEST(HeartbeatLoops, TickEveryThreeAndEveryTenSecondsFromTheirStart) {
    using test_support::ManualClock;
    // Set before the loops exist, since their periods count from the time they start.
    ManualClock::set(0ms);
    MemoryApp app({"hud"});
    app.start();
    Listeners listeners(app.handle());
    RunningLoops loops(discord_ipc_monitor<test_support::ManualIntervalTimer>(app.handle()),
                       idle_presence_loop<test_support::ManualIntervalTimer>(app.handle()));
    ASSERT_TRUE(listeners.voice_a->wait_for_count(1));
    ASSERT_TRUE(listeners.presence->wait_for_count(1));

    struct Step {
        std::chrono::milliseconds clock;
        std::size_t voice;
        std::size_t presence;
    };
    for (const auto& [clock, voice, presence] :
         {Step{2'999ms, 1, 1}, Step{3'000ms, 2, 1}, Step{9'999ms, 4, 1}, Step{10'000ms, 4, 2},
          Step{19'999ms, 7, 2}, Step{20'000ms, 7, 3}}) {
        SCOPED_TRACE(clock.count());
        ManualClock::set(clock);
        ASSERT_TRUE(listeners.voice_a->wait_for_count(voice));
        ASSERT_TRUE(listeners.presence->wait_for_count(presence));
        std::this_thread::sleep_for(50ms);  // room for a tick that should not come
        EXPECT_EQ(listeners.voice_a->count(), voice);
        EXPECT_EQ(listeners.presence->count(), presence);
    }
}

TEST(HeartbeatLoops, AThrowingListenerIsReportedOnceAndBothLoopsGoOn) {
    MemoryApp app({"hud"});
    app.start();
    Listeners listeners(app.handle());
    // The throwing listeners go into ids so the Listeners destructor removes them as well.
    for (const auto event : {DISCORD_LOCAL_VOICE_EVENT, PRESENCE_HEARTBEAT_EVENT})
        listeners.ids.push_back(app.handle().listen(std::string(event), [event](std::string_view) {
            throw std::runtime_error("listener of " + std::string(event) + " broke");
        }));
    ::testing::internal::CaptureStderr();
    {
        RunningLoops loops(app.handle());
        // Four voice and three presence deliveries, each also reaching a throwing listener, show
        // that a throw stops neither loop.
        EXPECT_TRUE(listeners.voice_a->wait_for_count(4));
        EXPECT_TRUE(listeners.presence->wait_for_count(3));
    }
    // Read after the loops' scope has ended; the broken listener threw on every tick but must
    // appear in exactly one stderr line.
    const auto lines = lines_of(::testing::internal::GetCapturedStderr());
    for (const auto event : {DISCORD_LOCAL_VOICE_EVENT, PRESENCE_HEARTBEAT_EVENT}) {
        const std::string broke = "listener of " + std::string(event) + " broke";
        EXPECT_EQ(std::ranges::count_if(lines,
                                        [&](const std::string& line) {
                                            return line.find(broke) != std::string::npos;
                                        }),
                  1)
            << event;
    }
}

}  // namespace
}  // namespace quorvant::app
