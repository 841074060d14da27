#pragma once
// The seam between the framework's core and a window system. The core owns the application's
// logic (windows by label, events, the call path); a backend owns native windows, webviews and
// the event loop. GTK is the real backend; tests may use the in-memory one.

#include "framework/context.hpp"
#include "framework/error.hpp"
#include "framework/handles.hpp"
#include "framework/ipc.hpp"
#include "framework/window_message.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace quorvant::framework {

// A page call as it arrives on the framework's channel. The body is not read up front: an
// engine's body accessor may fail hard on kinds of body the channel never takes (a Blob, a
// File, form data), so everything that the headers can decide is decided before it is touched.
struct IpcRequest {
    std::string method;
    std::string url;
    std::string webview_label;
    Headers headers;
    // Called at most once, and only for a call that every check of its headers let through.
    std::function<std::vector<std::uint8_t>()> read_body;
    // The document of the webview that sent the call: its answer goes to that document only.
    std::uint64_t page = 0;
};

// The callback identifiers a call carries; the command's answer goes to one of them.
struct CallbackIds {
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
};

// What a backend calls back into. All of it runs on the loop thread.
class BackendHost {
public:
    virtual ~BackendHost() = default;
    virtual HttpReply serve_application_path(const std::string& method, const std::string& url) = 0;
    // The channel's own reply; the command's answer goes through the call's responder.
    virtual HttpReply handle_ipc_request(IpcRequest request) = 0;
    virtual std::string page_script() const = 0;
    virtual void window_destroyed(const std::string& label) = 0;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    virtual bool is_loop_thread() const = 0;
    // Queues `task` for the loop thread; false once the loop no longer takes messages.
    virtual bool post(std::function<void()> task) = 0;

    // Runs the loop on the calling thread until `exit`; `ready` runs once, first thing.
    virtual int run(BackendHost& host, std::function<void()> ready) = 0;
    // Any thread.
    virtual void exit(int code) = 0;

    // Loop thread only. `icons` are the window's icon in every size there is, smallest first.
    virtual std::expected<void, Error> create_window(const WindowRecord& record,
                                                     const std::vector<RgbaImage>& icons) = 0;
    virtual void apply(const std::string& window_label, WindowMessage message) = 0;
    // Drops the answer when the webview has since loaded another document than `page`.
    virtual void deliver_answer(const std::string& webview_label, std::uint64_t page,
                                CallbackIds ids, bool ok, const std::string& json_text) = 0;
    virtual void run_script(const std::string& webview_label, const std::string& function_body,
                            std::function<void(ScriptResult)> done) = 0;
};

}  // namespace quorvant::framework
