#include "crash_test_support.hpp"

#include "platform/crash/client.hpp"
#include "platform/fatal.hpp"
#include "support/waiting.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quorvant::crash {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;

class CrashClient : public ::testing::Test {
protected:
    void SetUp() override { test::clear_client_environment(); }
    void TearDown() override { test::clear_client_environment(); }

    Guard start(Options options, const std::string& dsn) {
        auto guard = init(dsn, std::move(options));
        EXPECT_TRUE(guard.has_value());
        return std::move(*guard);
    }
    Guard start(Options options = {}) { return start(std::move(options), test::dsn_for(server)); }

    LoopbackHttpServer server;
};

TEST_F(CrashClient, SendsEachEventAsAnEnvelopeAndReleaseWaitsForTheQueue) {
    ::setenv("SENTRY_ENVIRONMENT", "staging", 1);
    // Slow enough that the last envelopes are still queued when the guard goes.
    LoopbackHttpServer::Reply slow;
    slow.delay = 150ms;
    server.set_reply(slow);
    {
        Options options;
        options.release = "quorvant-desktop@0.1.0";
        options.before_send = test::redact_ids;
        auto guard = start(options);
        for (int i = 0; i < 105; ++i) add_breadcrumb("ui", "crumb " + std::to_string(i));
        capture_message("first", "info");
        capture_message("second", "info");
        capture_message(std::string("user ") + test::SECRET_ID + " left", "warning");
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);

    const auto& request = requests.back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/42/envelope/");
    EXPECT_EQ(request.header("X-Sentry-Auth"),
              "Sentry sentry_version=7, sentry_client=quorvant-crash/0.1.0, sentry_key=abc123");
    EXPECT_EQ(request.header("Content-Type"), "application/x-sentry-envelope");
    EXPECT_EQ(request.header("User-Agent"), "quorvant-crash/0.1.0");

    const auto envelope = test::read_envelope(request.body);
    const json& event = envelope.event;
    EXPECT_EQ(envelope.item["type"], "event");
    EXPECT_EQ(envelope.item["length"], envelope.payload_size);
    EXPECT_EQ(envelope.header["event_id"], event["event_id"]);
    EXPECT_EQ(envelope.header["dsn"], test::dsn_for(server));
    EXPECT_EQ(event["message"], "user [ID] left");
    EXPECT_EQ(event["level"], "warning");
    EXPECT_EQ(event["release"], "quorvant-desktop@0.1.0");
    EXPECT_EQ(event["environment"], "staging");
    EXPECT_EQ(event["platform"], "native");
    EXPECT_EQ(event["sdk"]["name"], "quorvant-crash");
    EXPECT_EQ(event["event_id"].get<std::string>().size(), 32u);

    const json& contexts = event["contexts"];
    EXPECT_FALSE(contexts["os"]["name"].get<std::string>().empty());
    EXPECT_FALSE(contexts["os"]["kernel_version"].get<std::string>().empty());
    EXPECT_FALSE(contexts["device"]["arch"].get<std::string>().empty());
    EXPECT_GT(contexts["device"]["memory_size"].get<long long>(), 0);
    EXPECT_GT(contexts["device"]["free_memory"].get<long long>(), 0);
    EXPECT_GT(contexts["device"]["processor_count"].get<int>(), 0);

    const json& crumbs = event["breadcrumbs"]["values"];
    ASSERT_EQ(crumbs.size(), 100u);
    EXPECT_EQ(crumbs.front()["message"], "crumb 5");
    EXPECT_EQ(crumbs.back()["message"], "crumb 104");
    EXPECT_EQ(crumbs.back()["category"], "ui");
}

TEST_F(CrashClient, SendsOnlyWhatSamplingAndBeforeSendLetThrough) {
    struct Case {
        const char* name;
        std::function<void(Options&)> arrange;
        bool sent;
    };
    const Case cases[] = {
        {"defaults", [](Options&) {}, true},
        {"before_send drops",
         [](Options& o) { o.before_send = [](Event) -> std::optional<Event> { return {}; }; },
         false},
        {"before_send throws",
         [](Options& o) {
             o.before_send = [](Event) -> std::optional<Event> { throw std::runtime_error("x"); };
         },
         false},
        {"sample rate 0", [](Options& o) { o.sample_rate = 0.0; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer collector;
        {
            Options options;
            c.arrange(options);
            auto guard = start(options, test::dsn_for(collector));
            capture_message("hello", "error");
        }
        const auto requests = collector.requests();
        ASSERT_EQ(requests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(test::read_envelope(requests[0].body).event["environment"], "production");
        }
    }
}

TEST_F(CrashClient, FatalHookCapturesTheErrorAndChainsToTheReport) {
    ::testing::internal::CaptureStderr();
    {
        Options options;
        options.before_send = test::redact_ids;
        auto guard = start(options);
        platform::report_fatal(std::string("window failed for ") + test::SECRET_ID);
    }
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("hit a fatal error: window failed for"), std::string::npos) << report;

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const json event = test::read_envelope(requests[0].body).event;
    EXPECT_EQ(event["level"], "fatal");
    const json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "FatalError");
    EXPECT_EQ(exception["value"], "window failed for [ID]");
    EXPECT_EQ(exception["mechanism"]["handled"], false);
    const json& frames = exception["stacktrace"]["frames"];
    ASSERT_FALSE(frames.empty());
    for (const auto& frame : frames)
        EXPECT_TRUE(frame["instruction_addr"].get<std::string>().starts_with("0x")) << frame;
    EXPECT_EQ(event["threads"]["values"][0]["name"], platform::current_thread_name());
}

TEST_F(CrashClient, CollectorPausesAfterTooManyRequests) {
    LoopbackHttpServer::Reply pause;
    pause.status = 429;
    pause.headers = {{"Retry-After", "60"}};
    server.set_reply(pause);
    {
        auto guard = start();
        capture_message("one", "error");
        ASSERT_TRUE(flush(test_support::PATIENCE));
        capture_message("two", "error");
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CrashClient, ProxyFromTheEnvironmentCarriesHttpEnvelopes) {
    for (const char* variable : {"HTTP_PROXY", "http_proxy"}) {
        SCOPED_TRACE(variable);
        LoopbackHttpServer proxy;
        ::setenv(variable, proxy.base_url().c_str(), 1);
        {
            auto guard = start({}, "http://abc123@collector.invalid/9");
            capture_message("via proxy", "error");
        }
        ::unsetenv(variable);
        const auto requests = proxy.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, "http://collector.invalid/api/9/envelope/");
    }
}

std::uint16_t closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A coarse bound check: a release that waited for the collector would take 10 s or forever.
TEST_F(CrashClient, ReleaseIsBoundedByTheShutdownTimeoutWhateverTheCollectorDoes) {
    struct Case {
        const char* name;
        std::function<void(LoopbackHttpServer&)> arrange;
        bool reaches_collector;
    };
    const Case cases[] = {
        {"never answers", [](auto& s) { s.set_mode(LoopbackHttpServer::Mode::NeverAnswer); }, true},
        {"answers after 10 s",
         [](auto& s) {
             LoopbackHttpServer::Reply late;
             late.delay = 10s;
             s.set_reply(late);
         },
         true},
        {"closes without answer",
         [](auto& s) { s.set_mode(LoopbackHttpServer::Mode::CloseWithoutAnswer); }, true},
        {"nothing listening", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer collector;
        std::string dsn = test::dsn_for(collector);
        if (c.arrange)
            c.arrange(collector);
        else
            dsn = "http://abc123@127.0.0.1:" + std::to_string(closed_port()) + "/42";

        Options options;
        options.shutdown_timeout = 2s;
        auto guard = std::make_optional(start(options, dsn));
        for (int i = 0; i < 5; ++i) capture_message("stuck " + std::to_string(i), "error");
        if (c.reaches_collector) {
            EXPECT_TRUE(collector.wait_for_requests(1, test_support::PATIENCE));
        }

        const auto started = Clock::now();
        guard.reset();
        EXPECT_LT(Clock::now() - started, 20s);
    }
}

}  // namespace
}  // namespace quorvant::crash
