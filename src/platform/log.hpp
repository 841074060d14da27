#pragma once
#include <cstdint>
#include <string_view>

namespace quorvant::platform {

inline constexpr std::string_view LOG_PREFIX = "[Quorvant Desktop] ";

// One line on standard output with the host's prefix, written as `write_stdout_line` does.
void log_line(std::string_view text);
// The same on standard error.
void log_error_line(std::string_view text);

// Writes `line` and a line break to standard output at once, bypassing the stdio buffer, so
// lines of several threads never interleave and a launcher sees each line as it happens. Never
// waits for a reader: a line that a full pipe or a stopped terminal cannot take now is dropped
// and counted, so a launcher that does not read cannot stall the caller. When the stream takes
// lines again, "[Quorvant Desktop] N log lines could not be written" goes out first.
void write_stdout_line(std::string_view line);
// The same on standard error.
void write_stderr_line(std::string_view line);

// Standard-output lines dropped so far because the stream could not take them.
std::uint64_t dropped_stdout_lines();

// Framework diagnostics: written to standard error only when QUORVANT_DEBUG is set to a
// non-empty value other than "0".
void debug_line(std::string_view line);

}  // namespace quorvant::platform
