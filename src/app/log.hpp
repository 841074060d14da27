#pragma once
#include <string_view>

namespace quorvant::app {

inline constexpr std::string_view LOG_PREFIX = "[Quorvant Desktop] ";

// One line on standard output with the host's prefix, flushed at once.
void log_line(std::string_view text);

}  // namespace quorvant::app
