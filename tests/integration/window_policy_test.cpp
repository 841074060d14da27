// The window stays the application's: page code, links, drops and dialogs nobody can answer
// neither take the page away nor hold the call path, and the host's answers lend no gesture.

#include "framework/gtk/reload_policy.hpp"
#include "integration/host_harness.hpp"
#include "integration/x11_probe.hpp"
#include "platform/log.hpp"
#include "support/child_process.hpp"
#include "support/lines.hpp"
#include "support/loopback_http_server.hpp"
#include "telemetry/loopback_listener.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
        return host().eval("return location.href", 10s);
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

// A loopback port that takes a client's first bytes, answers them in plain text and hangs up, as a
// server does that speaks no TLS where a secure one is expected: the client's handshake fails.
class PlainTextPort {
public:
    PlainTextPort() : listener_(8, "plain text port"), thread_([this] { serve(); }) {}
    ~PlainTextPort() {
        ::shutdown(listener_.fd, SHUT_RDWR);  // ends the accept below
        thread_.join();
        ::close(listener_.fd);
    }
    PlainTextPort(const PlainTextPort&) = delete;
    PlainTextPort& operator=(const PlainTextPort&) = delete;

    std::string https_url() const {
        return "https://127.0.0.1:" + std::to_string(listener_.port());
    }

private:
    void serve() {
        for (int client; (client = ::accept(listener_.fd, nullptr, nullptr)) >= 0;
             ::close(client)) {
            char hello[4096];
            if (::recv(client, hello, sizeof hello, 0) <= 0) continue;
            constexpr std::string_view ANSWER = "HTTP/1.1 400 Bad Request\r\n\r\n";
            ::send(client, ANSWER.data(), ANSWER.size(), MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
        }
    }

    LoopbackListener listener_;
    std::thread thread_;
};

class Departures : public ::testing::TestWithParam<Departure> {
protected:
    static void SetUpTestSuite() {
        no_tls_ = new PlainTextPort;
        server_ = new LoopbackHttpServer;
        server_->set_reply({200, "<!doctype html><p>elsewhere</p>", "text/html", {}, {}});
        // An answer that sends the frame on to the application's own page.
        redirector_ = new LoopbackHttpServer;
        redirector_->set_reply(
            {302, "", "text/html", {}, {{"Location", std::string(APP_PAGE) + "?redirected"}}});
        // One that takes the request and never answers it.
        silent_ = new LoopbackHttpServer;
        silent_->set_mode(LoopbackHttpServer::Mode::NeverAnswer);
    }
    // After them all, the user sees the application's page drawn in the window, as kept here.
    static void TearDownTestSuite() {
        EXPECT_EQ(host().invoke("show_hud"), ok(nullptr));
        X11Probe x;
        X11Probe::Image image;
        // The page animates, so a drawn picture is told by its many colours.
        EXPECT_TRUE(eventually(
            [&] {
                if (!x.is_viewable(host().hud_xid())) return false;
                image = x.capture(host().hud_xid());
                return std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size() >
                       100;
            },
            PATIENCE, 100ms));
        EXPECT_TRUE(write_png(image, (results_dir() / "window-policy-departures.png").string()));
        host().invoke("hide_hud");
        delete server_;
        server_ = nullptr;
        delete redirector_;
        redirector_ = nullptr;
        delete no_tls_;
        no_tls_ = nullptr;
        delete silent_;
        silent_ = nullptr;
    }
    static LoopbackHttpServer* server_;
    static LoopbackHttpServer* redirector_;
    static LoopbackHttpServer* silent_;
    static PlainTextPort* no_tls_;
};
LoopbackHttpServer* Departures::server_ = nullptr;
LoopbackHttpServer* Departures::redirector_ = nullptr;
LoopbackHttpServer* Departures::silent_ = nullptr;
PlainTextPort* Departures::no_tls_ = nullptr;

constexpr const char* REFUSED = "The window 'hud' refused to navigate to ";
constexpr const char* REFUSED_MORE = "more navigations? of window 'hud' (was|were) refused";

// The lines after `from` that hold a control byte (below 0x20, or DEL).
std::vector<std::string> lines_with_control_bytes(std::size_t from) {
    std::vector<std::string> found;
    for (const std::string& line : lines_of(host().stdout_text().substr(from)))
        if (std::ranges::any_of(line, [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            found.push_back(line);
    return found;
}

// Sends the top frame to `target` as `script` does, and checks that the page stays, with its call
// path, and that the refusal is said once. Gives what the log said meanwhile.
std::string departed(const std::string& script, const std::string& target) {
    const std::size_t from = host().stdout_text().size();
    host().eval("window.__stayed = true; return null;");
    host().eval("const target = " + json(target).dump() + ";\nsetTimeout(() => {\n" + script +
                "\n}, 0);\nreturn null;");
    EXPECT_TRUE(eventually([&] { return said(REFUSED, REFUSED_MORE, from) == 1; }))
        << host().stdout_text().substr(from);
    EXPECT_EQ(page_address(), APP_PAGE);
    EXPECT_EQ(host().eval("return window.__stayed === true"), true) << "the page was loaded anew";
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    // A failed load that the engine reports on its own is still one refusal.
    EXPECT_EQ(said(REFUSED, REFUSED_MORE, from), 1) << host().stdout_text().substr(from);
    EXPECT_EQ(lines_with_control_bytes(from), std::vector<std::string>{});
    return host().stdout_text().substr(from);
}

TEST_P(Departures, LeaveThePageInPlaceWithItsCallPath) {
    const Departure& departure = GetParam();
    std::string target = departure.target;
    target = std::regex_replace(target, std::regex("NO_TLS"), no_tls_->https_url());
    target = std::regex_replace(target, std::regex("REDIRECTOR"), redirector_->base_url());
    target = std::regex_replace(target, std::regex("SILENT"), silent_->base_url());
    target = std::regex_replace(target, std::regex("SERVER"), server_->base_url());
    // Only the first refusal of a launch is said in full; it names no more than the origin.
    for (const std::string& line : lines_of(departed(departure.script, target)))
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
        Departure{"CallScheme", "location.href = target;", "quorvant-ipc://localhost/secret",
                  "quorvant-ipc://localhost"},
        Departure{"OtherPort", "location.replace(target);",
                  "quorvant://localhost:8080/index.html?secret", "quorvant://localhost"},
        Departure{"UserInformation", "location.href = target;",
                  "quorvant://secret@localhost/index.html", "quorvant://localhost"},
        Departure{"DataAddress", "location.href = target;", "data:text/html,secret", "data:"},
        // Loads that fail before any answer.
        Departure{"UnknownScheme", "location.href = target;", "foo-bar:something", "foo-bar:"},
        Departure{"MailAddress", "location.href = target;", "mailto:someone@example.com",
                  "mailto:"},
        Departure{"HostThatDoesNotResolve", "location.href = target;",
                  "http://nonexistent.invalid/secret", "http://nonexistent.invalid"},
        Departure{"TlsHandshakeFails", "location.href = target;", "NO_TLS/secret",
                  "https://127.0.0.1"},
        // The engine refuses to follow the answer to another scheme, and names where it led.
        Departure{"RedirectedToTheApplication", "location.href = target;",
                  "REDIRECTOR/claim?token=secret", "quorvant://localhost"},
        // Departures that never end: the engine's own viewer, and a server that never answers.
        Departure{"EnginesDocumentViewer", "location.href = target;",
                  "webkit-pdfjs-viewer://pdfjs/web/viewer.html", "webkit-pdfjs-viewer://pdfjs"},
        Departure{"ServerThatNeverAnswers", "location.href = target;", "SILENT/secret",
                  "http://127.0.0.1"},
        // Addresses that only look like the application's.
        Departure{"EncodedHost", "location.href = target;", "quorvant://local%68ost/index.html",
                  "quorvant://local%68ost"},
        Departure{"UpperCaseHost", "location.href = target;", "quorvant://LOCALHOST/index.html",
                  "quorvant://LOCALHOST"},
        Departure{"HostWithTrailingDot", "location.href = target;",
                  "quorvant://localhost./index.html", "quorvant://localhost."},
        Departure{"PortEighty", "location.href = target;", "quorvant://localhost:80/index.html",
                  "quorvant://localhost"},
        Departure{"NoAuthority", "location.href = target;", "quorvant:localhost/index.html",
                  "quorvant:"},
        Departure{"EmptyHost", "location.href = target;", "quorvant:///index.html", "quorvant:"},
        // Without a path the engine does not give the page its script: no call would be answered.
        Departure{"NoPath", "location.href = target;", "quorvant://localhost",
                  "quorvant://localhost"},
        Departure{"QueryWithoutPath", "location.href = target;", "quorvant://localhost?secret",
                  "quorvant://localhost"},
        Departure{"FragmentWithoutPath", "location.href = target;", "quorvant://localhost#top",
                  "quorvant://localhost"}),
    [](const auto& info) { return info.param.name; });

constexpr const char* CRASHED = "The web process of window 'hud' crashed; ";

bool answers_a_call() {
    try {
        return host().invoke("is_vault_paired") == ok(false);
    } catch (const std::exception&) {
        return false;  // no page to run the call in yet
    }
}

// Sends the top frame to a loopback address that answers with a redirect. The host stops the
// departure as its load starts, racing the answer: where the engine was quicker, it committed an
// empty document or ended its web process, and the application's page is loaded again. Either
// way the page is there, its next call is answered, and what happened is said once.
void redirected_and_back(const std::string& script, const std::string& target) {
    const std::size_t from = host().stdout_text().size();
    host().eval("const target = " + json(target).dump() + ";\nsetTimeout(() => {\n" + script +
                "\n}, 0);\nreturn null;");
    const auto told = [&] {
        const auto lines = lines_of(host().stdout_text().substr(from));
        return said(REFUSED, REFUSED_MORE, from) +
               std::ranges::count_if(lines, [](const std::string& line) {
                   return line.starts_with(std::string(platform::LOG_PREFIX) + CRASHED);
               });
    };
    // Generous: past the reload cap, a page whose web process ended comes back after a pause.
    EXPECT_TRUE(eventually(
        [&] { return told() > 0 && page_address() == APP_PAGE && answers_a_call(); }, 150s, 250ms))
        << host().stdout_text().substr(from);
    EXPECT_EQ(page_address(), APP_PAGE);
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    EXPECT_EQ(told(), 1) << host().stdout_text().substr(from);
    EXPECT_NE(host().eval("return document.getElementById('root')?.childElementCount ?? 0"), 0)
        << "the application's document is not there";
    EXPECT_EQ(lines_with_control_bytes(from), std::vector<std::string>{});
}

// A loopback answer that sends the top frame on to an address of another kind.
struct Redirect {
    int status;
    std::string location;
    bool posted = false;  // a form's POST rather than page code's GET

    friend void PrintTo(const Redirect& r, std::ostream* out) {
        *out << (r.posted ? "POST " : "GET ") << r.status << " to " << r.location;
    }
};

class Redirects : public ::testing::TestWithParam<Redirect> {};

TEST_P(Redirects, LeaveTheApplicationsPageWithItsCallPath) {
    const Redirect& redirect = GetParam();
    LoopbackHttpServer server;
    server.set_reply({redirect.status, "", "text/html", {}, {{"Location", redirect.location}}});
    redirected_and_back(redirect.posted
                            ? "const f = document.createElement('form'); f.method = 'post';"
                              " f.action = target; document.body.append(f); f.submit();"
                            : "location.href = target;",
                        server.base_url() + "/secret");
}

std::vector<Redirect> redirects() {
    std::vector<Redirect> all;
    for (const int status : {301, 302, 303, 307, 308})
        for (const char* location : {"about:blank", "about:srcdoc", "about:blank#x",
                                     "data:text/html,x", "DATA:text/html,x"})
            all.push_back({status, location});
    all.push_back({307, "about:blank", true});
    all.push_back({307, "data:text/html,x", true});
    return all;
}

INSTANTIATE_TEST_SUITE_P(WindowPolicy, Redirects, ::testing::ValuesIn(redirects()),
                         [](const auto& info) {
                             std::string name = (info.param.posted ? "Post" : "Get") +
                                                std::to_string(info.param.status) + "To";
                             for (const char c : info.param.location)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The first refusal of a launch is the one said in full; page code chose the address's bytes.
TEST(WindowPolicy, TheRefusedAddressIsLoggedStillEncoded) {
    // Only the first refusal is written in full: an earlier one would leave nothing to check.
    ASSERT_EQ(said(REFUSED, REFUSED_MORE), 0) << "a refusal was said before this test";
    const std::string log =
        departed("location.href = target;", "quorvant://a%0Aforged%1B/index.html?secret");
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(log))
        if (line.find(REFUSED) != std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{std::string(platform::LOG_PREFIX) + REFUSED +
                                              "quorvant://a%0Aforged%1B"});
}

// Pages the application itself goes to: the contacts sheet reloads with an empty query.
TEST(WindowPolicy, TheApplicationsOwnPagesStillLoad) {
    const std::size_t from = host().stdout_text().size();
    const std::pair<std::string, std::string> steps[] = {
        {"location.href = '/index.html?contacts=1';", std::string(APP_PAGE) + "?contacts=1"},
        {"location.search = '';", std::string(APP_PAGE) + "?"},
        // The engine spells these as the application's own address.
        {"location.href = 'QUORVANT://localhost/index.html?upper';",
         std::string(APP_PAGE) + "?upper"},
        {"location.href = 'quorvant://@localhost/index.html?empty';",
         std::string(APP_PAGE) + "?empty"},
        {"location.href = 'quorvant://localhost/#top';", "quorvant://localhost/#top"},
        {"location.href = '/index.html';", APP_PAGE},
    };
    for (const auto& [script, address] : steps) {
        host().eval("setTimeout(() => { " + script + " }, 0); return null;");
        EXPECT_TRUE(eventually([&] { return page_address() == address; })) << script;
        EXPECT_TRUE(eventually([] { return host().invoke("is_vault_paired") == ok(false); }));
    }
    EXPECT_EQ(said(REFUSED, REFUSED_MORE, from), 0);
}

// Each followed, such a redirect would end the web process: past the reload cap, page code would
// have left the window without its page for good.
TEST(WindowPolicy, RedirectsToALocalFilePastTheReloadCapLeaveThePage) {
    LoopbackHttpServer server;
    server.set_reply({302, "", "text/html", {}, {{"Location", "file:///etc/passwd"}}});
    const std::size_t from = host().stdout_text().size();
    for (std::size_t time = 0; time <= framework::gtk::ReloadPolicy::DEATHS_TOLERATED + 1; ++time)
        redirected_and_back("location.href = target;", server.base_url() + "/secret");
    EXPECT_EQ(host().stdout_text().find("no longer reloaded", from), std::string::npos);
}

// What the page never uses, asked for with the gesture that the test's own script lends.
struct Request {
    std::string name;
    std::string script;
    std::string full;  // the log line, after the prefix
    std::string more;  // the count line's pattern, after the number

    friend void PrintTo(const Request& r, std::ostream* out) { *out << r.name; }
};

// In a shown window: a hidden document may not even ask to go fullscreen.
class Requests : public ::testing::TestWithParam<Request> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(host().invoke("show_hud"), ok(nullptr)); }
    static void TearDownTestSuite() { host().invoke("hide_hud"); }
};

constexpr const char* DOWNLOAD_NAME = "quorvant-download-probe.html";

// The files of that name under the home folder, where the engine saves a download that nobody
// gave a place (the test's environment leaves it no other folder for downloads).
std::vector<std::filesystem::path> downloads() {
    std::vector<std::filesystem::path> found;
    const char* home = std::getenv("HOME");
    if (home == nullptr || !std::filesystem::exists(home)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             home, std::filesystem::directory_options::skip_permission_denied))
        if (entry.path().filename().string().starts_with("quorvant-download-probe"))
            found.push_back(entry.path());
    return found;
}

// A download the engine lets through lands within moments of its start, long before this.
constexpr auto LANDING = 2s;

TEST_P(Requests, AreRefusedOnceInTheLogAndTheNextCallIsAnswered) {
    const Request& request = GetParam();
    // The home folder stays from run to run; what an earlier run left there is not this one's.
    for (const auto& left : downloads()) std::filesystem::remove(left);
    X11Probe x;
    x.watch_state_requests();
    const std::size_t from = host().stdout_text().size();
    const auto left_as_it_was = [] {
        return host().eval("return document.fullscreenElement === null") == true;
    };
    for (int time = 0; time < 2; ++time) {
        host().eval(request.script + "\nreturn null;");
        EXPECT_TRUE(eventually(left_as_it_was));
    }
    EXPECT_TRUE(eventually([&] { return said(request.full, request.more, from) == 2; }))
        << host().stdout_text().substr(from);
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    EXPECT_EQ(page_address(), APP_PAGE);
    EXPECT_FALSE(eventually([] { return !downloads().empty(); }, LANDING)) << "a download landed";
    // Asked, a window manager would have made the window fullscreen.
    EXPECT_FALSE(x.asked_for_state(host().hud_xid(), "_NET_WM_STATE_FULLSCREEN"));
    write_png(x.capture(host().hud_xid()),
              (results_dir() / ("window-policy-" + request.name + ".png")).string());
}

INSTANTIATE_TEST_SUITE_P(
    WindowPolicy, Requests,
    ::testing::Values(
        // A file the page makes itself, which the engine would save: one served by the
        // application's own scheme it cannot fetch for a download.
        Request{"Download",
                std::string("const a = document.createElement('a');"
                            " a.href = URL.createObjectURL(new Blob(['made by the page']));"
                            " a.download = '") +
                    DOWNLOAD_NAME + "'; document.body.append(a); a.click(); a.remove();",
                "The window 'hud' refused a download",
                "more downloads? of window 'hud' (was|were) refused"},
        Request{"FileChooser",
                "const i = document.createElement('input'); i.type = 'file';"
                " document.body.append(i); i.click(); i.remove();",
                "The window 'hud' refused a file chooser",
                "more file choosers? of window 'hud' (was|were) refused"},
        Request{"Fullscreen", "await document.documentElement.requestFullscreen().catch(() => {});",
                "The window 'hud' refused to go fullscreen",
                "more fullscreen requests? of window 'hud' (was|were) refused"}),
    [](const auto& info) { return info.param.name; });

// The window states in which nobody can see or click a dialog, each set up and undone.
struct Unseen {
    std::string name;
    std::vector<std::pair<std::string, json>> set_up, undo;

    friend void PrintTo(const Unseen& u, std::ostream* out) { *out << u.name; }
};

class UnseenDialogs : public ::testing::TestWithParam<Unseen> {
protected:
    void SetUp() override {
        for (const auto& [command, args] : GetParam().set_up)
            ASSERT_EQ(host().invoke(command, args).contains("ok"), true) << command;
    }
    void TearDown() override {
        for (const auto& [command, args] : GetParam().undo) host().invoke(command, args);
    }
};

constexpr const char* ANSWERED = "The window 'hud' answered ";
constexpr const char* ANSWERED_MORE =
    "more script dialogs? of window 'hud' (was|were) answered unseen";

TEST_P(UnseenDialogs, AreAnsweredAtOnceAndSaidOnce) {
    const std::size_t from = host().stdout_text().size();
    const json answers = host().eval(
        "return [alert('seen by nobody'), confirm('sure?'), prompt('name?', 'someone')];");
    EXPECT_EQ(answers, json::parse("[null, false, null]"));
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    EXPECT_EQ(said(ANSWERED, ANSWERED_MORE, from), 3);
}

TEST_P(UnseenDialogs, APageThatLoopsAlertsCostsTwoLines) {
    const std::size_t from = host().stdout_text().size();
    host().eval("for (let i = 0; i < 500; i += 1) alert(`round ${i}`); return null;");
    EXPECT_EQ(said(ANSWERED, ANSWERED_MORE, from), 500);
    std::size_t lines = 0;
    for (const std::string& line : lines_of(host().stdout_text().substr(from)))
        if (line.find("dialog") != std::string::npos || line.find("alert") != std::string::npos)
            ++lines;
    EXPECT_LE(lines, 2U);
}

TEST_P(UnseenDialogs, ALeavePageDialogLetsThePageGo) {
    host().eval(
        "addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = 'stay'; });"
        "setTimeout(() => { location.search = '?left'; }, 0); return null;");
    EXPECT_TRUE(eventually([] { return page_address() == std::string(APP_PAGE) + "?left"; }))
        << page_address();
    host().eval("setTimeout(() => { location.href = '/index.html'; }, 0); return null;");
    EXPECT_TRUE(eventually([] { return page_address() == APP_PAGE; }));
}

// The first dialog of a launch is the one said in full; page code chose its message.
TEST(WindowPolicy, AnUnseenDialogsMessageIsLoggedAsOneQuotedLine) {
    ASSERT_EQ(said(ANSWERED, ANSWERED_MORE), 0) << "a dialog was answered before this test";
    ASSERT_EQ(host().invoke("hide_hud"), ok(nullptr));
    const std::size_t from = host().stdout_text().size();
    host().eval(
        R"JS(alert('one\n[Quorvant Desktop] forged\x1b[2K\x7f\u0085\u2028\u2029"\\ end'); return null;)JS");
    EXPECT_EQ(said(ANSWERED, ANSWERED_MORE, from), 1);
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(host().stdout_text().substr(from)))
        if (line.find("forged") != std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines,
              std::vector<std::string>{
                  std::string(platform::LOG_PREFIX) + ANSWERED +
                  R"(an alert at once, as nobody can see or click it: )"
                  R"("one\n[Quorvant Desktop] forged\u001b[2K\u007f\u0085\u2028\u2029\"\\ end")"});
    EXPECT_EQ(lines_with_control_bytes(from), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(WindowPolicy, UnseenDialogs,
                         ::testing::Values(Unseen{"Hidden", {{"hide_hud", json::object()}}, {}},
                                           Unseen{
                                               "LettingClicksThrough",
                                               {{"show_hud", json::object()},
                                                {"toggle_click_through", {{"ignoreCursor", true}}}},
                                               {{"toggle_click_through", {{"ignoreCursor", false}}},
                                                {"hide_hud", json::object()}}}),
                         [](const auto& info) { return info.param.name; });

// Moves the pointer in small steps, as a hand does: a drag starts only past a threshold of
// motion, and each step is a motion event of its own.
void glide(X11Probe& x, std::pair<int, int> from, std::pair<int, int> to) {
    constexpr int STEPS = 40;
    for (int step = 1; step <= STEPS; ++step) {
        x.move_pointer(from.first + (to.first - from.first) * step / STEPS,
                       from.second + (to.second - from.second) * step / STEPS);
        std::this_thread::sleep_for(10ms);
    }
}

constexpr const char* DROP_REFUSED = "The window 'hud' refused a drop";
constexpr const char* DROP_MORE = "more drops? on window 'hud' (was|were) refused";

// A user drags a file from another application across the screen and lets go over the HUD.
TEST(WindowPolicy, AFileDroppedOnTheWindowLeavesThePageInPlace) {
    ASSERT_EQ(host().invoke("show_hud"), ok(nullptr));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvant-drop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "dropped.txt";
    { std::ofstream(file) << "a file a user dragged across the screen\n"; }
    const std::filesystem::path ready = folder / "ready", accepted = folder / "accepted";
    const std::size_t from = host().stdout_text().size();
    host().eval("window.__stayed = true; return null;");

    X11Probe x;
    const auto [hud_x, hud_y] = x.origin(host().hud_xid());
    const std::pair<int, int> source{900, 500};
    const std::pair<int, int> target{hud_x + 190, hud_y + 110};
    ChildRun run;
    std::thread source_process([&] {
        run = run_child(
            {.argv = {DRAG_SOURCE, "file://" + file.string(), std::to_string(source.first),
                      std::to_string(source.second), ready.string(), accepted.string()},
             .stop_after = 180s});
    });
    const bool mapped = eventually([&] { return std::filesystem::exists(ready); });
    const std::pair<int, int> grip{source.first + 50, source.second + 50};
    if (mapped) {
        x.move_pointer(grip.first, grip.second);
        x.press_button(true);
        glide(x, grip, target);
        // Let go only once the HUD has said it takes the drop, as a user sees the cursor change.
        EXPECT_TRUE(eventually([&] { return std::filesystem::exists(accepted); }));
        x.press_button(false);
    }
    source_process.join();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(mapped) << "the drag source never showed its window";

    EXPECT_TRUE(eventually([&] { return said(DROP_REFUSED, DROP_MORE, from) == 1; }))
        << host().stdout_text().substr(from);
    EXPECT_EQ(page_address(), APP_PAGE);
    EXPECT_EQ(host().eval("return window.__stayed === true"), true) << "the page was loaded anew";
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    EXPECT_EQ(said(REFUSED, REFUSED_MORE, from), 0) << "the drop reached the page as a navigation";
    host().invoke("hide_hud");
}

// What the page does after awaiting a host answer must not count as something the user did: it
// could open a file chooser, start a download or go fullscreen. The test's own script lends the
// page a gesture, which lapses within seconds: the call is made once it has.
TEST(WindowPolicy, AnAnswerLendsThePageNoGesture) {
    const json activation = host().eval(R"JS(
        while (navigator.userActivation.isActive) await new Promise((r) => setTimeout(r, 100));
        await window.__QUORVANT__.invoke('is_vault_paired');
        return navigator.userActivation.isActive;)JS");
    EXPECT_EQ(activation, false);
}

// The answers wait in the host for the page script's own request; a frame inside the page that
// asks for them gets none, and the page's next call is still answered.
TEST(WindowPolicy, AFrameCannotTakeThePagesAnswers) {
    const json outcome = host().eval(R"JS(
        const frame = document.createElement('iframe');
        const heard = new Promise((resolve) => addEventListener('message', (e) => resolve(e.data)));
        frame.src = 'data:text/html,' + encodeURIComponent(`<script>
          const ask = (token) => window.webkit.messageHandlers.quorvantAnswers.postMessage(token);
          Promise.race([ask('guessed').then((v) => 'took ' + v, () => 'refused'),
                        new Promise((r) => setTimeout(() => r('held'), 3000))])
            .then((what) => parent.postMessage(what, '*'));
        </script>`);
        document.body.append(frame);
        const said = await heard;
        frame.remove();
        return { said, next: await window.__QUORVANT__.invoke('is_vault_paired') };)JS");
    EXPECT_EQ(outcome, (json{{"said", "refused"}, {"next", false}}));
}

// In a window the user can see and click, the page's own alert is shown and waits for them.
TEST(WindowPolicy, AShownClickableWindowShowsThePagesAlert) {
    ASSERT_EQ(host().invoke("show_hud"), ok(nullptr));
    ASSERT_EQ(host().invoke("toggle_click_through", {{"ignoreCursor", false}}), ok(false));
    const std::size_t from = host().stdout_text().size();
    host().eval(
        "addEventListener('click', () => { alert('Imported 3 contacts to vault!');"
        " window.__dismissed = true; }, { once: true, capture: true }); return null;");
    X11Probe x;
    const auto [left, top] = x.origin(host().hud_xid());
    x.click(left + 190, top + 110);
    // Shown, the alert holds the page until the user closes it.
    EXPECT_TRUE(eventually([] {
        try {
            host().eval("return null;", 1s);
            return false;
        } catch (const std::exception&) {
            return true;
        }
    }));
    write_png(x.capture(host().hud_xid()), (results_dir() / "window-policy-alert.png").string());
    x.click(left + 190, top + 166);  // its Close button
    EXPECT_TRUE(eventually([] {
        try {
            return host().eval("return window.__dismissed === true", 1s) == true;
        } catch (const std::exception&) {
            return false;
        }
    }));
    EXPECT_EQ(host().invoke("is_vault_paired"), ok(false));
    EXPECT_EQ(said(ANSWERED, ANSWERED_MORE, from), 0);
    host().invoke("hide_hud");
}

}  // namespace
}  // namespace quorvant::test_support
