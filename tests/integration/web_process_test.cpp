// The host outlives the web process of its window: a killed one is replaced and the page it
// loads answers again.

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

}  // namespace
}  // namespace quorvant::test_support
