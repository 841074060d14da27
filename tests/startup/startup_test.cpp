// Start-up of the real binary: crash reporting, the fatal paths and their exit codes, and a
// normal start under a display.

#include "support/child_process.hpp"
#include "support/loopback_http_server.hpp"
#include "support/waiting.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace quorvant::test_support {
namespace {

using namespace std::chrono_literals;

// Runs the host with the test's environment changed by `overrides` (an empty value unsets the
// variable); stops it with SIGTERM once `until` holds for its output, or after 20 s.
ChildRun run_host(const std::map<std::string, std::optional<std::string>>& overrides,
                  std::function<bool(const ChildRun&)> until = {}) {
    return run_child({.argv = {QUORVANT_BINARY},
                      .environment = overrides,
                      .stop_after = 20s,
                      .stop_once = std::move(until)});
}

// The setup step has run: the window exists, and so does everything start-up says about it.
bool set_up(const ChildRun& run) {
    return run.out.find("[Quorvant Desktop] Presence heartbeat: active=") != std::string::npos;
}

const std::string CRASH_LINE =
    "[Quorvant Desktop] Initializing Sentry crash reporting with Zero-PII sanitization...\n";
// A display that cannot exist, named so that its name carries an id and a query string into
// the error text that the crash report quotes.
const std::string NO_DISPLAY = ":123456789012345678?token=secret";

TEST(Startup, AFailedRunIsReportedScrubbedAndExits101) {
    LoopbackHttpServer collector;
    const ChildRun run =
        run_host({{"DISPLAY", NO_DISPLAY},
                  {"SENTRY_DSN", "http://0123456789abcdef0123456789abcdef@127.0.0.1:" +
                                     std::to_string(collector.port()) + "/42"}});
    EXPECT_EQ(run.exit_code(), 101);
    EXPECT_EQ(run.out, CRASH_LINE);
    EXPECT_NE(run.err.find("running the desktop application failed"), std::string::npos) << run.err;
    // The client is closed within its 2 s shutdown bound; the margin is for a busy machine.
    EXPECT_LT(run.took, 20s);

    ASSERT_TRUE(collector.wait_for_requests(1, PATIENCE));
    const RecordedRequest envelope = collector.requests().front();
    EXPECT_EQ(envelope.method, "POST");
    EXPECT_EQ(envelope.target, "/api/42/envelope/");
    EXPECT_NE(envelope.header("X-Sentry-Auth").find("sentry_key=0123456789abcdef0123456789abcdef"),
              std::string::npos);
    EXPECT_NE(envelope.body.find("quorvant-desktop@0.1.0"), std::string::npos);
    EXPECT_NE(envelope.body.find("cannot open display :[REDACTED_SNOWFLAKE][REDACTED_QUERY]"),
              std::string::npos)
        << envelope.body;
    EXPECT_EQ(envelope.body.find("123456789012345678"), std::string::npos);
    EXPECT_EQ(envelope.body.find("secret"), std::string::npos);
}

TEST(Startup, ASilentCollectorDoesNotHoldTheExitPastTheShutdownBound) {
    LoopbackHttpServer collector;
    collector.set_mode(LoopbackHttpServer::Mode::NeverAnswer);
    const ChildRun run = run_host(
        {{"DISPLAY", NO_DISPLAY},
         {"SENTRY_DSN", "http://key@127.0.0.1:" + std::to_string(collector.port()) + "/7"}});
    EXPECT_EQ(run.exit_code(), 101);
    // The client's shutdown bound is 2 s; a collector that held the exit would hold it for its
    // whole 30 s request timeout. The margin is for a busy machine.
    EXPECT_LT(run.took, 20s);
}

TEST(Startup, ADsnThatDoesNotParseIsFatalBeforeAnythingElse) {
    for (const std::string dsn : {"not a dsn", " http://key@127.0.0.1:9/1", "ftp://key@host/1",
                                  "http://key@host/project"}) {
        SCOPED_TRACE(dsn);
        const ChildRun run = run_host({{"DISPLAY", NO_DISPLAY}, {"SENTRY_DSN", dsn}});
        EXPECT_EQ(run.exit_code(), 101);
        EXPECT_EQ(run.out, CRASH_LINE);
        EXPECT_NE(run.err.find("invalid value for DSN"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("running the desktop application failed"), std::string::npos);
    }
}

TEST(Startup, ABlankDsnTurnsReportingOffSilently) {
    for (const std::string dsn : {"", " \t ", "\u00a0", "\u3000"}) {
        SCOPED_TRACE(dsn);
        const ChildRun run = run_host({{"DISPLAY", NO_DISPLAY}, {"SENTRY_DSN", dsn}});
        EXPECT_EQ(run.exit_code(), 101);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("running the desktop application failed"), std::string::npos);
    }
}

TEST(Startup, ADsnThatIsNotTextCountsAsAbsent) {
    // The built-in DSN (this build's is on loopback) is used: reporting starts, and the run
    // fails as usual. A blank DSN would print nothing; a DSN read as text would not parse.
    const ChildRun run = run_host({{"DISPLAY", NO_DISPLAY}, {"SENTRY_DSN", "\xff\xfe"}});
    EXPECT_EQ(run.exit_code(), 101);
    EXPECT_EQ(run.out, CRASH_LINE);
    EXPECT_NE(run.err.find("running the desktop application failed"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("invalid value for DSN"), std::string::npos) << run.err;
}

// The sanitizer's options with a preloaded library allowed before its runtime in the load order.
std::string asan_options_for_preload() {
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    return options + (options.empty() ? "" : ":") + "verify_asan_link_order=0";
}

// The host with a random source that fails or throws, and reporting off.
ChildRun run_host_with_random_source(const std::string& mode) {
    return run_host({{"DISPLAY", NO_DISPLAY},
                     {"SENTRY_DSN", ""},
                     {"LD_PRELOAD", QUORVANT_FAILING_GETRANDOM},
                     {"ASAN_OPTIONS", asan_options_for_preload()},
                     {"QUORVANT_TEST_GETRANDOM", mode}});
}

TEST(Startup, ARandomSourceThatFailsIsFatal) {
    const ChildRun run = run_host_with_random_source("fail");
    EXPECT_EQ(run.exit_code(), 101) << run.err;
    EXPECT_NE(run.err.find("unable to make the invoke key: getrandom failed: "), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("running the desktop application failed"), std::string::npos);
}

TEST(Startup, AnExceptionThatEscapesStartUpIsReportedAndExits101) {
    const ChildRun run = run_host_with_random_source("throw");
    EXPECT_EQ(run.exit_code(), 101) << run.err;
    EXPECT_NE(run.err.find("hit a fatal error: the random source threw"), std::string::npos)
        << run.err;
}

TEST(Startup, UnderADisplayTheHostRunsItsLoopsAndKeepsTheWindowHidden) {
    // The idle loop's first tick comes with the setup; the next is 10 s later, so none may
    // follow in the 2.5 s after the first.
    std::optional<std::chrono::steady_clock::time_point> first_beat;
    const ChildRun run = run_host({{"SENTRY_DSN", ""}}, [&first_beat](const ChildRun& so_far) {
        const auto now = std::chrono::steady_clock::now();
        if (!first_beat && set_up(so_far)) first_beat = now;
        return first_beat && now - *first_beat > 2500ms;
    });
    EXPECT_EQ(run.exit_code(), 128 + SIGTERM);
    const std::string out = run.out;
    ASSERT_EQ(out.rfind("[Quorvant Desktop] ", 0), 0u) << out;
    const auto line = [&out](const std::string& text) { return out.find(text + "\n"); };
    EXPECT_NE(out.find("[Quorvant Desktop] Mica vibrancy unavailable (UnsupportedPlatform(\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("), falling back to Acrylic...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Quorvant Desktop] Acrylic fallback failed: UnsupportedPlatform(\""),
              std::string::npos)
        << out;
    const auto monitor =
        line("[Quorvant Desktop] Initializing local Discord IPC monitor (discord-ipc-0)...");
    const auto idle = line(
        "[Quorvant Desktop] Initializing background idle presence loop (10s interval, <180s "
        "threshold)...");
    EXPECT_NE(monitor, std::string::npos) << out;
    EXPECT_NE(idle, std::string::npos) << out;
    std::size_t beats = 0;
    for (auto at = out.find("[Quorvant Desktop] Presence heartbeat: active=");
         at != std::string::npos;
         at = out.find("[Quorvant Desktop] Presence heartbeat: active=", at + 1))
        ++beats;
    EXPECT_EQ(beats, 1u) << out;
    EXPECT_EQ(out.find("Sentry"), std::string::npos);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Startup, AClosedStandardStreamLeavesTheWindowAndTheCommandsWorking) {
    // What the preloaded probe saw its page do: a refused call writes on standard error, and
    // the host logs on standard output from its start.
    const std::string expected =
        "refused sent\n"
        "show_hud ok mapped\n"
        "hide_hud ok unmapped\n"
        "is_vault_paired ok\n"
        "done\n";
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE("closed: " + std::to_string(fd));
        const auto report =
            std::filesystem::temp_directory_path() /
            ("quorvant-probe-" + std::to_string(::getpid()) + "-" + std::to_string(fd));
        std::filesystem::remove(report);
        const ChildRun run =
            run_child({.argv = {QUORVANT_BINARY},
                       .environment = {{"SENTRY_DSN", ""},
                                       {"LD_PRELOAD", QUORVANT_PAGE_PROBE},
                                       {"ASAN_OPTIONS", asan_options_for_preload()},
                                       {"QUORVANT_TEST_PROBE", report.string()}},
                       .closed_fds = {fd},
                       // A wedged host never gets to the end; a busy machine only gets there later.
                       .stop_after = 90s,
                       .stop_once = [&report](const ChildRun&) {
                           return file_text(report).ends_with("done\n");
                       }});
        EXPECT_EQ(file_text(report), expected) << run.err;
        EXPECT_EQ(run.exit_code(), 128 + SIGTERM) << run.err;
        std::filesystem::remove(report);
    }
}

TEST(Startup, WithDiagnosticsTheBackendNamesTheRecordFieldsItDoesNotActOn) {
    const std::string shadow =
        "window 'hud': `shadow` is set but the GTK backend does not act on it";
    const ChildRun quiet = run_host({{"SENTRY_DSN", ""}, {"QUORVANT_DEBUG", ""}}, set_up);
    EXPECT_EQ(quiet.err.find(shadow), std::string::npos) << quiet.err;

    const ChildRun run = run_host({{"SENTRY_DSN", ""}, {"QUORVANT_DEBUG", "1"}}, set_up);
    // The window record asks for no shadow; every other field it sets, the backend applies.
    EXPECT_NE(run.err.find(shadow + "\n"), std::string::npos) << run.err;
    const std::string_view any_field = "` is set but the GTK backend does not act on it";
    EXPECT_EQ(run.err.find(any_field), run.err.rfind(any_field)) << run.err;
}

}  // namespace
}  // namespace quorvant::test_support
