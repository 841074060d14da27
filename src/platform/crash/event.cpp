#include "platform/crash/event.hpp"

namespace quorvant::crash {

nlohmann::json to_json(const Event& event) {
    nlohmann::json out = event.other.is_object() ? event.other : nlohmann::json::object();
    // The typed members are the truth; stale copies in `other` must not survive beside them.
    out.erase("message");
    out.erase("exception");
    out["event_id"] = event.event_id;
    if (event.message) out["message"] = *event.message;
    if (!event.exceptions.empty()) {
        nlohmann::json values = nlohmann::json::array();
        for (const auto& exception : event.exceptions) {
            nlohmann::json value = {{"type", exception.type}};
            if (exception.value) value["value"] = *exception.value;
            if (exception.module) value["module"] = *exception.module;
            if (!exception.stacktrace.is_null()) value["stacktrace"] = exception.stacktrace;
            if (!exception.mechanism.is_null()) value["mechanism"] = exception.mechanism;
            values.push_back(std::move(value));
        }
        out["exception"] = {{"values", std::move(values)}};
    }
    return out;
}

}  // namespace quorvant::crash
