#include "app/heartbeat.hpp"

#include "app/hud_label.hpp"
#include "app/log.hpp"
#include "framework/runtime.hpp"
#include "platform/idle/idle_input.hpp"

#include <asio/this_coro.hpp>

#include <utility>

namespace quorvant::app {

nlohmann::json LocalVoiceEvent::to_json() const {
    nlohmann::json payload = nlohmann::json::object();
    payload["connected"] = connected;
    payload["source"] = source;
    payload["socket"] = socket;
    return payload;
}

nlohmann::json IdlePresenceStatus::to_json() const {
    nlohmann::json payload = nlohmann::json::object();
    payload["desktop_user_active"] = desktop_user_active;
    payload["idle_duration_ms"] = idle_duration_ms;
    payload["threshold_ms"] = threshold_ms;
    return payload;
}

IdleMeasurement classify_idle(std::uint64_t idle_ms) {
    return IdleMeasurement{idle_ms < IDLE_THRESHOLD_MS, idle_ms};
}

IdleMeasurement measure_idle_presence() {
    const auto ticks = platform::read_input_ticks();
    const std::uint64_t idle = ticks ? platform::idle_from_ticks(ticks->now, ticks->last_input) : 0;
    return classify_idle(idle);
}

std::string presence_heartbeat_text(const IdleMeasurement& measurement) {
    return std::string("Presence heartbeat: active=") +
           (measurement.desktop_user_active ? "true" : "false") +
           " (idle=" + std::to_string(measurement.idle_duration_ms) + "ms / <180s threshold)";
}

asio::awaitable<void> discord_ipc_monitor(framework::AppHandle app) {
    return discord_ipc_monitor_every(std::move(app), DISCORD_MONITOR_PERIOD);
}

asio::awaitable<void> idle_presence_loop(framework::AppHandle app) {
    return idle_presence_loop_every(std::move(app), IDLE_PRESENCE_PERIOD);
}

asio::awaitable<void> discord_ipc_monitor_every(framework::AppHandle app,
                                                std::chrono::milliseconds period) {
    log_line("Initializing local Discord IPC monitor (discord-ipc-0)...");
    framework::IntervalTimer timer(co_await asio::this_coro::executor, period);
    for (;;) {
        co_await timer.tick();
        if (auto window = app.get_webview_window(HUD_WINDOW_LABEL)) {
            // A page that cannot take the event misses this beat; the next one tries again.
            (void)window->emit(DISCORD_LOCAL_VOICE_EVENT, LocalVoiceEvent{}.to_json());
        }
    }
}

asio::awaitable<void> idle_presence_loop_every(framework::AppHandle app,
                                               std::chrono::milliseconds period) {
    log_line("Initializing background idle presence loop (10s interval, <180s threshold)...");
    framework::IntervalTimer timer(co_await asio::this_coro::executor, period);
    for (;;) {
        co_await timer.tick();
        const IdleMeasurement measurement = measure_idle_presence();
        if (auto window = app.get_webview_window(HUD_WINDOW_LABEL)) {
            const IdlePresenceStatus status{measurement.desktop_user_active,
                                            measurement.idle_duration_ms, IDLE_THRESHOLD_MS};
            (void)window->emit(PRESENCE_HEARTBEAT_EVENT, status.to_json());
        }
        log_line(presence_heartbeat_text(measurement));
    }
}

}  // namespace quorvant::app
