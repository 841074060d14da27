#pragma once
// Time since the user's last keyboard or mouse input, read as two 32-bit millisecond tick
// counts the way the system reports them: "now" and "at the last input".

#include <cstdint>
#include <optional>

namespace quorvant::platform {

struct InputTicks {
    std::uint32_t now;
    std::uint32_t last_input;
};

// now - last_input modulo 2^32, widened: a counter that wrapped in between still gives the
// right idle time while it is below 2^32 ms.
std::uint64_t idle_from_ticks(std::uint32_t now, std::uint32_t last_input);

// The tick counts for the X display named by DISPLAY, through the XScreenSaver extension;
// nothing when there is no display or it lacks the extension. Safe on any thread: calls take
// turns on one connection of their own, opened on first success.
std::optional<InputTicks> read_input_ticks();

}  // namespace quorvant::platform
