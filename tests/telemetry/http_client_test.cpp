/*
 * Tests the HTTP client that posts a fixed JSON report, against local servers that answer,
 * redirect, never answer, send only a head or refuse the connection, and against proxy variables
 * in the environment. Each test builds a new client through post, so nothing carries over from one
 * call to the next. The ProxyEnvironment fixture clears every proxy variable before a test and
 * puts the saved values back after it, so the machine's own settings cannot steer a request. The
 * last test calls the upper-case HTTP proxy lookup directly, with a map in place of the process
 * environment.
 */
#include "platform/http/http_client.hpp"
#include "platform/http/proxy_env.hpp"
#include "support/loopback_http_server.hpp"
#include "telemetry/head_only_server.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace quorvant::platform {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackHttpServer;

const std::string BODY =
    R"({"action":"a","category":"operational_heartbeat","platform":"p","status":"s"})";

// Builds a client with the given limits and posts BODY to url; a client that cannot be created
// comes back as the outcome's error, so callers check one error path.
HttpOutcome post(const std::string& url, HttpLimits limits = {}) {
    auto client = HttpClient::create(limits);
    if (!client) return std::unexpected(client.error());
    return client->post_json(url, BODY);
}

// Names are compared exactly, case included, and the first match wins; an absent header and an
// empty one both give "".
std::string header_of(const HttpResponseHead& head, std::string_view name) {
    for (const auto& [key, value] : head.headers)
        if (key == name) return value;
    return "";
}

// Every proxy variable the client may read; each test starts with none of them set.
class ProxyEnvironment : public ::testing::Test {
protected:
    // REQUEST_METHOD is cleared with the proxy names because its presence turns HTTP_PROXY off, as
    // the cases below check.
    static constexpr const char* NAMES[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                            "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                            "no_proxy",    "NO_PROXY",   "REQUEST_METHOD"};
    void SetUp() override {
        for (const char* name : NAMES) {
            // Only variables that were set are saved, so TearDown restores exactly those and
            // leaves every other name unset.
            if (const char* value = std::getenv(name)) saved_[name] = value;
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        // Everything is unset first so that a variable a test set, but which was absent before,
        // does not survive the test.
        for (const char* name : NAMES) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::string> saved_;
};

class HttpClientTest : public ProxyEnvironment {};

TEST_F(HttpClientTest, PostsTheJsonBodyAndReportsTheFinalHead) {
    // A new server for each status, so each round sees exactly one request.
    for (const int status : {200, 404, 500}) {
        LoopbackHttpServer server;
        // The body is never read because the outcome is a response head; only the status and the
        // extra X-Probe header are checked.
        server.set_reply(
            {status, "a body that is never read", "text/plain", 0ms, {{"X-Probe", "yes"}}});
        const auto outcome = post(server.base_url() + "/api/telemetry/report");
        ASSERT_TRUE(outcome) << outcome.error().text;
        EXPECT_EQ(outcome->status, status);
        EXPECT_EQ(header_of(*outcome, "X-Probe"), "yes");

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/api/telemetry/report");
        EXPECT_EQ(requests[0].header("content-type"), "application/json");
        EXPECT_EQ(requests[0].header("accept"), "*/*");
        // An empty value means the client sent no Expect header, or sent it empty.
        EXPECT_EQ(requests[0].header("expect"), "");
        EXPECT_EQ(requests[0].body, BODY);
    }
}

// The body is announced but never comes: only a client that stops at the head can finish.
TEST_F(HttpClientTest, FinishesWhenTheHeadHasArrivedWithoutWaitingForTheBody) {
    test_support::HeadOnlyServer server;
    // The server announces 1000000 body bytes and sends none, so the post can only succeed if the
    // client stops at the head; one request read shows there was no retry.
    const auto outcome = post(server.url(), {10s, 60s, 10});
    ASSERT_TRUE(outcome) << outcome.error().text;
    EXPECT_EQ(outcome->status, 200);
    EXPECT_EQ(server.requests_read(), 1);
}

TEST_F(HttpClientTest, FollowsRedirectsUpToTen) {
    LoopbackHttpServer target;
    LoopbackHttpServer redirector;
    redirector.set_reply(
        {307, "", "text/plain", 0ms, {{"Location", target.base_url() + "/landed"}}});
    const auto followed = post(redirector.base_url() + "/api/telemetry/report");
    ASSERT_TRUE(followed) << followed.error().text;
    EXPECT_EQ(followed->status, 200);
    ASSERT_EQ(target.requests().size(), 1u);
    EXPECT_EQ(target.requests()[0].target, "/landed");
    // Only the redirect target's request is checked here: it must arrive as a POST that still
    // carries BODY.
    EXPECT_EQ(target.requests()[0].body, BODY) << "307 keeps the method and the body";

    LoopbackHttpServer loop;
    loop.set_reply({302, "", "text/plain", 0ms, {{"Location", loop.base_url() + "/again"}}});
    // The reply redirects to the same server, so the chain never ends: eleven requests are the
    // first plus ten followed redirects, after which the post fails instead of following an
    // eleventh.
    const auto endless = post(loop.base_url() + "/start");
    ASSERT_FALSE(endless);
    EXPECT_EQ(loop.requests().size(), 11u) << "the first request and ten redirects";
}

TEST_F(HttpClientTest, ARefusedConnectionIsAnError) {
    const auto outcome =
        post("http://127.0.0.1:" + std::to_string(test_support::refused_port()) + "/x");
    EXPECT_FALSE(outcome);
}

TEST_F(HttpClientTest, ASilentServerIsGivenUpAtTheTimeLimit) {
    LoopbackHttpServer server;
    server.set_mode(LoopbackHttpServer::Mode::NeverAnswer);
    // NeverAnswer still reads the request, so exactly one arrives; the error text must name a
    // timeout.
    const auto outcome = post(server.base_url() + "/x", {1s, 1s, 10});
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().text.find("Timeout"), std::string::npos) << outcome.error().text;
    EXPECT_EQ(server.requests().size(), 1u);
}

// Requests go to a name that never resolves: only a proxy can take them.
TEST_F(HttpClientTest, ProxyVariablesInEitherCase) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;  // "PROXY" stands for the proxy's URL
        const char* url;
        bool proxied;
    };
    // Cases cover both cases of http_proxy and all_proxy, REQUEST_METHOD disabling HTTP_PROXY,
    // no_proxy by exact name and by the suffix ".invalid", https through a CONNECT tunnel, and
    // HTTP_PROXY being ignored for https.
    const Case cases[] = {
        {{{"http_proxy", "PROXY"}}, "http://telemetry.invalid/r", true},
        {{{"HTTP_PROXY", "PROXY"}}, "http://telemetry.invalid/r", true},
        {{{"HTTP_PROXY", "PROXY"}, {"REQUEST_METHOD", "GET"}}, "http://telemetry.invalid/r", false},
        {{{"ALL_PROXY", "PROXY"}}, "http://telemetry.invalid/r", true},
        {{{"all_proxy", "PROXY"}}, "http://telemetry.invalid/r", true},
        {{{"HTTP_PROXY", "PROXY"}, {"NO_PROXY", "telemetry.invalid"}},
         "http://telemetry.invalid/r",
         false},
        {{{"http_proxy", "PROXY"}, {"no_proxy", ".invalid"}}, "http://telemetry.invalid/r", false},
        {{{"HTTPS_PROXY", "PROXY"}}, "https://telemetry.invalid/r", true},
        {{{"https_proxy", "PROXY"}}, "https://telemetry.invalid/r", true},
        {{{"HTTP_PROXY", "PROXY"}}, "https://telemetry.invalid/r", false},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer proxy;
        for (const auto& [name, value] : c.env) {
            // "PROXY" becomes this round's server URL; any other value is set as written.
            const std::string text = std::string_view(value) == "PROXY" ? proxy.base_url() : value;
            ::setenv(name, text.c_str(), 1);
        }
        (void)post(c.url, {3s, 5s, 10});
        const auto requests = proxy.requests();
        std::string description;
        for (const auto& [name, value] : c.env)
            description += std::string(name) + "=" + value + " ";
        if (c.proxied) {
            ASSERT_EQ(requests.size(), 1u) << description << c.url;
            // For https the proxy sees CONNECT to "telemetry.invalid:443"; for plain http it sees
            // the POST itself with the absolute URL as its target.
            const bool tunnelled = std::string_view(c.url).starts_with("https");
            EXPECT_EQ(requests[0].method, tunnelled ? "CONNECT" : "POST") << description;
            EXPECT_EQ(requests[0].target, tunnelled ? "telemetry.invalid:443" : c.url)
                << description;
        } else {
            EXPECT_TRUE(requests.empty()) << description << c.url;
        }
        // The fixture runs SetUp and TearDown only once around the whole test, so they are called
        // here to clear one case's variables before the next case.
        TearDown();
        SetUp();
    }
}

TEST(UppercaseHttpProxy, OnlyForPlainHttpWithoutLowerCaseOrCgi) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* url;
        std::optional<std::string> proxy;
    };
    // HTTP_PROXY applies only to an http scheme in any case, and only when http_proxy and
    // REQUEST_METHOD are absent and its value is not empty.
    const Case cases[] = {
        {{{"HTTP_PROXY", "http://p:1"}}, "http://h/", "http://p:1"},
        {{{"HTTP_PROXY", "http://p:1"}}, "HTTP://h/", "http://p:1"},
        {{{"HTTP_PROXY", "http://p:1"}}, "https://h/", std::nullopt},
        {{{"HTTP_PROXY", "http://p:1"}, {"http_proxy", "http://q:2"}}, "http://h/", std::nullopt},
        {{{"HTTP_PROXY", "http://p:1"}, {"REQUEST_METHOD", "POST"}}, "http://h/", std::nullopt},
        {{{"HTTP_PROXY", ""}}, "http://h/", std::nullopt},
        {{}, "http://h/", std::nullopt},
    };
    for (const auto& c : cases) {
        // The lookup reads only the case's map; a missing name gives nullopt, so the process
        // environment plays no part.
        const EnvLookup env = [&c](const char* name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(uppercase_http_proxy(c.url, env), c.proxy) << c.url;
    }
}

}  // namespace
}  // namespace quorvant::platform
