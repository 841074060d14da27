#pragma once
#include <chrono>
#include <string>

namespace quorvant::crash {

// RFC 3339 in UTC with milliseconds, e.g. "2025-01-31T23:59:58.123Z".
std::string format_timestamp(std::chrono::system_clock::time_point when);

}  // namespace quorvant::crash
