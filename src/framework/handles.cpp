#include "framework/handles.hpp"

#include "framework/app_state.hpp"
#include "platform/log.hpp"

#include <chrono>
#include <exception>
#include <future>
#include <utility>

namespace quorvant::framework {
namespace {

constexpr auto HANDLE_REPLY_TIMEOUT = std::chrono::seconds(2);

std::string failure_text(std::exception_ptr failure) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// One listener's failure must not keep the event from the others, nor end the emitter (a
// heartbeat loop emits for the life of the process). A listener that keeps failing would fill
// standard error, so each says so once.
void call_listener(detail::ListenerSlot& slot, std::string_view event, const std::string& text) {
    try {
        slot.call(text);
    } catch (...) {
        if (std::exchange(slot.failure_reported, true)) return;
        platform::write_stderr_line("a native listener of event " + std::string(event) +
                                    " threw, and later failures of it are not reported: " +
                                    failure_text(std::current_exception()));
    }
}

Error send_failed() { return Error("runtime error: failed to send message to the webview"); }

}  // namespace

AppHandle::AppHandle(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}

std::optional<WebviewWindow> AppHandle::get_webview_window(std::string_view label) const {
    if (!state_->is_webview_window(label)) return std::nullopt;
    return WebviewWindow(state_, std::string(label));
}

std::expected<void, Error> AppHandle::emit(std::string_view event,
                                           const nlohmann::json& payload) const {
    const std::string text = payload.dump();
    std::vector<std::shared_ptr<detail::ListenerSlot>> targets;
    {
        std::lock_guard lock(state_->mutex);
        if (auto it = state_->listeners.find(event); it != state_->listeners.end())
            for (const auto& [id, slot] : it->second) targets.push_back(slot);
    }
    // Called outside the application's lock, so a listener may listen or emit in turn.
    for (const auto& slot : targets) {
        std::lock_guard lock(slot->lock);
        if (slot->active) call_listener(*slot, event, text);
    }
    return {};
}

ListenerId AppHandle::listen(std::string event, EventListener listener) const {
    std::lock_guard lock(state_->mutex);
    const ListenerId id = state_->next_listener++;
    state_->listeners[std::move(event)].emplace_back(
        id, std::make_shared<detail::ListenerSlot>(std::move(listener)));
    return id;
}

void AppHandle::unlisten(ListenerId id) const {
    std::vector<std::shared_ptr<detail::ListenerSlot>> removed;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& [event, entries] : state_->listeners)
            std::erase_if(entries, [&](const auto& entry) {
                if (entry.first != id) return false;
                removed.push_back(entry.second);
                return true;
            });
    }
    for (const auto& slot : removed) {
        std::lock_guard lock(slot->lock);
        slot->active = false;
    }
}

const PackageIdentity& AppHandle::package_info() const { return state_->context.package; }

void AppHandle::exit(int code) const { state_->backend->exit(code); }

WebviewWindow::WebviewWindow(std::shared_ptr<detail::AppState> state, std::string label)
    : state_(std::move(state)), label_(std::move(label)) {}

AppHandle WebviewWindow::app_handle() const { return AppHandle(state_); }

std::expected<void, Error> WebviewWindow::send(WindowMessage message) const {
    WindowBackend& backend = *state_->backend;
    if (backend.is_loop_thread()) {
        backend.apply(label_, std::move(message));
        return {};
    }
    const bool posted =
        backend.post([state = state_, label = label_, message = std::move(message)]() mutable {
            state->backend->apply(label, std::move(message));
        });
    if (!posted) return std::unexpected(send_failed());
    return {};
}

platform::NativeWindowResult WebviewWindow::window_handle() const {
    auto reply = std::make_shared<std::promise<platform::NativeWindowResult>>();
    auto answer = reply->get_future();
    auto sent = send(message::RawWindowHandle{
        [reply](platform::NativeWindowResult result) { reply->set_value(result); }});
    if (!sent || answer.wait_for(HANDLE_REPLY_TIMEOUT) != std::future_status::ready)
        return std::unexpected(platform::WindowHandleError::Unavailable);
    return answer.get();
}

std::expected<void, Error> WebviewWindow::emit(std::string_view event,
                                               const nlohmann::json& payload) const {
    return app_handle().emit(event, payload);
}

void WebviewWindow::run_script(std::string function_body,
                               std::function<void(ScriptResult)> done) const {
    auto shared_done = std::make_shared<std::function<void(ScriptResult)>>(std::move(done));
    const bool posted = state_->backend->post(
        [state = state_, label = label_, body = std::move(function_body), shared_done] {
            state->backend->run_script(label, body, *shared_done);
        });
    if (!posted) (*shared_done)(std::unexpected(send_failed().display()));
}

}  // namespace quorvant::framework
