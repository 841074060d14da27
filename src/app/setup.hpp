#pragma once
// The setup step: runs once on the event-loop thread when the application is ready.

#include "framework/app.hpp"
#include "framework/window_message.hpp"
#include "platform/effects/window_effects.hpp"

#include <expected>

namespace quorvant::app {

// Logs the bootstrap line, gives window `hud` Mica (Acrylic as the fallback), then starts the
// two heartbeat loops on the runtime, monitor first. Always succeeds.
std::expected<void, framework::Error> setup_hud(framework::App& app);

// The framework's answer to a native-handle request, as the window-effects facility takes it.
platform::NativeWindowResult to_native_window(const framework::RawWindowHandleResult& handle);

}  // namespace quorvant::app
