#pragma once
// Handles through which application code reaches the running application and its windows.
// Both are cheap to copy and may be used from any thread.

#include "framework/context.hpp"
#include "framework/error.hpp"
#include "framework/window_message.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvant::framework {

namespace detail {
struct AppState;
}

class WebviewWindow;

using ListenerId = std::uint64_t;
// A native listener receives the event's payload as serialised JSON text.
using EventListener = std::function<void(std::string_view payload)>;
// The outcome of a script run in a page: its JSON-serialised result, or the error text.
using ScriptResult = std::expected<std::string, std::string>;

class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<detail::AppState> state);

    // The window labelled `label` when it exists and every webview it hosts carries its label.
    std::optional<WebviewWindow> get_webview_window(std::string_view label) const;

    // Serialises `payload` once and hands it to every listener of `event`.
    std::expected<void, Error> emit(std::string_view event, const nlohmann::json& payload) const;

    ListenerId listen(std::string event, EventListener listener) const;
    // Once this returns, the listener is not running and is not called again.
    void unlisten(ListenerId id) const;

    const PackageIdentity& package_info() const;

    // Ends the event loop; the process then ends with `code`.
    void exit(int code) const;

    std::shared_ptr<detail::AppState> const& state() const { return state_; }

private:
    std::shared_ptr<detail::AppState> state_;
};

class WebviewWindow {
public:
    WebviewWindow(std::shared_ptr<detail::AppState> state, std::string label);

    const std::string& label() const { return label_; }
    AppHandle app_handle() const;

    // Fails only when the event loop no longer takes messages.
    std::expected<void, Error> send(WindowMessage message) const;
    std::expected<void, Error> show() const { return send(message::Show{}); }
    std::expected<void, Error> hide() const { return send(message::Hide{}); }
    std::expected<void, Error> set_always_on_top(bool on) const {
        return send(message::SetAlwaysOnTop{on});
    }
    std::expected<void, Error> set_ignore_cursor_events(bool ignore) const {
        return send(message::SetIgnoreCursorEvents{ignore});
    }

    // Asks the loop for the native handle; an undeliverable message or a missing reply gives
    // `WindowHandleError::Unavailable`.
    platform::NativeWindowResult window_handle() const;

    std::expected<void, Error> emit(std::string_view event, const nlohmann::json& payload) const;

    // Runs `function_body` as the body of an async function in the window's page and reports
    // its awaited result as JSON text. Used by diagnostics and tests.
    void run_script(std::string function_body, std::function<void(ScriptResult)> done) const;

private:
    std::shared_ptr<detail::AppState> state_;
    std::string label_;
};

}  // namespace quorvant::framework
