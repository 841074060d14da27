#include "app/telemetry.hpp"

#include "app/scrub.hpp"
#include "framework/command_args.hpp"
#include "framework/runtime.hpp"

#include <utility>

namespace quorvant::app {
namespace {

void answer_true(framework::CommandCall& call) { call.responder->respond_ok("true"); }

}  // namespace

DesktopTelemetryReport DesktopTelemetryReport::from(std::string_view action,
                                                    std::string_view status) {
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

    // Scrubbing is linear, but a page may send megabytes: it runs on a blocking thread so that
    // the workers stay free for the heartbeat loops.
    auto build_body = [action = std::move(*action), status = std::move(*status)] {
        return DesktopTelemetryReport::from(action, status).to_json().dump();
    };
    std::string body = co_await framework::spawn_blocking(std::move(build_body));

    auto client = platform::HttpClient::create(limits);
    if (!client) {
        // Nothing was sent, which the page could not have told from any other outcome.
        answer_true(call);
        co_return;
    }
    // The request waits on the transfer loop, holding no thread; its outcome is not examined.
    auto send = [&client, &endpoint, &body](auto done) {
        client->post_json_async(
            std::move(endpoint), std::move(body),
            [done = std::move(done)](platform::HttpOutcome) mutable { done(); });
    };
    co_await framework::await_completion(std::move(send));
    answer_true(call);
}

void spawn_log_desktop_telemetry(framework::CommandCall call) {
    framework::spawn(log_desktop_telemetry(std::move(call)));
}

}  // namespace quorvant::app
