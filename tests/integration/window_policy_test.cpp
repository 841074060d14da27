// The window stays the application's: page code, links, drops and dialogs nobody can answer
// neither take the page away nor hold the call path, and the host's answers lend no gesture.

#include "integration/host_harness.hpp"
#include "integration/x11_probe.hpp"
#include "platform/log.hpp"
#include "support/lines.hpp"
#include "support/loopback_http_server.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace quorvant::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* APP_PAGE = "quorvant://localhost/index.html";

json ok(const json& value) { return json{{"ok", value}}; }

// How many times the log has said `full` (a line that begins so) or counted it (a line of
// "N " followed by `more`) after `from`. The counts of repeats go out only before the next line,
// so a line of the test's own is written first.
long said(const std::string& full, const std::string& more, std::size_t from = 0) {
    platform::log_line("window policy test: checkpoint");
    const std::string prefix(platform::LOG_PREFIX);
    const std::regex count("^" + std::regex_replace(prefix, std::regex(R"([\[\]])"), R"(\$&)") +
                           R"((\d+) )" + more + "$");
    long total = 0;
    for (const std::string& line : lines_of(host().stdout_text().substr(from))) {
        std::smatch match;
        if (line.starts_with(prefix + full)) {
            ++total;
        } else if (std::regex_match(line, match, count)) {
            total += std::stol(match[1]);
        }
    }
    return total;
}

std::string page_address() {
    try {
        return host().eval("return location.href", 2s);
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Each way page code or a link can send the top frame elsewhere.
struct Departure {
    std::string name;
    std::string script;  // `target` holds the address
    std::string target;
    std::string logged;  // what the log names of it

    friend void PrintTo(const Departure& d, std::ostream* out) { *out << d.name; }
};

class Departures : public ::testing::TestWithParam<Departure> {
protected:
    static void SetUpTestSuite() { server_ = new LoopbackHttpServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static LoopbackHttpServer* server_;
};
LoopbackHttpServer* Departures::server_ = nullptr;

constexpr const char* REFUSED = "The window 'hud' refused to navigate to ";
constexpr const char* REFUSED_MORE = "more navigations? of window 'hud' (was|were) refused";

TEST_P(Departures, LeaveThePageInPlaceWithItsCallPath) {
    const Departure& departure = GetParam();
    server_->set_reply({200, "<!doctype html><p>elsewhere</p>", "text/html", {}, {}});
    std::string target = departure.target;
    target = std::regex_replace(target, std::regex("SERVER"), server_->base_url());
    const std::size_t from = host().stdout_text().size();
    host().eval("window.__stayed = true; return null;");
    host().eval("const target = " + json(target).dump() + ";\nsetTimeout(() => {\n" +
                departure.script + "\n}, 0);\nreturn null;");
    EXPECT_TRUE(eventually([&] { return said(REFUSED, REFUSED_MORE, from) == 1; }, 15s))
        << host().stdout_text().substr(from);
    EXPECT_EQ(page_address(), APP_PAGE);
    EXPECT_EQ(host().eval("return window.__stayed === true"), true) << "the page was loaded anew";
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    // Only the first refusal of a launch is said in full; it names no more than the origin.
    for (const std::string& line : lines_of(host().stdout_text().substr(from)))
        if (line.find(REFUSED) != std::string::npos)
            EXPECT_EQ(line, std::string(platform::LOG_PREFIX) + REFUSED + departure.logged);
}

INSTANTIATE_TEST_SUITE_P(
    WindowPolicy, Departures,
    ::testing::Values(
        Departure{"HttpOrigin", "location.href = target;", "SERVER/claim?token=secret",
                  "http://127.0.0.1"},
        Departure{"LinkClicked",
                  "const a = document.createElement('a'); a.href = target;"
                  " document.body.append(a); a.click();",
                  "SERVER/secret", "http://127.0.0.1"},
        Departure{"FormSubmitted",
                  "const f = document.createElement('form'); f.method = 'post';"
                  " f.action = target; document.body.append(f); f.submit();",
                  "SERVER/secret", "http://127.0.0.1"},
        Departure{"AboutBlank", "location.href = target;", "about:blank", "about:"},
        Departure{"CallScheme", "location.href = target;",
                  "quorvant-ipc://localhost/secret", "quorvant-ipc://localhost"},
        Departure{"OtherPort", "location.replace(target);",
                  "quorvant://localhost:8080/index.html?secret", "quorvant://localhost"},
        Departure{"DataAddress", "location.href = target;", "data:text/html,secret",
                  "data:"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::test_support
