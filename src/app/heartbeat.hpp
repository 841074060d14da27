#pragma once
// The two background heartbeat loops and the idle measurement they share with the status query.

#include "app/hud_label.hpp"
#include "framework/handles.hpp"
#include "framework/runtime.hpp"
#include "platform/log.hpp"

#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quorvant::app {

inline constexpr std::string_view DISCORD_IPC_PIPE = R"(\\.\pipe\discord-ipc-0)";
inline constexpr std::chrono::milliseconds DISCORD_MONITOR_PERIOD{3'000};
inline constexpr std::chrono::milliseconds IDLE_PRESENCE_PERIOD{10'000};
inline constexpr std::uint64_t IDLE_THRESHOLD_MS = 180'000;

inline constexpr std::string_view DISCORD_LOCAL_VOICE_EVENT = "discord_local_voice_event";
inline constexpr std::string_view PRESENCE_HEARTBEAT_EVENT = "presence_heartbeat";

struct LocalVoiceEvent {
    bool connected = true;
    std::string source = "local_ipc";
    std::string socket = std::string(DISCORD_IPC_PIPE);

    nlohmann::json to_json() const;
};

struct IdlePresenceStatus {
    bool desktop_user_active = true;
    std::uint64_t idle_duration_ms = 0;
    std::uint64_t threshold_ms = IDLE_THRESHOLD_MS;

    nlohmann::json to_json() const;
};

struct IdleMeasurement {
    bool desktop_user_active;
    std::uint64_t idle_duration_ms;
};

// Active strictly below the threshold.
IdleMeasurement classify_idle(std::uint64_t idle_ms);

// Time since the last keyboard or mouse input; 0 (active) when it cannot be read. Any thread.
IdleMeasurement measure_idle_presence();

// "Presence heartbeat: active=… (idle=…ms / <180s threshold)", without the log prefix.
std::string presence_heartbeat_text(const IdleMeasurement& measurement);

// The loops below on another period or another clock's timer, for tests.
template <class Timer = framework::IntervalTimer>
asio::awaitable<void> discord_ipc_monitor_every(framework::AppHandle app,
                                                typename Timer::duration period) {
    platform::log_line("Initializing local Discord IPC monitor (discord-ipc-0)...");
    Timer timer(co_await asio::this_coro::executor, period);
    for (;;) {
        co_await timer.tick();
        if (auto window = app.get_webview_window(HUD_WINDOW_LABEL)) {
            // A page that cannot take the event misses this beat; the next one tries again.
            (void)window->emit(DISCORD_LOCAL_VOICE_EVENT, LocalVoiceEvent{}.to_json());
        }
    }
}

template <class Timer = framework::IntervalTimer>
asio::awaitable<void> idle_presence_loop_every(framework::AppHandle app,
                                               typename Timer::duration period) {
    platform::log_line(
        "Initializing background idle presence loop (10s interval, <180s threshold)...");
    Timer timer(co_await asio::this_coro::executor, period);
    for (;;) {
        co_await timer.tick();
        const IdleMeasurement measurement = measure_idle_presence();
        if (auto window = app.get_webview_window(HUD_WINDOW_LABEL)) {
            const IdlePresenceStatus status{measurement.desktop_user_active,
                                            measurement.idle_duration_ms, IDLE_THRESHOLD_MS};
            (void)window->emit(PRESENCE_HEARTBEAT_EVENT, status.to_json());
        }
        platform::log_line(presence_heartbeat_text(measurement));
    }
}

// Every `DISCORD_MONITOR_PERIOD`, the first tick at once: emits `discord_local_voice_event`
// while window `hud` exists. Never completes.
template <class Timer = framework::IntervalTimer>
asio::awaitable<void> discord_ipc_monitor(framework::AppHandle app) {
    return discord_ipc_monitor_every<Timer>(std::move(app), DISCORD_MONITOR_PERIOD);
}

// Every `IDLE_PRESENCE_PERIOD`, the first tick at once: measures idle time, emits
// `presence_heartbeat` while window `hud` exists and logs the heartbeat line. Never completes.
template <class Timer = framework::IntervalTimer>
asio::awaitable<void> idle_presence_loop(framework::AppHandle app) {
    return idle_presence_loop_every<Timer>(std::move(app), IDLE_PRESENCE_PERIOD);
}

}  // namespace quorvant::app
