#include "app/telemetry.hpp"

#include "app/scrub.hpp"
#include "framework/command_args.hpp"
#include "framework/runtime.hpp"

#include <utility>

namespace quorvant::app {
namespace {

void answer_true(framework::CommandCall& call) { call.responder->respond_ok("true"); }

}  // namespace

DesktopTelemetryReport DesktopTelemetryReport::from(std::string_view action, std::string_view status) {
    DesktopTelemetryReport report;
    report.action = scrub_sensitive_text(action);
    report.status = scrub_sensitive_text(status);
    return report;
}

nlohmann::json DesktopTelemetryReport::to_json() const {
    nlohmann::json body = nlohmann::json::object();
    body["category"] = category;
    body["action"] = action;
    body["status"] = status;
    body["platform"] = platform;
    return body;
}

std::string telemetry_endpoint() {
    return std::string("https://") + QUORVANT_TELEMETRY_HOST + "/api/telemetry/report";
}

asio::awaitable<void> log_desktop_telemetry(framework::CommandCall call) {
    return log_desktop_telemetry_to(std::move(call), telemetry_endpoint());
}

asio::awaitable<void> log_desktop_telemetry_to(framework::CommandCall call, std::string endpoint,
                                               platform::HttpLimits limits) {
    auto action = framework::read_string_arg(LOG_DESKTOP_TELEMETRY, "action", call);
    if (!action) {
        call.responder->respond_err(nlohmann::json(action.error()));
        co_return;
    }
    auto status = framework::read_string_arg(LOG_DESKTOP_TELEMETRY, "status", call);
    if (!status) {
        call.responder->respond_err(nlohmann::json(status.error()));
        co_return;
    }

    auto client = platform::HttpClient::create(limits);
    if (!client) {
        // Nothing was sent, which the page could not have told from any other outcome.
        answer_true(call);
        co_return;
    }
    std::string body = DesktopTelemetryReport::from(*action, *status).to_json().dump();

    // The whole exchange, name look-up included, runs on a blocking thread; the outcome is not
    // examined.
    auto exchange = [client = std::move(*client), endpoint = std::move(endpoint),
                     body = std::move(body)]() mutable { return client.post_json(endpoint, body); };
    (void)co_await framework::spawn_blocking(std::move(exchange));
    answer_true(call);
}

void spawn_log_desktop_telemetry(framework::CommandCall call) {
    framework::spawn(log_desktop_telemetry(std::move(call)));
}

}  // namespace quorvant::app
