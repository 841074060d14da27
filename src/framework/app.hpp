#pragma once
// Building and running an application: a builder with a command handler and a setup step,
// and the running application that the setup step receives.

#include "framework/backend.hpp"
#include "framework/context.hpp"
#include "framework/error.hpp"
#include "framework/handles.hpp"
#include "framework/ipc.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace quorvant::framework {

// The origin of every page the application serves.
inline constexpr std::string_view APP_SCHEME = "quorvant";
inline constexpr std::string_view APP_ORIGIN = "quorvant://localhost";
// The framework's own channel for page calls.
inline constexpr std::string_view IPC_SCHEME = "quorvant-ipc";

class App;
using SetupStep = std::function<std::expected<void, Error>(App&)>;

class App {
public:
    AppHandle handle() const;
    std::optional<WebviewWindow> get_webview_window(std::string_view label) const;

    // Runs the event loop on the calling thread: creates every window of the configuration
    // whose `create` is set, calls the setup step once, then serves until the loop is told to
    // end. Returns the exit code. A fatal error inside the loop is reported where it is raised
    // and rethrown here as `platform::FatalError`.
    int run_loop();

private:
    friend class Builder;
    friend struct detail::AppState;
    explicit App(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::AppState> state_;
};

class Builder {
public:
    // A handler that handles nothing, a setup step that does nothing, and a fresh invoke key.
    static Builder default_builder();

    Builder& invoke_handler(CommandHandler handler);
    Builder& setup(SetupStep step);

    const std::string& invoke_key() const { return invoke_key_; }

    std::expected<App, Error> build(ApplicationContext context,
                                    std::unique_ptr<WindowBackend> backend) &&;

private:
    Builder() = default;
    CommandHandler handler_;
    SetupStep setup_;
    std::string invoke_key_;
};

}  // namespace quorvant::framework
