#pragma once
// The GTK 3 + WebKitGTK 4.1 window backend: one GtkWindow holding one WebKitWebView per
// window record, the application's two URI schemes, and the GLib main loop.

#include "framework/backend.hpp"
#include "framework/gtk/reload_policy.hpp"
#include "platform/log.hpp"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitScriptDialog WebKitScriptDialog;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCValue JSCValue;
typedef struct _JSCContext JSCContext;
typedef struct _GError GError;

namespace quorvant::framework::gtk {

class GtkBackend final : public WindowBackend {
public:
    // Fails when GTK cannot start, e.g. without a display.
    static std::expected<std::unique_ptr<GtkBackend>, Error> create();
    ~GtkBackend() override;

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

private:
    // What a window refuses on the user's or the page's behalf: each said in full the first
    // time, its repeats counted.
    struct Refusals {
        explicit Refusals(const std::string& label);
        platform::RepeatedNotice navigation, drop, download, file_chooser, fullscreen, dialog;
    };

    struct Window {
        GtkWidget* window = nullptr;
        WebKitWebView* webview = nullptr;
        // The address of its first page, where it goes back to when its top frame was taken.
        std::string home{};
        // The shell applies a message only when it changes one of these.
        bool visible = false;
        bool always_on_top = false;
        bool ignore_cursor_events = false;
        // Counts the documents the webview has committed to; a call's answer is for its own.
        std::uint64_t page = 0;
        ReloadPolicy reloads{};
        // The top frame's current load was refused and said so: nothing more of it is said.
        bool departure_refused = false;
        // The timer of a reload that waits out a pause; zero when none waits.
        unsigned paused_reload = 0;
        bool print_refused = false;
        std::unique_ptr<Refusals> refusals{};
        // The page script's standing requests for answers, held until there are some, and the
        // answers that came before them: both belong to the document that `page` counts, whose
        // script named itself by `answers_token` in its first request.
        std::deque<WebKitScriptMessageReply*> waiting{};
        std::optional<std::string> answers_token{};
        std::string queued_answers{};
    };

    GtkBackend() = default;
    void serve_app_request(WebKitURISchemeRequest* request);
    void serve_ipc_request(WebKitURISchemeRequest* request);
    void forget_window(const std::string& label);
    void page_committed(Window& window);
    void top_frame_load_started(const std::string& label, const char* uri);
    void load_changed(const std::string& label, int event);
    void refuse_departure(const std::string& label, const char* uri);
    void load_page_again(Window& window);
    void answers_asked(const std::string& label, JSCValue* token, WebKitScriptMessageReply* reply);
    void hand_over_answers(Window& window);
    void release_waiting(Window& window);
    void reply_with(WebKitScriptMessageReply* reply, const std::string& list);
    void web_process_ended(const std::string& label, std::string_view reason);
    void print_requested(const std::string& label);
    bool decide_policy(const std::string& label, WebKitPolicyDecision* decision, int type);
    void load_failed(const std::string& label, const char* uri, const GError* error);
    // Says, through one of window `label`'s notices, what it refused.
    void refuse(const std::string& label, platform::RepeatedNotice Refusals::*notice,
                const std::string& what);
    void download_started(WebKitDownload* download);
    void fullscreen_refused(const std::string& label);
    bool script_dialog(const std::string& label, WebKitScriptDialog* dialog);
    Window* find(const std::string& label);

    BackendHost* host_ = nullptr;
    std::map<std::string, Window> windows_;
    std::thread::id loop_thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> accepting_{true};
    std::atomic<int> exit_code_{0};
    bool schemes_registered_ = false;
    // Connected on the process-wide web context, which outlives the backend: goes with it.
    unsigned long download_handler_ = 0;
    // The answers' own script engine, kept for the backend's life: a reply's value may come from
    // any engine. The shared one that a message arrives in is torn down once unused for a while,
    // and holding it past that made its teardown ours, in the middle of an answer, where after a
    // replaced web process it could end this process.
    JSCContext* answers_engine_ = nullptr;
};

}  // namespace quorvant::framework::gtk
