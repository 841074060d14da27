#pragma once
#include <string_view>

namespace quorvant::platform {

// Writes `line` and a line break to standard output as one write, then flushes, so lines of
// several threads never interleave and a launcher sees each line as it happens.
void write_stdout_line(std::string_view line);
// The same on standard error.
void write_stderr_line(std::string_view line);

// Framework diagnostics: written to standard error only when QUORVANT_DEBUG is set to a
// non-empty value other than "0".
void debug_line(std::string_view line);

}  // namespace quorvant::platform
