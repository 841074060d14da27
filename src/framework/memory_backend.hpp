#pragma once
// A window backend without a window system: the loop is a task queue on the thread that runs
// it, and windows are records of the state that messages gave them. It lets application logic
// run against the real framework core in unit tests.

#include "framework/backend.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvant::framework {

// An application without web files, for running application logic without a page.
class NoAssets final : public AssetProvider {
public:
    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view) const override {
        return std::nullopt;
    }
    std::vector<StoredAsset> list_assets() const override { return {}; }
    std::vector<CspHash> asset_csp_hashes(std::string_view) const override { return {}; }
};

struct MemoryWindow {
    WindowRecord record;
    bool visible = false;
    bool always_on_top = false;
    bool ignore_cursor_events = false;
    // Every message the window received, in order, by kind index of `WindowMessage`.
    std::vector<std::size_t> received;
};

struct MemoryAnswer {
    std::string webview_label;
    CallbackIds ids;
    bool ok;
    std::string json_text;
};

class MemoryBackend final : public WindowBackend {
public:
    bool is_loop_thread() const override;
    bool post(std::function<void()> task) override;
    int run(BackendHost& host, std::function<void()> ready) override;
    void exit(int code) override;

    std::expected<void, Error> create_window(const WindowRecord& record,
                                             const std::vector<RgbaImage>& icons) override;
    void apply(const std::string& window_label, WindowMessage message) override;
    void deliver_answer(const std::string& webview_label, std::uint64_t page, CallbackIds ids,
                        bool ok, const std::string& json_text) override;
    void run_script(const std::string& webview_label, const std::string& function_body,
                    std::function<void(ScriptResult)> done) override;

    // Test controls, callable from any thread.
    std::optional<MemoryWindow> window(const std::string& label) const;
    std::vector<MemoryAnswer> answers() const;
    // The answers delivered since the last take, which forgets them.
    std::vector<MemoryAnswer> take_answers();
    void fail_window_creation(std::string error_text);
    // Closes the window as a user would; the core forgets it.
    void close_window(const std::string& label);
    // Sends a page call through the host's call path on the loop thread and returns the
    // channel's reply once it has been handled.
    HttpReply inject_ipc(IpcRequest request);

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::map<std::string, MemoryWindow> windows_;
    std::vector<MemoryAnswer> answers_;
    std::optional<std::string> creation_error_;
    std::optional<int> exit_code_;
    bool stopped_ = false;
    std::thread::id loop_thread_;
    BackendHost* host_ = nullptr;
};

}  // namespace quorvant::framework
