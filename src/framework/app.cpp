#include "framework/app.hpp"

#include "framework/app_state.hpp"
#include "framework/asset_protocol.hpp"
#include "framework/page_script.hpp"
#include "platform/fatal.hpp"
#include "platform/random.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quorvant::framework {
namespace {

std::string fresh_invoke_key() {
    std::array<unsigned char, 16> bytes{};
    if (auto filled = platform::fill_random(bytes); !filled)
        platform::fatal("unable to make the invoke key: " + filled.error());
    static constexpr char HEX[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key += HEX[byte >> 4];
        key += HEX[byte & 0xF];
    }
    return key;
}

}  // namespace

namespace detail {

std::optional<std::string> AppState::webview_window_of(std::string_view webview) const {
    std::lock_guard lock(mutex);
    for (const auto& [window, webviews] : windows) {
        if (std::ranges::find(webviews, webview) == webviews.end()) continue;
        const bool webview_window = std::ranges::all_of(
            webviews, [&window](const std::string& label) { return label == window; });
        if (!webview_window) return std::nullopt;
        return window;
    }
    return std::nullopt;
}

bool AppState::is_webview_window(std::string_view window) const {
    std::lock_guard lock(mutex);
    auto it = windows.find(window);
    if (it == windows.end() || it->second.empty()) return false;
    return std::ranges::all_of(it->second,
                               [window](const std::string& label) { return label == window; });
}

void AppState::raise_in_loop(const std::string& message) {
    platform::report_fatal(message);
    end_loop_with(std::make_exception_ptr(platform::FatalError(message)));
}

void AppState::end_loop_with(std::exception_ptr error) {
    if (!fatal) fatal = std::move(error);
    backend->exit(101);
}

void AppState::on_ready() {
    std::vector<RgbaImage> fallback_icon;
    if (context.window_icons.empty() && context.default_window_icon)
        fallback_icon.push_back(*context.default_window_icon);
    const auto& icons = context.window_icons.empty() ? fallback_icon : context.window_icons;
    for (const WindowRecord& record : context.config.windows) {
        if (!record.create) continue;
        auto created = backend->create_window(record, icons);
        if (!created) {
            raise_in_loop("Failed to setup app: " + created.error().display());
            return;
        }
        std::lock_guard lock(mutex);
        windows[record.label] = {record.label};
    }
    App app(self.lock());
    std::expected<void, Error> result;
    try {
        result = setup ? setup(app) : std::expected<void, Error>{};
    } catch (const platform::FatalError&) {
        end_loop_with(std::current_exception());
        return;
    } catch (const std::exception& error) {
        result = std::unexpected(Error(error.what()));
    }
    if (!result) raise_in_loop("Failed to setup app: " + result.error().display());
}

HttpReply AppState::serve_application_path(const std::string& /*method*/, const std::string& url) {
    // The method plays no part: the application's origin serves files only.
    return serve_application_request(*context.assets, url, APP_ORIGIN);
}

std::string AppState::page_script() const { return make_page_script(invoke_key); }

void AppState::window_destroyed(const std::string& label) {
    std::lock_guard lock(mutex);
    windows.erase(label);
}

}  // namespace detail

AppHandle App::handle() const { return AppHandle(state_); }

std::optional<WebviewWindow> App::get_webview_window(std::string_view label) const {
    return handle().get_webview_window(label);
}

int App::run_loop() {
    auto state = state_;
    const int code = state->backend->run(*state, [state] { state->on_ready(); });
    if (state->fatal) std::rethrow_exception(state->fatal);
    return code;
}

Builder Builder::default_builder() {
    Builder builder;
    builder.handler_ = [](CommandCall) { return false; };
    builder.setup_ = [](App&) -> std::expected<void, Error> { return {}; };
    builder.invoke_key_ = fresh_invoke_key();
    return builder;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

std::expected<App, Error> Builder::build(ApplicationContext context,
                                         std::unique_ptr<WindowBackend> backend) && {
    if (!context.assets) return std::unexpected(Error("the application context has no assets"));
    if (!backend) return std::unexpected(Error("no window backend"));
    auto state = std::make_shared<detail::AppState>();
    state->self = state;
    state->context = std::move(context);
    state->backend = std::move(backend);
    state->handler = std::move(handler_);
    state->setup = std::move(setup_);
    state->invoke_key = std::move(invoke_key_);
    state->context.assets->setup();
    return App(std::move(state));
}

}  // namespace quorvant::framework
