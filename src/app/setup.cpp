#include "app/setup.hpp"

#include "app/heartbeat.hpp"
#include "app/hud_label.hpp"
#include "framework/runtime.hpp"
#include "platform/effects/window_effects.hpp"
#include "platform/log.hpp"

#include <string>

namespace quorvant::app {
namespace {

constexpr platform::Rgba ACRYLIC_TINT{18, 18, 24, 125};

void apply_backdrop(const framework::WebviewWindow& window) {
    const auto mica = platform::apply_mica(window.window_handle(), std::nullopt);
    if (mica) return;
    platform::log_line("Mica vibrancy unavailable (" + platform::debug_text(mica.error()) +
                       "), falling back to Acrylic...");
    const auto acrylic = platform::apply_acrylic(window.window_handle(), ACRYLIC_TINT);
    if (!acrylic)
        platform::log_line("Acrylic fallback failed: " + platform::debug_text(acrylic.error()));
}

}  // namespace

std::expected<void, framework::Error> setup_hud(framework::App& app) {
    platform::log_line(
        "HUD host bootstrapped on the Quorvant webview framework (GTK + WebKitGTK).");
    if (const auto window = app.get_webview_window(HUD_WINDOW_LABEL)) apply_backdrop(*window);
    framework::spawn(discord_ipc_monitor(app.handle()));
    framework::spawn(idle_presence_loop(app.handle()));
    return {};
}

}  // namespace quorvant::app
