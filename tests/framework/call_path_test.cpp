// The framework's call path and handles against the in-memory backend.

#include "framework/app.hpp"
#include "framework/command_args.hpp"
#include "framework/memory_backend.hpp"
#include "platform/fatal.hpp"
#include "platform/log.hpp"
#include "support/captured_streams.hpp"
#include "support/lines.hpp"
#include "support/waiting.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

namespace quorvant::framework {
namespace {

using nlohmann::json;

// Builds a context with a single hidden window labelled "hud". That is the label call() sends as
// the webview label and the one the Handles tests look up. It has no assets.
ApplicationContext one_window_context() {
    ApplicationContext context;
    WindowRecord hud;
    hud.label = "hud";
    hud.visible = false;
    context.config.windows.push_back(hud);
    context.assets = std::make_unique<NoAssets>();
    return context;
}

// A running application whose loop runs on a thread of its own.
class RunningApp {
public:
    // The order matters: the backend pointer and the invoke key are read before build consumes the
    // builder and the backend, and the loop thread starts last, so app and handle already exist
    // when run_loop begins.
    explicit RunningApp(CommandHandler handler, SetupStep setup = nullptr) {
        auto owned = std::make_unique<MemoryBackend>();
        // The raw pointer is kept because ownership moves into the App. It stays usable only while
        // app holds that backend.
        backend = owned.get();
        auto builder = Builder::default_builder();
        builder.invoke_handler(std::move(handler));
        if (setup) builder.setup(std::move(setup));
        // The key has to be taken here, because the builder is moved into build on the next line.
        key = builder.invoke_key();
        app.emplace(*std::move(builder).build(one_window_context(), std::move(owned)));
        handle.emplace(app->handle());
        // The thread's lambda holds this, so the object must keep its address until the loop is
        // joined. exit_code receives whatever run_loop returns.
        loop = std::thread([this] { exit_code.set_value(app->run_loop()); });
    }
    // The loop is already joined when a test has ended it itself. Otherwise the destructor asks it
    // to exit and waits, so the thread never outlives the members it uses.
    ~RunningApp() {
        if (!loop.joinable()) return;
        handle->exit(0);
        loop.join();
    }

    // An empty key_override means the real key, so this helper cannot send an empty key. Every
    // other request field is set to what the app accepts unless a test changes it.
    IpcRequest call(std::string command, std::string body = "{}",
                    std::string origin = "quorvant://localhost", std::string key_override = "") {
        IpcRequest request;
        request.method = "POST";
        request.url = "quorvant-ipc://localhost/" + command;
        request.webview_label = "hud";
        // Content-Type stays first, because a test replaces headers[0] to send a byte payload.
        request.headers = {{"Content-Type", "application/json"},
                           {"Origin", origin},
                           {"Quorvant-Invoke-Key", key_override.empty() ? key : key_override},
                           {"Quorvant-Callback", "11"},
                           {"Quorvant-Error", "12"}};
        // The body is captured by copy, so the request can be read after call() has returned.
        request.read_body = [body] { return std::vector<std::uint8_t>(body.begin(), body.end()); };
        return request;
    }

    // The answer the page got for the last call, once it arrives.
    std::optional<MemoryAnswer> last_answer(std::size_t expected_count) {
        std::optional<MemoryAnswer> last;
        quorvant::test_support::eventually([&] {
            const auto answers = backend->answers();
            // Answers are counted across the whole test, so callers pass a running total. For the
            // third call, expected_count is 3, and back() is then that call's answer rather than
            // one from an earlier call.
            if (answers.size() >= expected_count) last = answers.back();
            return last.has_value();
        });
        return last;
    }

    MemoryBackend* backend = nullptr;
    std::optional<App> app;
    std::optional<AppHandle> handle;
    std::string key;
    std::promise<int> exit_code;
    std::thread loop;
};

// Returning false for any other command leaves the framework to answer "not found". Arguments
// other than "text" are ignored, and a text of hi is answered as the JSON string "hi".
bool echo_handler(CommandCall call) {
    if (call.command != "echo") return false;
    auto text = read_string_arg(call.command, "text", call);
    if (!text)
        call.responder->respond_err(text.error());
    else
        call.responder->respond_ok(json(*text).dump());
    return true;
}

// Each case injects one call and expects a 204 reply. The answer reaches the page separately:
// successes go to callback id 11 and errors to error id 12, which are the ids call() puts in its
// headers.
TEST(CallPath, RoutesCallsAndAnswersEachOnce) {
    RunningApp running(echo_handler);
    struct Case {
        std::string command, body, origin;
        bool ok;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"echo", R"({"text":"hi","extra":1})", "quorvant://localhost", true, R"("hi")"},
        {"nope", "{}", "quorvant://localhost", false, R"("Command nope not found")"},
        {"plugin:event|listen", "{}", "quorvant://localhost", false,
         R"("Command plugin:event|listen not allowed by ACL")"},
        {"echo", R"({"text":"hi"})", "http://localhost:3000", false,
         R"("Command echo not allowed by ACL")"},
        {"echo", R"({"text":"hi"})", "null", false, R"("Command echo not allowed by ACL")"},
        {"echo", R"({"text":"hi"})", "quorvant://localhost.evil", false,
         R"("Command echo not allowed by ACL")"},
        {"echo", "{not json", "quorvant://localhost", false,
         R"("the call's arguments are not valid JSON")"},
    };
    std::size_t answered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " from " + c.origin);
        const HttpReply reply =
            running.backend->inject_ipc(running.call(c.command, c.body, c.origin));
        EXPECT_EQ(reply.status, 204);
        auto answer = running.last_answer(++answered);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->ok, c.ok);
        EXPECT_EQ(answer->json_text, c.answer);
        EXPECT_EQ(c.ok ? answer->ids.callback : answer->ids.error, c.ok ? 11u : 12u);
    }
    // The pause gives the loop time to send any second answer, so the count proves that each call
    // was answered only once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(running.backend->answers().size(), cases.size());
}

// The refusal is logged to standard error, and the log names neither the real key nor the one that
// was sent. The call gets no answer at all.
TEST(CallPath, AWrongKeyIsReleasedUnansweredAndTheKeyStaysSecret) {
    RunningApp running(echo_handler);
    ::testing::internal::CaptureStderr();
    running.backend->inject_ipc(
        running.call("echo", R"({"text":"x"})", "quorvant://localhost", "not-the-key"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("wrong invoke key"), std::string::npos);
    EXPECT_EQ(said.find(running.key), std::string::npos);
    EXPECT_EQ(said.find("not-the-key"), std::string::npos);
    // This waits for any late answer before checking that none came.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(running.backend->answers().empty());
}

// Page code can repeat a call with a wrong key without end: the log says the first refusal and
// how many more came before its next line, on either stream, and never the key.
TEST(CallPath, WrongKeysAreSaidOnceThenCountedBeforeTheNextLine) {
    // The expected lines show that 2000 refusals give one refusal line, then one count of the
    // other 1999 written before "next". Two refusals use the singular "1 more call was", and a
    // single refusal adds no count line.
    const std::string refused = "[quorvant] refused a page call that carried a wrong invoke key";
    struct Case {
        int calls;
        platform::LogStream next_on;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {2000,
         platform::LogStream::Stderr,
         {refused, "[quorvant] 1999 more calls were refused", "next"}},
        {2000,
         platform::LogStream::Stdout,
         {refused, "[quorvant] 1999 more calls were refused", "next"}},
        {2, platform::LogStream::Stdout, {refused, "[quorvant] 1 more call was refused", "next"}},
        {1, platform::LogStream::Stderr, {refused, "next"}},
    };
    for (const Case& c : cases) {
        const bool next_on_stdout = c.next_on == platform::LogStream::Stdout;
        SCOPED_TRACE(std::to_string(c.calls) + " calls, next line on " +
                     (next_on_stdout ? "standard output" : "standard error"));
        // A fresh app for each case starts the refusal count at zero.
        RunningApp running(echo_handler);
        test_support::CapturedStreams streams;
        for (int i = 0; i < c.calls; ++i)
            running.backend->inject_ipc(
                running.call("echo", R"({"text":"x"})", "quorvant://localhost", "not-the-key"));
        if (next_on_stdout) {
            platform::write_stdout_line("next");
        } else {
            platform::write_stderr_line("next");
        }
        const std::string said = streams.give_back();
        EXPECT_EQ(test_support::lines_of(said), c.said);
        EXPECT_EQ(said.find(running.key), std::string::npos);
        EXPECT_TRUE(running.backend->answers().empty());
    }
}

// Any method other than POST and OPTIONS gets 405 with a plain-text body. A preflight gets 204,
// and neither kind reaches the handler.
TEST(CallPath, OnlyPostAndOptionsAreAccepted) {
    RunningApp running(echo_handler);
    for (const std::string method : {"GET", "PUT", "DELETE"}) {
        IpcRequest request = running.call("echo");
        request.method = method;
        const HttpReply reply = running.backend->inject_ipc(request);
        EXPECT_EQ(reply.status, 405);
        EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()),
                  "only POST and OPTIONS are allowed");
    }
    IpcRequest preflight = running.call("echo");
    preflight.method = "OPTIONS";
    EXPECT_EQ(running.backend->inject_ipc(preflight).status, 204);
    EXPECT_TRUE(running.backend->answers().empty());
}

TEST(CallPath, NamesThatAreNotUtf8AreAnsweredWithReplacementCharacters) {
    RunningApp running(echo_handler);
    // Each expected name uses one copy of bad for each byte that is not valid UTF-8.
    const std::string bad = "\xEF\xBF\xBD";
    // %FF is one invalid byte and gives one copy of bad, while %ED%A0%80 is three bytes and gives
    // three. The plugin: prefix is still refused by the ACL, not reported as unknown.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%FF", "Command " + bad + " not found"},
        {"plugin:%C3", "Command plugin:" + bad + " not allowed by ACL"},
        {"show_hud%ED%A0%80", "Command show_hud" + bad + bad + bad + " not found"},
    };
    std::size_t answered = 0;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        running.backend->inject_ipc(running.call(name));
        auto answer = running.last_answer(++answered);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok);
        // The answer text is parsed as JSON before the comparison, so the comparison is made on
        // the decoded string.
        EXPECT_EQ(json::parse(answer->json_text), text);
    }
}

// Each case changes only the method or a header, and read_body is replaced to record any read. A
// refusal must come from the headers alone: GET gives 405, and a preflight from another origin, or
// from the app's host with a port, gives 403. A wrong key gives 204 with no answer, while another
// origin or another content type gives 204 with an error answer.
TEST(CallPath, RefusedCallsAreDecidedFromTheirHeadersAlone) {
    RunningApp running(echo_handler);
    struct Case {
        std::string what;
        std::function<void(IpcRequest&)> change;
        int status;
        bool answered;
    };
    // set only overwrites a header that already exists and never adds one, so "no content type"
    // sends Content-Type with an empty value.
    const auto set = [](std::string name, std::string value) {
        return [name, value](IpcRequest& request) {
            for (auto& [key, old] : request.headers)
                if (key == name) old = value;
        };
    };
    const std::vector<Case> cases = {
        {"a GET", [](IpcRequest& r) { r.method = "GET"; }, 405, false},
        {"a preflight from the app", [](IpcRequest& r) { r.method = "OPTIONS"; }, 204, false},
        {"a preflight from elsewhere",
         [&](IpcRequest& r) {
             r.method = "OPTIONS";
             set("Origin", "http://127.0.0.1:8000")(r);
         },
         403, false},
        {"a preflight from a port",
         [&](IpcRequest& r) {
             r.method = "OPTIONS";
             set("Origin", "quorvant://localhost:8080")(r);
         },
         403, false},
        {"a wrong key", set("Quorvant-Invoke-Key", "wrong"), 204, false},
        {"another origin", set("Origin", "null"), 204, true},
        {"a form body", set("Content-Type", "multipart/form-data; boundary=x"), 204, true},
        {"a blob's text type", set("Content-Type", "text/plain;charset=UTF-8"), 204, true},
        {"no content type", set("Content-Type", ""), 204, true},
    };
    std::size_t answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is shared because the framework may keep its copy of read_body after this
        // iteration ends.
        auto read = std::make_shared<std::atomic<bool>>(false);
        IpcRequest request = running.call("echo", R"({"text":"hi"})");
        c.change(request);
        request.read_body = [read] {
            *read = true;
            return std::vector<std::uint8_t>{'{', '}'};
        };
        ::testing::internal::CaptureStderr();
        const HttpReply reply = running.backend->inject_ipc(request);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_FALSE(*read) << "the body of a refused call was read";
        // If an Access-Control-Allow-Origin header is present, it names the app's origin, never
        // the origin the request claimed.
        for (const auto& [name, value] : reply.headers) {
            if (name == "Access-Control-Allow-Origin") {
                EXPECT_EQ(value, "quorvant://localhost");
            }
        }
        if (!c.answered) continue;
        auto answer = running.last_answer(++answers);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok) << answer->json_text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The final count matches only the cases marked as answered, so no refused case gets an answer
    // later.
    EXPECT_EQ(running.backend->answers().size(), answers);
}

TEST(CallPath, CallbackIdsThatAreNotWholeDecimalNumbersReleaseTheCall) {
    RunningApp running(echo_handler);
    // Every value here is rejected with 400: empty, letters, trailing letters, a sign, a space,
    // hex, a fraction, and 4294967296, which is 2^32 and one past the largest 32-bit unsigned
    // value.
    for (const std::string id : {"", "x", "12abc", "-1", "+5", " 7", "0x10", "1.0", "4294967296"}) {
        for (const std::string header : {"Quorvant-Callback", "Quorvant-Error"}) {
            SCOPED_TRACE(header + ": '" + id + "'");
            IpcRequest request = running.call("echo", R"({"text":"hi"})");
            for (auto& [name, value] : request.headers)
                if (name == header) value = id;
            EXPECT_EQ(running.backend->inject_ipc(request).status, 400);
        }
    }
    IpcRequest without = running.call("echo", R"({"text":"hi"})");
    // A call with no error id is released with 400 as well.
    std::erase_if(without.headers, [](const auto& h) { return h.first == "Quorvant-Error"; });
    EXPECT_EQ(running.backend->inject_ipc(without).status, 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(running.backend->answers().empty());

    // A well-formed call after all these refusals is still answered on callback 11.
    running.backend->inject_ipc(running.call("echo", R"({"text":"hi"})"));
    auto answer = running.last_answer(1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ids.callback, 11u);
}

TEST(CallPath, HandlersRunOnTheLoopThreadAndSeeBytePayloads) {
    std::promise<std::pair<bool, bool>> seen;
    // The handler needs the backend, but the lambda is built before running exists. The pointer is
    // filled in before any call is injected, so the handler always sees it set.
    RunningApp* running_ptr = nullptr;
    RunningApp running([&](CommandCall call) {
        seen.set_value({running_ptr->backend->is_loop_thread(),
                        std::holds_alternative<std::vector<std::uint8_t>>(call.arguments)});
        call.responder->respond_ok("null");
        return true;
    });
    running_ptr = &running;
    IpcRequest request = running.call("bytes", "\x01\x02");
    // headers[0] is Content-Type, and octet-stream makes the arguments arrive as bytes rather than
    // JSON.
    request.headers[0].second = "application/octet-stream";
    running.backend->inject_ipc(request);
    // get() blocks until the handler has run, then checks that it ran on the loop thread with a
    // byte payload.
    EXPECT_EQ(seen.get_future().get(), std::make_pair(true, true));
}

TEST(Handles, WindowMessagesRunOnTheLoopAndFailOnceItEnds) {
    std::promise<void> ready;
    // The app is held in a unique_ptr so the test can end the loop itself. The setup step fulfils
    // ready once the window exists.
    auto running =
        std::make_unique<RunningApp>(echo_handler, [&](App&) -> std::expected<void, Error> {
            ready.set_value();
            return {};
        });
    ready.get_future().get();
    auto window = running->handle->get_webview_window("hud");
    ASSERT_TRUE(window);
    // Only the configured "hud" window can be looked up; "main" gives nothing.
    EXPECT_FALSE(running->handle->get_webview_window("main"));
    ASSERT_TRUE(window->show());
    ASSERT_TRUE(window->set_ignore_cursor_events(true));
    // Posted from this thread: a handle request queued behind them sees them done.
    EXPECT_EQ(window->window_handle().error(), platform::WindowHandleError::NotSupported);
    // By this point, the window-handle request queued behind show and set_ignore_cursor_events has
    // returned, so the backend already holds their effects.
    EXPECT_TRUE(running->backend->window("hud")->visible);
    EXPECT_TRUE(running->backend->window("hud")->ignore_cursor_events);
    EXPECT_EQ(window->window_handle().error(), platform::WindowHandleError::NotSupported);

    running->handle->exit(0);
    running->loop.join();
    // Once the loop has ended, sending to the window fails, and the window handle is reported as
    // unavailable rather than unsupported.
    auto failed = window->hide();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "runtime error: failed to send message to the webview");
    EXPECT_EQ(window->window_handle().error(), platform::WindowHandleError::Unavailable);
}

TEST(Handles, EventsReachEveryNativeListenerWhileWindowsComeAndGo) {
    std::promise<void> ready;
    RunningApp running(echo_handler, [&](App&) -> std::expected<void, Error> {
        ready.set_value();
        return {};
    });
    ready.get_future().get();
    std::vector<std::string> first, second;
    // Only listener a is removed later. The "other" listener shares a's vector but must never fire
    // for "beat".
    const auto a =
        running.handle->listen("beat", [&](std::string_view p) { first.emplace_back(p); });
    running.handle->listen("beat", [&](std::string_view p) { second.emplace_back(p); });
    running.handle->listen("other", [&](std::string_view p) { first.emplace_back(p); });
    ASSERT_TRUE(running.handle->emit("beat", json{{"b", 1}, {"a", "x\\y"}}));
    running.handle->unlisten(a);
    ASSERT_TRUE(running.handle->emit("beat", json{{"n", 2}}));
    // The payload arrives as compact JSON with keys in sorted order and the backslash escaped. The
    // first listener sees only the beat sent before unlisten.
    EXPECT_EQ(first, (std::vector<std::string>{R"({"a":"x\\y","b":1})"}));
    EXPECT_EQ(second, (std::vector<std::string>{R"({"a":"x\\y","b":1})", R"({"n":2})"}));

    // After the backend closes the window, lookups eventually stop finding it.
    running.backend->close_window("hud");
    EXPECT_TRUE(quorvant::test_support::eventually(
        [&] { return !running.handle->get_webview_window("hud"); }));
}

TEST(Handles, UnlistenWaitsForACallUnderWayAndEndsTheCalls) {
    std::promise<void> ready;
    RunningApp running(echo_handler, [&](App&) -> std::expected<void, Error> {
        ready.set_value();
        return {};
    });
    ready.get_future().get();
    std::promise<void> entered;
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    // The first call signals entry, sleeps for 100 ms and then marks itself finished, so an
    // unlisten that returned early would see finished still false.
    const auto id = running.handle->listen("beat", [&](std::string_view) {
        if (calls++ == 0) {
            entered.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
        }
    });
    std::thread emitter([&] { (void)running.handle->emit("beat", json::object()); });
    entered.get_future().get();
    // This runs while the emitter thread is inside the listener, and must block until that call
    // returns.
    running.handle->unlisten(id);
    EXPECT_TRUE(finished) << "unlisten returned while the listener was still running";
    emitter.join();
    (void)running.handle->emit("beat", json::object());
    // The emit after unlisten must not reach the listener.
    EXPECT_EQ(calls, 1);

    // A listener may remove itself.
    ListenerId self = 0;
    // self is captured by reference and assigned before the first emit, so the listener removes
    // itself using its own id.
    int self_calls = 0;
    self = running.handle->listen("once", [&](std::string_view) {
        ++self_calls;
        running.handle->unlisten(self);
    });
    (void)running.handle->emit("once", json::object());
    (void)running.handle->emit("once", json::object());
    // Unlisten from inside the listener's own call returns without blocking, and the second emit
    // finds no listener.
    EXPECT_EQ(self_calls, 1);
}

// A window that fails to be created makes run_loop throw a FatalError. The backend's message is
// logged after "Failed to setup app:".
TEST(Builder, AWindowThatCannotBeCreatedIsFatal) {
    auto owned = std::make_unique<MemoryBackend>();
    owned->fail_window_creation("no surface");
    auto app = *Builder::default_builder().build(one_window_context(), std::move(owned));
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(app.run_loop(), platform::FatalError);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to setup app: no surface"),
              std::string::npos);
}

TEST(Builder, AFatalErrorInTheSetupStepIsReportedOnceAndCarriedOut) {
    auto builder = Builder::default_builder();
    // A fatal error raised in the setup step propagates unchanged out of run_loop.
    builder.setup([](App&) -> std::expected<void, Error> { platform::fatal("no idle source"); });
    auto app = *std::move(builder).build(one_window_context(), std::make_unique<MemoryBackend>());
    ::testing::internal::CaptureStderr();
    try {
        app.run_loop();
        ADD_FAILURE() << "the loop ended without the fatal error";
    } catch (const platform::FatalError& error) {
        EXPECT_STREQ(error.what(), "no idle source");
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    // If find and rfind give the same position, the phrase appears at most once; the next check
    // proves it appears.
    EXPECT_EQ(said.find("hit a fatal error"), said.rfind("hit a fatal error")) << said;
    EXPECT_NE(said.find("hit a fatal error: no idle source"), std::string::npos) << said;
    // The fatal error is not also reported as a failed setup.
    EXPECT_EQ(said.find("Failed to setup app"), std::string::npos) << said;
}

}  // namespace
}  // namespace quorvant::framework
