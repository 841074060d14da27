#include "app/heartbeat.hpp"

#include "platform/idle/idle_input.hpp"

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

}  // namespace quorvant::app
