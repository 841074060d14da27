// Fatal paths that end the process, watched from outside it.

#include "crash_test_support.hpp"
#include "support/child_process.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>

namespace quorvant::crash {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;

struct Outcome {
    int status = 0;  // as waitpid reports it
    std::string stderr_text;
    Clock::duration elapsed{};
};

Outcome run_probe(const std::string& mode, const std::string& dsn) {
    const auto run =
        test_support::run_child({.argv = {QUORVANT_CRASH_PROBE, mode, dsn}, .environment = {}});
    return Outcome{run.status, run.err, run.took};
}

class CrashProbe : public ::testing::Test {
protected:
    void SetUp() override { test::clear_client_environment(); }
    LoopbackHttpServer collector;
};

TEST_F(CrashProbe, FatalErrorIsReportedScrubbedAndSentWhileMainUnwinds) {
    const auto outcome = run_probe("fatal", test::dsn_for(collector));
    ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.stderr_text;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 101);
    // The chained report on standard error is the process's own and stays unscrubbed.
    EXPECT_NE(outcome.stderr_text.find("thread 'main' hit a fatal error: failed for " +
                                       std::string(test::SECRET_ID)),
              std::string::npos)
        << outcome.stderr_text;

    const auto requests = collector.requests();
    ASSERT_EQ(requests.size(), 1u);
    const json event = test::read_envelope(requests[0].body).event;
    EXPECT_EQ(event["release"], "quorvant-desktop@0.1.0");
    EXPECT_EQ(event["exception"]["values"][0]["type"], "FatalError");
    EXPECT_EQ(event["exception"]["values"][0]["value"], "failed for [ID]");
    EXPECT_EQ(requests[0].body.find(test::SECRET_ID), std::string::npos);
}

TEST_F(CrashProbe, ExceptionEscapingAThreadIsSentBeforeTheProcessAborts) {
    const auto outcome = run_probe("thread-throws", test::dsn_for(collector));
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.stderr_text;
    EXPECT_EQ(WTERMSIG(outcome.status), SIGABRT);
    // The displaced terminate handler still ran.
    EXPECT_NE(outcome.stderr_text.find("terminate called after throwing"), std::string::npos)
        << outcome.stderr_text;

    const auto requests = collector.requests();
    ASSERT_EQ(requests.size(), 1u);
    const json event = test::read_envelope(requests[0].body).event;
    const json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "std::runtime_error");
    EXPECT_EQ(exception["value"], "failed for [ID]");
    EXPECT_EQ(exception["mechanism"]["type"], "terminate");
    EXPECT_EQ(exception["mechanism"]["handled"], false);
}

// Coarse bound checks: a process that waited for the collector would hang.
TEST_F(CrashProbe, SilentCollectorDelaysNeitherExitPastTheBound) {
    collector.set_mode(LoopbackHttpServer::Mode::NeverAnswer);
    for (const char* mode : {"fatal", "terminate"}) {
        SCOPED_TRACE(mode);
        const auto outcome = run_probe(mode, test::dsn_for(collector));
        EXPECT_TRUE(WIFSIGNALED(outcome.status) || WEXITSTATUS(outcome.status) == 101)
            << outcome.stderr_text;
        EXPECT_LT(outcome.elapsed, 20s);
    }
    EXPECT_EQ(collector.requests().size(), 2u);
}

}  // namespace
}  // namespace quorvant::crash
