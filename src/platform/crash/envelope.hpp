#pragma once
// One event as the envelope the service's envelope endpoint takes: a header line, an item header
// line and the event's JSON, each line ending in "\n".

#include "platform/crash/dsn.hpp"
#include "platform/crash/event.hpp"

#include <string>
#include <string_view>

namespace quorvant::crash {

inline constexpr std::string_view ENVELOPE_CONTENT_TYPE = "application/x-sentry-envelope";

std::string make_envelope(const Event& event, const Dsn& dsn, std::string_view sent_at);

}  // namespace quorvant::crash
