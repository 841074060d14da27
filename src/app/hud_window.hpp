#pragma once
// The commands that show, hide and mute the HUD window and make a window click-through.
// Each body owns the handle it is given and returns a failed window message's error as it is;
// the command handler turns it into the page's text.

#include "app/hud_label.hpp"
#include "framework/handles.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace quorvant::app {

// Shows window `hud` and keeps it above other windows, unless streamer mode is on.
std::expected<void, framework::Error> show_hud(framework::AppHandle app);

std::expected<void, framework::Error> hide_hud(framework::AppHandle app);

// Flips `STREAMER_MODE` and answers the new state; switching it on also hides window `hud`.
std::expected<bool, framework::Error> toggle_streamer_mode(framework::AppHandle app);

// Sets (not toggles) whether mouse input passes through `window`; answers `ignore`.
std::expected<bool, framework::Error> toggle_click_through(framework::WebviewWindow window,
                                                           bool ignore);

}  // namespace quorvant::app
