// The host outlives the web process of its window: a killed one is replaced and the page it
// loads answers again, until one that keeps dying is left dead.

#include "framework/gtk/reload_policy.hpp"
#include "integration/host_harness.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quorvant::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// WebKit's live web processes below this process, wherever a sandbox puts them in the tree.
std::set<pid_t> web_processes() {
    std::multimap<pid_t, pid_t> children;
    std::map<pid_t, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces and parentheses of its own.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // A killed process stays listed until its parent has reaped it.
        if (state == 'Z') continue;
        names[pid] = line.substr(line.find('(') + 1, close - line.find('(') - 1);
        children.emplace(parent, pid);
    }
    std::set<pid_t> found;
    std::vector<pid_t> open = {::getpid()};
    while (!open.empty()) {
        const pid_t parent = open.back();
        open.pop_back();
        for (auto [at, end] = children.equal_range(parent); at != end; ++at) {
            if (names[at->second].starts_with("WebKitWebProces")) found.insert(at->second);
            open.push_back(at->second);
        }
    }
    return found;
}

bool answers(const std::string& command, const json& expected) {
    try {
        return host().invoke(command) == json{{"ok", expected}};
    } catch (const std::exception&) {
        return false;  // no page to run the call in yet
    }
}

// Kills the window's web processes; gives those it killed.
std::set<pid_t> kill_web_processes() {
    const std::set<pid_t> killed = web_processes();
    for (pid_t pid : killed) EXPECT_EQ(::kill(pid, SIGKILL), 0);
    return killed;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

TEST(WebProcess, AKilledWebProcessIsReplacedAndItsPageAnswersAgain) {
    ASSERT_EQ(host().invoke("show_hud"), json({{"ok", nullptr}}));
    const std::set<pid_t> killed = web_processes();
    ASSERT_FALSE(killed.empty());
    const std::size_t printed = host().stdout_text().size();
    for (pid_t pid : killed) ASSERT_EQ(::kill(pid, SIGKILL), 0);

    // Generous: a new web process starts and loads the whole page on a busy machine.
    EXPECT_TRUE(eventually([] { return answers("show_hud", nullptr); }, 90s, 250ms));
    for (pid_t pid : web_processes()) EXPECT_FALSE(killed.contains(pid));
    EXPECT_EQ(host().eval("return location.href"), "quorvant://localhost/index.html");
    EXPECT_NE(
        host().stdout_text().find(
            "[Quorvant Desktop] The web process of window 'hud' crashed; reloading the page\n",
            printed),
        std::string::npos)
        << host().stdout_text();
}

// Runs in a host of its own (see CMakeLists.txt): deaths in other tests would count as well.
TEST(WebProcessDeaths, TheFourthWithinAMinuteEndsTheReloadsWithOneLine) {
    using framework::gtk::ReloadPolicy;
    const std::size_t printed = host().stdout_text().size();
    const auto first_death = std::chrono::steady_clock::now();
    for (std::size_t death = 1; death <= ReloadPolicy::DEATHS_TOLERATED; ++death) {
        ASSERT_FALSE(kill_web_processes().empty()) << "no web process before death " << death;
        ASSERT_TRUE(eventually([] { return answers("show_hud", nullptr); }, 40s, 250ms))
            << "no page answered after death " << death;
    }
    ASSERT_FALSE(kill_web_processes().empty());
    const auto took = std::chrono::steady_clock::now() - first_death;

    const std::string stopped =
        "[Quorvant Desktop] The web process of window 'hud' crashed; it ended 4 times within 60 "
        "s, so the page is no longer reloaded\n";
    const bool said_stop =
        eventually([&] { return host().stdout_text().find(stopped, printed) != std::string::npos; },
                   30s, 100ms);
    // A reload would start a fifth process within moments; none may come. The wait stays well
    // under ten seconds: WebKit then releases this process's own script engine, whose teardown
    // the sanitizer build reports as a bad vptr in a library built without RTTI.
    const bool fifth_started = eventually([] { return !web_processes().empty(); }, 5s, 100ms);
    // Read before any failure is reported: the report goes to the same output.
    const std::string said = host().stdout_text().substr(printed);

    EXPECT_TRUE(said_stop) << "the four deaths took "
                           << std::chrono::duration_cast<std::chrono::seconds>(took).count()
                           << " s\n"
                           << said;
    EXPECT_FALSE(fifth_started) << "a web process was started after the fourth death";
    EXPECT_EQ(occurrences(said, "; reloading the page\n"), ReloadPolicy::DEATHS_TOLERATED);
    EXPECT_EQ(occurrences(said, "no longer reloaded"), 1U);
}

}  // namespace
}  // namespace quorvant::test_support
