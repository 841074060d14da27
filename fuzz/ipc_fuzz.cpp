// libFuzzer target for the call channel on the in-memory backend: any method, headers, command
// name, callback ids and body. The host must survive every call, answer each at most once, and
// every answer must be JSON text that the page can evaluate.

#include "framework/app.hpp"
#include "framework/command_args.hpp"
#include "framework/memory_backend.hpp"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace quorvant::framework;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "ipc_fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Commands of each shape the host's handler has: no arguments, a boolean with the calling
// window, a text; anything else is declined.
bool handler(CommandCall call) {
    Responder& responder = *call.responder;
    if (call.command == "none") {
        responder.respond_ok("true");
    } else if (call.command == "flag") {
        auto window = read_calling_window(call);
        auto flag = window ? read_bool_arg(call.command, "ignoreCursor", call)
                           : std::expected<bool, std::string>(std::unexpected(window.error()));
        if (!flag)
            responder.respond_err(flag.error());
        else
            responder.respond_ok(*flag ? "true" : "false");
    } else if (call.command == "text") {
        auto text = read_string_arg(call.command, "encryptedPayload", call);
        if (!text)
            responder.respond_err(text.error());
        else
            responder.respond_ok(nlohmann::json(*text).dump());
    } else {
        return false;
    }
    return true;
}

struct Host {
    MemoryBackend* backend = nullptr;
    std::optional<App> app;
    std::string key;
    std::thread loop;

    Host() {
        ApplicationContext context;
        WindowRecord hud;
        hud.label = "hud";
        context.config.windows.push_back(hud);
        context.assets = std::make_unique<NoAssets>();
        auto owned = std::make_unique<MemoryBackend>();
        backend = owned.get();
        auto builder = Builder::default_builder();
        builder.invoke_handler(handler);
        key = builder.invoke_key();
        auto built = std::move(builder).build(std::move(context), std::move(owned));
        if (!built) fail("build", built.error().display());
        app.emplace(std::move(*built));
        loop = std::thread([this] { app->run_loop(); });
    }

    // Every answer given so far, once the loop has delivered it.
    std::vector<MemoryAnswer> answers() {
        std::promise<void> done;
        auto drained = done.get_future();
        if (!backend->post([&done] { done.set_value(); })) fail("loop", "the loop has ended");
        drained.wait();
        return backend->take_answers();
    }
};

Host& host() {
    static Host* the_host = new Host();
    return *the_host;
}

// The values a part of a call is most often drawn from, so that most calls get past the checks
// that come before the one the rest of the input exercises.
std::string pick(FuzzedDataProvider& in, const std::vector<std::string>& likely) {
    const std::size_t choice = in.ConsumeIntegralInRange<std::size_t>(0, likely.size());
    if (choice < likely.size()) return likely[choice];
    return in.ConsumeRandomLengthString(64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Host& running = host();

    IpcRequest request;
    request.method = pick(in, {"POST", "OPTIONS", "GET"});
    request.url =
        pick(in, {"quorvant-ipc://localhost/"}) +
        pick(in, {"none", "flag", "text", "plugin:event|listen", "%FF", "show_hud%ED%A0%80"});
    request.webview_label = pick(in, {"hud", "other"});
    const std::map<std::string, std::vector<std::string>> likely = {
        {"Origin", {"quorvant://localhost", "null"}},
        {"Quorvant-Invoke-Key", {running.key}},
        {"Quorvant-Callback", {"1", "4294967295"}},
        {"Quorvant-Error", {"2"}},
        {"Content-Type", {"application/json", "application/octet-stream"}},
    };
    for (const auto& [name, values] : likely)
        if (in.ConsumeIntegralInRange<int>(0, 7) != 0)
            request.headers.emplace_back(name, pick(in, values));
    if (in.ConsumeBool())
        request.headers.emplace_back(in.ConsumeRandomLengthString(16),
                                     in.ConsumeRandomLengthString(16));

    auto reads = std::make_shared<std::atomic<int>>(0);
    request.read_body = [reads, body = in.ConsumeRemainingBytes<std::uint8_t>()] {
        ++*reads;
        return body;
    };

    const HttpReply reply = running.backend->inject_ipc(std::move(request));
    if (reply.status < 200 || reply.status > 599)
        fail("channel reply", std::to_string(reply.status));
    if (*reads > 1) fail("body", "read more than once");
    if (*reads == 1 && reply.status != 204) fail("body", "read for a call that was refused");

    const auto answers = running.answers();
    if (answers.size() > 1) fail("answers", "a call was answered more than once");
    for (const MemoryAnswer& answer : answers)
        if (!nlohmann::json::accept(answer.json_text)) fail("answer is not JSON", answer.json_text);
    return 0;
}
