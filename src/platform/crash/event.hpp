#pragma once
// A crash event as the crash-reporting client builds and sends it: the fields that the host's
// before-send hook edits are typed, everything else travels as JSON in the wire format.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quorvant::crash {

struct ExceptionValue {
    std::string type;
    std::optional<std::string> value;
    std::optional<std::string> module;
    // The wire-format "stacktrace" object (frames oldest first), or null when there is none.
    nlohmann::json stacktrace;
    // The wire-format "mechanism" object, or null.
    nlohmann::json mechanism;
};

struct Event {
    std::string event_id;  // 32 lower-case hex digits
    std::optional<std::string> message;
    std::vector<ExceptionValue> exceptions;
    // Every other top-level member of the event in the wire format (level, timestamp, platform,
    // release, environment, contexts, breadcrumbs, threads, tags, extra, logentry, ...).
    nlohmann::json other = nlohmann::json::object();
};

// The event in the service's JSON event format.
nlohmann::json to_json(const Event& event);

}  // namespace quorvant::crash
