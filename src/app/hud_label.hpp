#pragma once
#include <string_view>

namespace quorvant::app {

// The one window of the host, as the context's window record names it.
inline constexpr std::string_view HUD_WINDOW_LABEL = "hud";

}  // namespace quorvant::app
