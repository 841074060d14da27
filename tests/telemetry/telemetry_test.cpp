/*
 * Tests the desktop telemetry command: the report built from scrubbed texts, its platform tag and
 * endpoint, and the command handler run against local servers. Answers builds a command call whose
 * responder records each answer in a Recorded list, so a test waits for a number of answers and
 * reads them in the order they came. start spawns the handler and returns at once, so every check
 * first waits on the answers. A well-formed call is answered true whatever the network does; only
 * argument errors answer false, and then nothing is sent.
 */
#include "app/telemetry.hpp"
#include "framework/command_args.hpp"
#include "framework/runtime.hpp"
#include "support/loopback_http_server.hpp"
#include "support/waiting.hpp"
#include "telemetry/head_only_server.hpp"
#include "telemetry/silent_listener.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace quorvant::app {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackHttpServer;

TEST(DesktopTelemetryReport, IsCompactSortedJsonOfTheScrubbedTexts) {
    const auto report =
        DesktopTelemetryReport::from("user 123456789012345678 opened", "failed at /x?page=2");
    // The JSON is compact and its keys come out in alphabetical order; the 18-digit number and the
    // query "?page=2" are replaced by the redaction markers.
    EXPECT_EQ(report.to_json().dump(),
              R"({"action":"user [REDACTED_SNOWFLAKE] opened","category":"operational_heartbeat",)"
              R"("platform":"linux_webkit2","status":"failed at /x[REDACTED_QUERY]"})");
    // Quotes and the newline are escaped by JSON itself rather than scrubbed, and an empty status
    // is kept as "".
    EXPECT_EQ(
        DesktopTelemetryReport::from("say \"hi\"\n", "").to_json().dump(),
        R"({"action":"say \"hi\"\n","category":"operational_heartbeat","platform":"linux_webkit2","status":""})");
}

TEST(DesktopTelemetryReport, PlatformTagIsThirteenLowerCaseCharactersAroundOneUnderscore) {
    EXPECT_EQ(TELEMETRY_PLATFORM.size(), 13u);
    EXPECT_EQ(std::ranges::count(TELEMETRY_PLATFORM, '_'), 1);
    for (const char c : TELEMETRY_PLATFORM)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << c;
    EXPECT_TRUE(TELEMETRY_PLATFORM.starts_with("linux_"));
}

TEST(DesktopTelemetryReport, EndpointIsTheProductServersReportPathOverHttps) {
    const std::string endpoint = telemetry_endpoint();
    EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
    EXPECT_TRUE(endpoint.ends_with("/api/telemetry/report")) << endpoint;
    const auto host = std::string_view(endpoint).substr(8, endpoint.size() - 8 - 21);
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host.find_first_of(":/?"), std::string_view::npos)
        << "no port, path or query in " << host;
}

// Answers given to the calls of one test, in the order they came.
class Answers {
public:
    struct Answer {
        std::string tag;
        bool ok;
        std::string text;
    };

    // The responder captures this, so an Answers object must outlive every call it made; each test
    // waits for its answers before the object goes out of scope.
    framework::CommandCall call(std::string tag, framework::InvokeBody arguments) {
        auto responder = std::make_shared<framework::Responder>(
            [this, tag = std::move(tag)](bool ok, std::string text) {
                answers_.add({tag, ok, std::move(text)});
            });
        return framework::CommandCall{
            framework::CallingWebview{framework::AppHandle(nullptr), "hud"},
            std::string(LOG_DESKTOP_TELEMETRY),
            std::move(arguments),
            {},
            std::move(responder),
            std::nullopt};
    }
    bool wait_for_count(std::size_t count,
                        std::chrono::milliseconds timeout = test_support::PATIENCE) {
        return answers_.wait_for_count(count, timeout);
    }
    std::vector<Answer> all() const { return answers_.all(); }

private:
    test_support::Recorded<Answer> answers_;
};

nlohmann::json args(std::string action, std::string status) {
    return {{"action", std::move(action)}, {"status", std::move(status)}};
}

// Without limits the handler runs with the default HttpLimits, which the tests treat as the
// production limits.
void start(framework::CommandCall call, std::string endpoint, platform::HttpLimits limits = {}) {
    framework::spawn(log_desktop_telemetry_to(std::move(call), std::move(endpoint), limits));
}

TEST(LogDesktopTelemetry, PostsTheScrubbedReportAndAnswersTrueWhateverTheStatus) {
    for (const int status : {200, 404, 500}) {
        LoopbackHttpServer server;
        server.set_reply({status, "ignored", "text/plain", 0ms, {}});
        Answers answers;
        start(answers.call("one", args("user 123456789012345678 opened", "ok")),
              server.base_url() + "/api/telemetry/report");
        // The answer follows the end of the post, which follows the server's reply, so by now the
        // request is already recorded.
        ASSERT_TRUE(answers.wait_for_count(1));
        const auto answer = answers.all().at(0);
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.text, "true");

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << status;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/api/telemetry/report");
        EXPECT_EQ(requests[0].header("content-type"), "application/json");
        // Whatever the status, the body sent is the scrubbed report, keyed as in
        // DesktopTelemetryReport.
        EXPECT_EQ(
            requests[0].body,
            R"({"action":"user [REDACTED_SNOWFLAKE] opened","category":"operational_heartbeat",)"
            R"("platform":"linux_webkit2","status":"ok"})");
    }
}

TEST(LogDesktopTelemetry, ExtraMembersChangeNothingAndEmptyTextsAreSent) {
    LoopbackHttpServer server;
    Answers answers;
    start(
        answers.call(
            "one", nlohmann::json{{"action", ""}, {"status", ""}, {"extra", 1}, {"platform", "x"}}),
        server.base_url() + "/r");
    ASSERT_TRUE(answers.wait_for_count(1));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(
        server.requests()[0].body,
        R"({"action":"","category":"operational_heartbeat","platform":"linux_webkit2","status":""})");
}

TEST(LogDesktopTelemetry, HeadWithoutBodyRefusedPortAndSilentServerAllAnswerTrue) {
    test_support::HeadOnlyServer head_only;
    LoopbackHttpServer silent;
    silent.set_mode(LoopbackHttpServer::Mode::NeverAnswer);
    LoopbackHttpServer hang_up;
    hang_up.set_mode(LoopbackHttpServer::Mode::CloseWithoutAnswer);
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(test_support::refused_port()) + "/r";

    Answers answers;
    // The head-only case keeps the production limits: it must finish on the head alone.
    start(answers.call("head only", args("a", "b")), head_only.url());
    start(answers.call("refused", args("a", "b")), refused);
    start(answers.call("hang up", args("a", "b")), hang_up.base_url() + "/r");
    // Only the silent server gets short limits, so this test finishes in seconds rather than at
    // the production time limits.
    start(answers.call("silent", args("a", "b")), silent.base_url() + "/r", {1s, 2s, 10});
    // The four calls run side by side, so their answers may come in any order; only their count
    // and their values are checked.
    ASSERT_TRUE(answers.wait_for_count(4));
    for (const auto& answer : answers.all()) {
        EXPECT_TRUE(answer.ok) << answer.tag;
        EXPECT_EQ(answer.text, "true") << answer.tag;
    }
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_EQ(head_only.requests_read(), 1);
}

// Every call waits on the network at the same time: a thousand calls to a server that never
// lets a connection complete are answered together at their connect limit. Taken in turns by a
// bounded set of threads they would need many times that.
TEST(LogDesktopTelemetry, AThousandCallsToASilentServerAreAllInFlightAtOnce) {
    constexpr std::size_t CALLS = 1000;
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    // The soft limit on open files is raised to the hard one, since each call holds a socket; 200
    // more are left for the servers and the test itself.
    files.rlim_cur = files.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    ASSERT_GT(files.rlim_cur, CALLS + 200) << "one socket per call";

    test_support::SilentListener silent;
    Answers answers;
    for (std::size_t i = 0; i < CALLS; ++i)
        start(answers.call(std::to_string(i), args("a", "b")), silent.url());
    const platform::HttpLimits production;
    // Calls that all wait at once end near one connect limit; six of them leave room for a loaded
    // machine while still failing if the calls were taken in turns.
    ASSERT_TRUE(answers.wait_for_count(CALLS, 6 * production.connect_timeout))
        << answers.all().size() << " answered";
    for (const auto& answer : answers.all()) {
        EXPECT_TRUE(answer.ok) << answer.tag;
        EXPECT_EQ(answer.text, "true") << answer.tag;
    }
}

TEST(LogDesktopTelemetry, TwoCallsAtOnceAreAnsweredAsTheirRequestsFinish) {
    LoopbackHttpServer slow;
    slow.set_reply({200, "", "text/plain", 1500ms, {}});
    LoopbackHttpServer fast;
    Answers answers;
    start(answers.call("slow", args("first", "s")), slow.base_url() + "/r");
    // The fast call starts only once the slow server has read its request, so both are in flight
    // together and fast must be answered first.
    ASSERT_TRUE(slow.wait_for_requests(1, test_support::PATIENCE));
    start(answers.call("fast", args("second", "s")), fast.base_url() + "/r");
    ASSERT_TRUE(answers.wait_for_count(2));
    const auto all = answers.all();
    EXPECT_EQ(all[0].tag, "fast");
    EXPECT_EQ(all[1].tag, "slow");
    EXPECT_EQ(slow.requests().size(), 1u);
    EXPECT_EQ(fast.requests().size(), 1u);
}

TEST(LogDesktopTelemetry, ArgumentErrorsAreAnsweredAndNothingIsSent) {
    const auto missing = [](const char* key) {
        return "invalid args `" + std::string(key) +
               "` for command `log_desktop_telemetry`: command log_desktop_telemetry missing "
               "required key " +
               key;
    };
    const auto wrong_type = [](const char* key, const nlohmann::json& value) {
        return "invalid args `" + std::string(key) +
               "` for command `log_desktop_telemetry`: invalid type: " +
               framework::describe_json_value(value) + ", expected a string";
    };
    // The last case passes raw bytes instead of a JSON object, and its error names the first key
    // it needed.
    const std::pair<framework::InvokeBody, std::string> cases[] = {
        {nlohmann::json::object(), missing("action")},
        {nlohmann::json{{"status", "ok"}}, missing("action")},
        {nlohmann::json{{"action", 42}}, wrong_type("action", 42)},
        {nlohmann::json{{"action", "opened"}}, missing("status")},
        {nlohmann::json{{"action", "opened"}, {"status", false}}, wrong_type("status", false)},
        {std::vector<std::uint8_t>{'{', '}'},
         "invalid args `action` for command `log_desktop_telemetry`: command log_desktop_telemetry "
         "expected a "
         "value for key action but the IPC call used a bytes payload"},
    };
    LoopbackHttpServer server;
    for (const auto& [arguments, error] : cases) {
        Answers answers;
        start(answers.call("bad", arguments), server.base_url() + "/r");
        ASSERT_TRUE(answers.wait_for_count(1));
        const auto answer = answers.all().at(0);
        EXPECT_FALSE(answer.ok);
        // The error text comes back as a JSON string, quoted and escaped, not as raw text.
        EXPECT_EQ(answer.text, nlohmann::json(error).dump());
    }
    // One server serves every case, so an empty record shows that no bad call sent anything.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace quorvant::app
