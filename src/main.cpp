// Start-up: the standard streams first, then crash reporting, then the application context on a
// thread of its own, then the event loop, which owns the process from there on.

#include "app/commands.hpp"
#include "app/scrub.hpp"
#include "app/setup.hpp"
#include "context/asset_bundle.hpp"
#include "context/generated_context.hpp"
#include "context/package.hpp"
#include "framework/app.hpp"
#include "framework/gtk/run.hpp"
#include "platform/crash/client.hpp"
#include "platform/fatal.hpp"
#include "platform/log.hpp"
#include "platform/thread.hpp"
#include "platform/unicode/unicode.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace {

using namespace quorvant;

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;
constexpr const char* BUILT_IN_DSN = QUORVANT_BUILT_IN_DSN;

// A launcher may start the host with a standard stream closed. The next descriptor opened would
// take its number, the X connection for one, and every log line would go into it.
void open_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number, which is `fd` unless a lower stream could not be opened.
        const int null = ::open("/dev/null", O_RDWR);
        if (null > fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

const std::string& crash_release_name() {
    static const std::string release =
        std::string(context::PACKAGE_NAME) + "@" + std::string(context::APP_VERSION);
    return release;
}

// The DSN text as start-up hands it to the client: the variable's value exactly as read, or the
// built-in DSN when the variable is absent or not valid text.
std::string dsn_text() {
    const char* value = std::getenv("SENTRY_DSN");
    if (value != nullptr && platform::unicode::is_valid_utf8(value)) return value;
    return BUILT_IN_DSN;
}

std::optional<crash::Guard> start_crash_reporting() {
    std::string dsn = dsn_text();
    if (platform::unicode::trim_white_space(dsn).empty()) return std::nullopt;
    platform::log_line("Initializing Sentry crash reporting with Zero-PII sanitization...");
    crash::Options options;
    options.release = crash_release_name();
    options.before_send = [](crash::Event event) -> std::optional<crash::Event> {
        return app::scrub_crash_event_shim(std::move(event));
    };
    auto guard = crash::init(dsn, std::move(options));
    if (!guard) platform::fatal("invalid value for DSN: " + guard.error());
    return std::move(*guard);
}

// Builds the application context on a thread with a large stack: the generated context is
// deep, and the main thread's stack is not ours to size.
framework::ApplicationContext build_context_on_thread(context::AssetBundle bundle) {
    std::optional<framework::ApplicationContext> built;
    auto body = [&built, bundle = std::move(bundle)]() mutable {
        try {
            built = context::run_context_thread(
                std::make_unique<context::AssetBundle>(std::move(bundle)));
        } catch (const platform::FatalError&) {
            // Already reported on this thread.
        } catch (const std::exception& error) {
            platform::report_fatal(error.what());
        }
    };
    auto thread =
        platform::SizedThread::start("create-context", CONTEXT_THREAD_STACK, std::move(body));
    if (!thread) platform::fatal("unable to create thread with 8MiB stack: " + thread.error());
    thread->join();
    if (!built) {
        platform::log_error_line("the generated application context failed during its creation");
        std::fflush(nullptr);
        std::_Exit(101);
    }
    return std::move(*built);
}

int run_application() {
    auto builder = framework::Builder::default_builder();
    builder.invoke_handler(app::dispatch_command).setup(app::setup_hud);

    framework::ApplicationContext context =
        build_context_on_thread(context::make_embedded_asset_bundle());

    framework::Error failure = framework::gtk::run(std::move(builder), std::move(context));
    platform::fatal("running the desktop application failed: " + failure.display());
}

int run() {
    std::optional<crash::Guard> crash_guard = start_crash_reporting();
    // Within the guard's life, so that the crash report of whatever escapes still goes out
    // while the client closes.
    return platform::exit_code_of(run_application);
}

}  // namespace

int main() {
    open_closed_standard_streams();
    return platform::exit_code_of(run);
}
