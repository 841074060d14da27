#pragma once
// The asynchronous telemetry command: reads `action` and `status`, scrubs both, POSTs a
// `DesktopTelemetryReport` to the product server and answers true once the request has
// finished, however it finished.

#include "framework/ipc.hpp"
#include "platform/http/http_client.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quorvant::app {

inline constexpr std::string_view LOG_DESKTOP_TELEMETRY = "log_desktop_telemetry";
inline constexpr std::string_view TELEMETRY_CATEGORY = "operational_heartbeat";
// The host's operating system and application framework (WebKit2GTK), 13 characters.
inline constexpr std::string_view TELEMETRY_PLATFORM = "linux_webkit2";

struct DesktopTelemetryReport {
    std::string category = std::string(TELEMETRY_CATEGORY);
    std::string action;
    std::string status;
    std::string platform = std::string(TELEMETRY_PLATFORM);

    // Scrubs both texts.
    static DesktopTelemetryReport from(std::string_view action, std::string_view status);
    nlohmann::json to_json() const;
};

// "https://<product server>/api/telemetry/report".
std::string telemetry_endpoint();

// The command's task body: takes the whole call over and answers it exactly once.
asio::awaitable<void> log_desktop_telemetry(framework::CommandCall call);
// The same, posting to `endpoint` within `limits` (tests point it at loopback).
asio::awaitable<void> log_desktop_telemetry_to(framework::CommandCall call, std::string endpoint,
                                               platform::HttpLimits limits = {});

// Starts `log_desktop_telemetry` detached on the shared runtime and returns at once.
void spawn_log_desktop_telemetry(framework::CommandCall call);

}  // namespace quorvant::app
