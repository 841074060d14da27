// Start-up of the real binary: crash reporting, the fatal paths and their exit codes, and a
// normal start under a display.

#include "support/loopback_http_server.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace quorvant::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct HostRun {
    int exit_code = -1;
    std::string out;
    std::string err;
    Clock::duration took{};
};

// Runs the host with the test's environment changed by `overrides` (an empty optional unsets
// the variable); stops it with SIGTERM after `stop_after` when it is still running.
HostRun run_host(const std::map<std::string, std::optional<std::string>>& overrides,
             Clock::duration stop_after = 20s) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!overrides.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : overrides)
        if (value) env.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    char binary[] = QUORVANT_BINARY;
    char* argv[] = {binary, nullptr};
    pid_t pid = 0;
    const auto started = Clock::now();
    if (posix_spawn(&pid, binary, &actions, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error("cannot start the host");
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);

    HostRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    bool stopped = false;
    int open = 2;
    while (open > 0) {
        if (!stopped && Clock::now() - started > stop_after) {
            ::kill(pid, SIGTERM);
            stopped = true;
        }
        if (::poll(fds, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.took = Clock::now() - started;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

const std::string kCrashLine =
    "[Quorvant Desktop] Initializing Sentry crash reporting with Zero-PII sanitization...\n";
// A display that cannot exist, named so that its name carries an id and a query string into
// the error text that the crash report quotes.
const std::string kNoDisplay = ":123456789012345678?token=secret";

TEST(Startup, AFailedRunIsReportedScrubbedAndExits101) {
    LoopbackHttpServer collector;
    const HostRun run = run_host({{"DISPLAY", kNoDisplay},
                              {"SENTRY_DSN", "http://0123456789abcdef0123456789abcdef@127.0.0.1:" +
                                                 std::to_string(collector.port()) + "/42"}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, kCrashLine);
    EXPECT_NE(run.err.find("running the desktop application failed"), std::string::npos) << run.err;
    EXPECT_LT(run.took, 4s) << "the client is closed within its 2 s shutdown bound";

    ASSERT_TRUE(collector.wait_for_requests(1, 1s));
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
    const HostRun run = run_host({{"DISPLAY", kNoDisplay},
                              {"SENTRY_DSN", "http://key@127.0.0.1:" +
                                                 std::to_string(collector.port()) + "/7"}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_LT(run.took, 4s);
}

TEST(Startup, ADsnThatDoesNotParseIsFatalBeforeAnythingElse) {
    for (const std::string dsn : {"not a dsn", " http://key@127.0.0.1:9/1", "ftp://key@host/1",
                                  "http://key@host/project"}) {
        SCOPED_TRACE(dsn);
        const HostRun run = run_host({{"DISPLAY", kNoDisplay}, {"SENTRY_DSN", dsn}});
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(run.out, kCrashLine);
        EXPECT_NE(run.err.find("invalid value for DSN"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("running the desktop application failed"), std::string::npos);
    }
}

TEST(Startup, ABlankDsnTurnsReportingOffSilently) {
    for (const std::string dsn : {"", " \t ", "\u00a0", "\u3000"}) {
        SCOPED_TRACE(dsn);
        const HostRun run = run_host({{"DISPLAY", kNoDisplay}, {"SENTRY_DSN", dsn}});
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("running the desktop application failed"), std::string::npos);
    }
}

TEST(Startup, ADsnThatIsNotTextCountsAsAbsent) {
    // The built-in DSN is used: reporting starts, and the run fails as usual.
    const HostRun run = run_host({{"DISPLAY", kNoDisplay}, {"SENTRY_DSN", "\xff\xfe"}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, kCrashLine);
}

TEST(Startup, UnderADisplayTheHostRunsItsLoopsAndKeepsTheWindowHidden) {
    const HostRun run = run_host({{"SENTRY_DSN", ""}}, 2500ms);
    EXPECT_EQ(run.exit_code, 128 + SIGTERM);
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
    // The idle loop's first tick is at once; the next one is 10 s away.
    std::size_t beats = 0;
    for (auto at = out.find("[Quorvant Desktop] Presence heartbeat: active="); at != std::string::npos;
         at = out.find("[Quorvant Desktop] Presence heartbeat: active=", at + 1))
        ++beats;
    EXPECT_EQ(beats, 1u) << out;
    EXPECT_EQ(out.find("Sentry"), std::string::npos);
}

}  // namespace
}  // namespace quorvant::testing
