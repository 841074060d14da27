#pragma once
// The setup step: runs once on the event-loop thread when the application is ready.

#include "framework/app.hpp"

#include <expected>

namespace quorvant::app {

// Logs the bootstrap line, gives window `hud` Mica (Acrylic as the fallback), then starts the
// two heartbeat loops on the runtime, monitor first. Always succeeds.
std::expected<void, framework::Error> setup_hud(framework::App& app);

}  // namespace quorvant::app
