/*
 * Runs a real application on the in-memory backend with the host's command handler, and drives it
 * the way a page would. send turns a command into a POST IPC request whose headers carry the
 * invoke key and per-call callback ids, then injects it. answer_of drains the loop and looks up
 * the backend's recorded answers by callback id. The constructor starts the loop on its own thread
 * and returns only after the loop has run a posted task. stop exits and joins just once, and the
 * destructor calls it. direct_call skips the IPC path and builds a CommandCall whose responder
 * records answers.
 */
#include "commands/memory_host.hpp"
#include "support/waiting.hpp"

#include "app/commands.hpp"

#include <cstdio>
#include <future>
#include <memory>
#include <stdexcept>

namespace quorvant::test_support {
namespace {

// Letters, digits, '_' and '-' pass through unchanged. Every other byte becomes %XX in uppercase
// hex; for example, a space becomes %20 and a NUL becomes %00, so such names reach the URL intact.
std::string percent_encode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // The buffer holds the '%', two hex digits and the terminator.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

framework::WindowRecord hidden_topmost_window(std::string label) {
    framework::WindowRecord record;
    record.label = std::move(label);
    record.visible = false;
    record.always_on_top = true;
    return record;
}

DirectCall direct_call(framework::AppHandle app, std::string webview, std::string command,
                       framework::InvokeBody arguments) {
    // The list is shared between the responder and the returned DirectCall, so the answers stay
    // readable after the call has been moved into the handler.
    auto answers = std::make_shared<std::vector<PageAnswer>>();
    auto responder = std::make_shared<framework::Responder>([answers](bool ok, std::string text) {
        answers->push_back({ok, std::move(text)});
    });
    framework::CommandCall call{framework::CallingWebview{std::move(app), std::move(webview)},
                                std::move(command),
                                std::move(arguments),
                                {},
                                responder,
                                std::nullopt};
    return DirectCall{std::move(call), answers};
}

MemoryHost::MemoryHost(std::vector<framework::WindowRecord> windows) {
    framework::ApplicationContext context;
    context.config.windows = std::move(windows);
    context.assets = std::make_unique<framework::NoAssets>();

    auto backend = std::make_unique<framework::MemoryBackend>();
    // A raw pointer is kept before ownership moves into the app. It stays valid as long as app_
    // lives.
    backend_ = backend.get();
    auto builder = framework::Builder::default_builder();
    builder.invoke_handler(app::dispatch_command);
    // The key is read before build consumes the builder, and send attaches it to every request.
    invoke_key_ = builder.invoke_key();
    auto built = std::move(builder).build(std::move(context), std::move(backend));
    // A failed build throws its display text, so the test fails at construction.
    if (!built) throw std::runtime_error(built.error().display());
    app_.emplace(std::move(*built));

    // Because the promise is fulfilled by a task on the loop, the constructor waits until the loop
    // is actually processing posts. The local promise outlives the lambda's use of it because of
    // that wait.
    std::promise<void> ready;
    auto started = ready.get_future();
    backend_->post([&ready] { ready.set_value(); });
    loop_ = std::thread([this] { app_->run_loop(); });
    started.wait();
}

MemoryHost::~MemoryHost() { stop(); }

void MemoryHost::stop() {
    // The flag makes a second call a no-op, for example when a test stops the host and the
    // destructor then calls stop again.
    if (stopped_) return;
    stopped_ = true;
    app_->handle().exit(0);
    loop_.join();
}

void MemoryHost::drain() {
    std::promise<void> done;
    auto drained = done.get_future();
    // If post refuses the task, as it can once the loop has ended, nothing is waited for;
    // otherwise the wait would never end.
    if (backend_->post([&done] { done.set_value(); })) drained.wait();
}

std::optional<PageAnswer> MemoryHost::invoke(const std::string& command,
                                             const std::string& json_body,
                                             const std::string& webview) {
    return answer_of(send_call(command, json_body, webview));
}

std::uint32_t MemoryHost::send_call(const std::string& command, const std::string& json_body,
                                    const std::string& webview) {
    return send(command, "application/json",
                std::vector<std::uint8_t>(json_body.begin(), json_body.end()), webview);
}

std::optional<PageAnswer> MemoryHost::invoke_bytes(const std::string& command,
                                                   std::vector<std::uint8_t> bytes,
                                                   const std::string& webview) {
    return answer_of(send(command, "application/octet-stream", std::move(bytes), webview));
}

std::uint32_t MemoryHost::send(const std::string& command, std::string content_type,
                               std::vector<std::uint8_t> body, const std::string& webview) {
    // Callback ids start at 1 and go up by one per request. The error id is offset by 100000 so
    // the two never coincide.
    const std::uint32_t callback = next_callback_++;
    framework::IpcRequest request;
    request.method = "POST";
    request.url = std::string(framework::IPC_SCHEME) + "://localhost/" + percent_encode(command);
    request.webview_label = webview;
    request.headers = {{"Origin", std::string(framework::APP_ORIGIN)},
                       {"Content-Type", std::move(content_type)},
                       {"Quorvant-Invoke-Key", invoke_key_},
                       {"Quorvant-Callback", std::to_string(callback)},
                       {"Quorvant-Error", std::to_string(callback + 100000)}};
    request.read_body = [body = std::move(body)] { return body; };
    backend_->inject_ipc(std::move(request));
    return callback;
}

std::optional<PageAnswer> MemoryHost::answer_of(std::uint32_t callback) {
    // Answers are posted back to the loop; let the ones already given be delivered.
    drain();
    // The first recorded answer with a matching callback id wins.
    for (const auto& answer : backend_->answers())
        if (answer.ids.callback == callback) return PageAnswer{answer.ok, answer.json_text};
    return std::nullopt;
}

std::optional<PageAnswer> MemoryHost::await_answer(std::uint32_t callback,
                                                   std::chrono::milliseconds limit) {
    std::optional<PageAnswer> answer;
    // The condition stores each attempt's result, so the last one is what gets returned, whether
    // it succeeded or was still empty when the limit ran out.
    eventually([&] { return (answer = answer_of(callback)).has_value(); }, limit);
    return answer;
}

}  // namespace quorvant::test_support
