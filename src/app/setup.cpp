#include "app/setup.hpp"

#include "app/heartbeat.hpp"
#include "app/hud_label.hpp"
#include "app/log.hpp"
#include "framework/runtime.hpp"

#include <string>

namespace quorvant::app {
namespace {

constexpr platform::Rgba ACRYLIC_TINT{18, 18, 24, 125};

platform::WindowSystem to_window_system(framework::RawWindowHandle::Platform kind) {
    switch (kind) {
    case framework::RawWindowHandle::Platform::Win32: return platform::WindowSystem::Win32;
    case framework::RawWindowHandle::Platform::Xlib: return platform::WindowSystem::Xlib;
    case framework::RawWindowHandle::Platform::Wayland: return platform::WindowSystem::Wayland;
    }
    return platform::WindowSystem::Wayland;
}

void apply_backdrop(const framework::WebviewWindow& window) {
    const auto mica = platform::apply_mica(to_native_window(window.window_handle()), std::nullopt);
    if (mica) return;
    log_line("Mica vibrancy unavailable (" + platform::debug_text(mica.error()) +
             "), falling back to Acrylic...");
    const auto acrylic = platform::apply_acrylic(to_native_window(window.window_handle()), ACRYLIC_TINT);
    if (!acrylic) log_line("Acrylic fallback failed: " + platform::debug_text(acrylic.error()));
}

}  // namespace

platform::NativeWindowResult to_native_window(const framework::RawWindowHandleResult& handle) {
    if (!handle) {
        return std::unexpected(handle.error() == framework::HandleError::NotSupported
                                   ? platform::WindowHandleError::NotSupported
                                   : platform::WindowHandleError::Unavailable);
    }
    return platform::NativeWindowHandle{to_window_system(handle->platform), handle->value};
}

std::expected<void, framework::Error> setup_hud(framework::App& app) {
    log_line("HUD host bootstrapped on the Quorvant webview framework (GTK + WebKitGTK).");
    if (const auto window = app.get_webview_window(HUD_WINDOW_LABEL)) apply_backdrop(*window);
    framework::spawn(discord_ipc_monitor(app.handle()));
    framework::spawn(idle_presence_loop(app.handle()));
    return {};
}

}  // namespace quorvant::app
