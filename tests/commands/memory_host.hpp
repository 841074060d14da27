#pragma once
// A running application with the host's command handler on the in-memory window backend: page
// calls go through the framework's real call path and land on the loop thread.

#include "framework/app.hpp"
#include "framework/memory_backend.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::test_support {

struct PageAnswer {
    bool ok;
    std::string json_text;
};

// A window record of the kind the host creates: hidden and topmost.
framework::WindowRecord hidden_topmost_window(std::string label);

// A call handed to the handler directly, on the calling thread, with a responder that records
// what it is given.
struct DirectCall {
    framework::CommandCall call;
    std::shared_ptr<std::vector<PageAnswer>> answers;
};
DirectCall direct_call(framework::AppHandle app, std::string webview, std::string command,
                       framework::InvokeBody arguments);

// The index of message kind `M` in `WindowMessage`, as `MemoryWindow::received` records it.
template <class M>
std::size_t message_kind() {
    return framework::WindowMessage(M{}).index();
}

class MemoryHost {
public:
    explicit MemoryHost(std::vector<framework::WindowRecord> windows);
    ~MemoryHost();
    MemoryHost(const MemoryHost&) = delete;
    MemoryHost& operator=(const MemoryHost&) = delete;

    // Calls `command` from the application's page in `webview` with a JSON body.
    std::optional<PageAnswer> invoke(const std::string& command,
                                     const std::string& json_body = "{}",
                                     const std::string& webview = "hud");
    // The same with a raw byte body.
    std::optional<PageAnswer> invoke_bytes(const std::string& command,
                                           std::vector<std::uint8_t> bytes,
                                           const std::string& webview = "hud");

    // Sends a JSON call without waiting for its answer; gives the call's callback id.
    std::uint32_t send_call(const std::string& command, const std::string& json_body,
                            const std::string& webview = "hud");
    // The answer of the call with `callback`, waiting up to `limit` for one that comes from a
    // task.
    std::optional<PageAnswer> await_answer(std::uint32_t callback, std::chrono::milliseconds limit);

    // Returns once every task queued before it has run on the loop thread.
    void drain();
    // Ends the loop; window messages sent afterwards fail.
    void stop();

    framework::AppHandle handle() const { return app_->handle(); }
    framework::MemoryBackend& backend() { return *backend_; }
    std::optional<framework::MemoryWindow> window(const std::string& label) const {
        return backend_->window(label);
    }

private:
    std::uint32_t send(const std::string& command, std::string content_type,
                       std::vector<std::uint8_t> body, const std::string& webview);
    std::optional<PageAnswer> answer_of(std::uint32_t callback);

    framework::MemoryBackend* backend_ = nullptr;
    std::optional<framework::App> app_;
    std::string invoke_key_;
    std::uint32_t next_callback_ = 1;
    std::thread loop_;
    bool stopped_ = false;
};

}  // namespace quorvant::test_support
