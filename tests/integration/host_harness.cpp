/*
 * Starts one real host for the whole test program and gives the tests a Host through which they
 * reach its page, its window and its standard output. main installs the stdout tee first, builds
 * the app with record_then_dispatch as the command handler, then gives the main thread to the GTK
 * loop while a second thread waits for the page to load, runs every test and exits the app. eval
 * carries a script's result back through a promise that the window's callback fills. The command
 * handler and last_arguments share a mutex-guarded map, written on the loop's side and read from
 * the test thread.
 */
#include "integration/host_harness.hpp"

#include "app/commands.hpp"
#include "app/setup.hpp"
#include "context/asset_bundle.hpp"
#include "context/generated_context.hpp"
#include "framework/app.hpp"
#include "framework/gtk/gtk_backend.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>

namespace quorvant::test_support {
namespace {

// Set by main before the test thread starts; host() dereferences it without a check.
Host* the_host = nullptr;

// Tees standard output: everything still reaches the terminal, and the tests can read it back.
class StdoutTee {
public:
    StdoutTee() {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        // A duplicate of the real standard output, so the reader can still echo to the terminal
        // and the destructor can put it back.
        terminal_ = ::dup(STDOUT_FILENO);
        // Flushes stdio's buffer before the swap, so text written earlier reaches the terminal
        // rather than the pipe.
        std::fflush(stdout);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
        // After the close, the pipe's write end lives on only as STDOUT_FILENO. When the
        // destructor points stdout back at the terminal, read returns 0 and this loop ends.
        reader_ = std::thread([this, in = fds[0]] {
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(in, buffer, sizeof buffer)) > 0) {
                (void)!::write(terminal_, buffer, static_cast<std::size_t>(got));
                // Locks only around the append, since text() reads text_ from the test thread.
                std::lock_guard lock(mutex_);
                text_.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(in);
        });
    }
    // The order matters: restoring stdout closes the pipe's last writer, and only then can join
    // return.
    ~StdoutTee() {
        std::fflush(stdout);
        ::dup2(terminal_, STDOUT_FILENO);
        reader_.join();
    }
    std::string text() const {
        std::fflush(stdout);
        // Let the reader drain what was just flushed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    int terminal_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string text_;
};

StdoutTee* the_tee = nullptr;

// What the page's calls carried as far as the host, which the host's answers do not always tell.
std::mutex arguments_mutex;
std::map<std::string, nlohmann::json> arguments_received;

// Records each call before dispatching it, whatever dispatch then returns. JSON bodies are stored
// as they are and byte bodies as JSON binary, and a later call of the same command replaces the
// earlier entry.
bool record_then_dispatch(framework::CommandCall call) {
    nlohmann::json arguments = std::visit(
        [](const auto& body) -> nlohmann::json {
            if constexpr (std::is_same_v<std::decay_t<decltype(body)>, nlohmann::json>)
                return body;
            else
                return nlohmann::json::binary(body);
        },
        call.arguments);
    {
        std::lock_guard lock(arguments_mutex);
        arguments_received[call.command] = std::move(arguments);
    }
    return app::dispatch_command(std::move(call));
}

}  // namespace

nlohmann::json Host::eval(const std::string& body, std::chrono::milliseconds timeout) const {
    auto window = app.get_webview_window("hud");
    if (!window) throw std::runtime_error("window hud is missing");
    // Shared with the callback, so a script that answers after a timeout still has a live promise
    // to fill.
    auto result = std::make_shared<std::promise<framework::ScriptResult>>();
    auto answer = result->get_future();
    window->run_script(body, [result](framework::ScriptResult r) { result->set_value(r); });
    if (answer.wait_for(timeout) != std::future_status::ready)
        throw std::runtime_error("the page script did not finish: " + body);
    auto r = answer.get();
    if (!r) throw std::runtime_error("the page script failed: " + r.error());
    // The script's result text is parsed as JSON, so a parse error throws here as well.
    return nlohmann::json::parse(*r);
}

nlohmann::json Host::invoke(const std::string& command, const nlohmann::json& args) const {
    // The command and the arguments go through dump(), so their quotes arrive as valid script
    // literals. A rejected invoke becomes {err: e} rather than a failed script.
    return eval("try { return { ok: await window.__QUORVANT__.invoke(" +
                nlohmann::json(command).dump() + ", " + args.dump() +
                ") }; } catch (e) { return { err: e }; }");
}

nlohmann::json Host::last_arguments(const std::string& command) const {
    std::lock_guard lock(arguments_mutex);
    const auto it = arguments_received.find(command);
    return it == arguments_received.end() ? nlohmann::json() : it->second;
}

std::string Host::stdout_text() const { return the_tee->text(); }

unsigned long Host::hud_xid() const {
    auto handle = app.get_webview_window("hud")->window_handle();
    if (!handle) throw std::runtime_error("window hud has no native handle");
    return static_cast<unsigned long>(handle->value);
}

const Host& host() { return *the_host; }

}  // namespace quorvant::test_support

// The order matters: the tee is in place before the backend exists, and the invoke key is read
// before build consumes the builder.
int main(int argc, char** argv) {
    namespace q = quorvant;
    ::testing::InitGoogleTest(&argc, argv);
    q::test_support::StdoutTee tee;
    q::test_support::the_tee = &tee;

    auto backend = q::framework::gtk::GtkBackend::create();
    if (!backend) {
        std::fprintf(stderr, "%s\n", backend.error().display().c_str());
        return 1;
    }
    auto builder = q::framework::Builder::default_builder();
    builder.invoke_handler(q::test_support::record_then_dispatch).setup(q::app::setup_hud);
    const std::string key = builder.invoke_key();
    auto context = q::context::run_context_thread(
        std::make_unique<q::context::AssetBundle>(q::context::make_embedded_asset_bundle()));
    auto application = std::move(builder).build(std::move(context), std::move(*backend));
    if (!application) return 1;

    q::test_support::Host host{application->handle(), key};
    q::test_support::the_host = &host;
    int result = 1;
    // run_loop needs the main thread, so the tests run here and reach the page only through eval.
    std::thread tests([&] {
        const bool loaded = q::test_support::eventually(
            [&] {
                // eval throws while the page is still loading or navigating; that counts as not
                // yet loaded.
                try {
                    return host.eval("return location.href + ' ' + document.readyState",
                                     std::chrono::seconds(10)) ==
                           "quorvant://localhost/index.html complete";
                } catch (const std::exception&) {
                    return false;
                }
            },
            q::test_support::PATIENCE);
        if (!loaded) {
            std::fprintf(stderr, "the page never finished loading\n");
        } else {
            result = RUN_ALL_TESTS();
        }
        // Ends run_loop whether or not the tests ran, so main can join this thread.
        host.app.exit(0);
    });
    application->run_loop();
    tests.join();
    // As in the host, the loop's end is the process's end: the heartbeat tasks never finish,
    // so nothing is torn down.
    std::fflush(nullptr);
    // _Exit runs no destructors, the tee's included, so stdio is flushed by hand first.
    std::_Exit(result);
}
