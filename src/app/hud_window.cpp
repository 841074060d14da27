#include "app/hud_window.hpp"

#include "app/flags.hpp"
#include "platform/log.hpp"

#include <utility>

namespace quorvant::app {

std::expected<void, framework::Error> show_hud(framework::AppHandle app) {
    if (STREAMER_MODE.load()) {
        platform::log_line("Streamer mode active: suppressing HUD show.");
        return {};
    }
    const auto hud = app.get_webview_window(HUD_WINDOW_LABEL);
    if (!hud) return {};
    if (auto shown = hud->show(); !shown) return shown;
    // The window is created topmost; re-asserting it keeps it above whatever rose meanwhile.
    return hud->set_always_on_top(true);
}

std::expected<void, framework::Error> hide_hud(framework::AppHandle app) {
    const auto hud = app.get_webview_window(HUD_WINDOW_LABEL);
    if (!hud) return {};
    return hud->hide();
}

std::expected<bool, framework::Error> toggle_streamer_mode(framework::AppHandle app) {
    const bool was_on = STREAMER_MODE.load();
    const bool now_on = !was_on;
    // Stored first so that a failed hide still leaves the mode on; the next call can undo it.
    STREAMER_MODE.exchange(now_on);
    if (!was_on) {
        if (auto hidden = hide_hud(std::move(app)); !hidden) return std::unexpected(hidden.error());
    }
    platform::log_line(now_on ? "Streamer Mode is now: ON" : "Streamer Mode is now: OFF");
    return now_on;
}

std::expected<bool, framework::Error> toggle_click_through(framework::WebviewWindow window,
                                                           bool ignore) {
    if (auto set = window.set_ignore_cursor_events(ignore); !set)
        return std::unexpected(std::move(set.error()));
    platform::log_line(ignore ? "Click-through overlay mode set to: true"
                              : "Click-through overlay mode set to: false");
    return ignore;
}

}  // namespace quorvant::app
