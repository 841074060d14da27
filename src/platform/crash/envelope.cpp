#include "platform/crash/envelope.hpp"

#include "platform/crash/client_name.hpp"

namespace quorvant::crash {
namespace {

// Captured texts may hold invalid UTF-8 (an exception's what(), a thread name); replacing it
// keeps the fatal path from throwing while it reports.
std::string dump_line(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string make_envelope(const Event& event, const Dsn& dsn, std::string_view sent_at) {
    const nlohmann::json header = {
        {"event_id", event.event_id},
        {"dsn", dsn.to_string()},
        {"sent_at", sent_at},
        {"sdk", {{"name", CLIENT_NAME}, {"version", CLIENT_VERSION}}},
    };
    const std::string payload = dump_line(to_json(event));
    const nlohmann::json item = {{"type", "event"}, {"length", payload.size()}};

    std::string out = dump_line(header);
    out += '\n';
    out += dump_line(item);
    out += '\n';
    out += payload;
    out += '\n';
    return out;
}

}  // namespace quorvant::crash
