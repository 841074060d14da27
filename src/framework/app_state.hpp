#pragma once
// The shared state behind every handle of one running application.

#include "framework/app.hpp"
#include "framework/backend.hpp"
#include "platform/log.hpp"

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvant::framework::detail {

// One registered listener. Its own lock is held while it runs, so removing it waits for a call
// under way on another thread and no call starts afterwards; the lock is recursive so that a
// listener may remove itself.
struct ListenerSlot {
    explicit ListenerSlot(EventListener listener) : call(std::move(listener)) {}
    std::recursive_mutex lock;
    bool active = true;
    bool failure_reported = false;
    EventListener call;
};

struct AppState final : BackendHost {
    ApplicationContext context;
    std::unique_ptr<WindowBackend> backend;
    CommandHandler handler;
    SetupStep setup;
    std::string invoke_key;
    std::weak_ptr<AppState> self;

    mutable std::mutex mutex;
    // Window label → labels of the webviews it hosts.
    std::map<std::string, std::vector<std::string>, std::less<>> windows;
    std::map<std::string, std::vector<std::pair<ListenerId, std::shared_ptr<ListenerSlot>>>,
             std::less<>>
        listeners;
    ListenerId next_listener = 1;

    // A fatal error raised inside the loop, carried out of it by `App::run_loop`.
    std::exception_ptr fatal;

    // Page code can send calls with a wrong key without end; the log says the first and counts
    // the rest.
    platform::RepeatedNotice wrong_key_refusals{platform::LogStream::Stderr, "[quorvant] ",
                                                "more call was refused", "more calls were refused"};

    // The window hosting `webview`, when that window is a webview window.
    std::optional<std::string> webview_window_of(std::string_view webview) const;
    bool is_webview_window(std::string_view window) const;

    // Reports `message` as fatal where it happens and ends the loop; `run_loop` rethrows it.
    void raise_in_loop(const std::string& message);
    // Ends the loop with `error`, a fatal error already reported where it was raised.
    void end_loop_with(std::exception_ptr error);
    void on_ready();

    HttpReply serve_application_path(const std::string& method, const std::string& url) override;
    HttpReply handle_ipc_request(IpcRequest request) override;
    std::string page_script() const override;
    void window_destroyed(const std::string& label) override;
};

}  // namespace quorvant::framework::detail
