// The host outlives the web process of its window: a killed one is replaced and the page it
// loads answers again, at once or, for one that keeps dying, after a pause.

#include "framework/gtk/reload_policy.hpp"
#include "integration/host_harness.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// Once unused for ten seconds, the engine tears down the script engine it keeps in this process,
// which the page's messages arrive in; the host's answers come from an engine of its own.
constexpr auto ENGINE_IDLE = 12s;

// The calls of the long run's flood: QUORVANT_LONG_RUN_CALLS, else few enough to keep the suite
// quick.
long flood_size() {
    const char* set = std::getenv("QUORVANT_LONG_RUN_CALLS");
    return set != nullptr && *set != '\0' ? std::stol(set) : 5000;
}

// A long run of the window in a host of its own: idle spells that see the engine's script engine
// torn down, a flood of calls, a killed web process. Under the sanitizers nothing of the
// engine's own teardown may end it.
TEST(LongRun, TheHostAnswersThroughIdleSpellsAFloodAndAKilledWebProcess) {
    const auto idle_then_answer = [] {
        std::this_thread::sleep_for(ENGINE_IDLE);
        return answers("is_vault_paired", false);
    };
    ASSERT_TRUE(answers("is_vault_paired", false));
    EXPECT_TRUE(idle_then_answer());

    const long calls = flood_size();
    const std::string flood = "const total = " + std::to_string(calls) + ";" + R"JS(
        let answered = 0;
        for (let left = total; left > 0; left -= 1000) {
          const batch = Array.from({ length: Math.min(left, 1000) },
                                   () => window.__QUORVANT__.invoke('is_vault_paired'));
          for (const paired of await Promise.all(batch)) if (paired === false) answered += 1;
        }
        return answered;)JS";
    EXPECT_EQ(host().eval(flood, 10min), calls);

    ASSERT_FALSE(kill_web_processes().empty());
    EXPECT_TRUE(eventually([] { return answers("is_vault_paired", false); }, 90s, 250ms));
    EXPECT_TRUE(idle_then_answer());
}

// When a web process other than those `killed` was first seen running; nothing when none ran
// within `timeout`. A killed process stays listed, not yet a zombie, until the kernel has ended
// it, which on a busy machine can take a while.
std::optional<std::chrono::steady_clock::time_point> restarted_after(
    const std::set<pid_t>& killed, std::chrono::milliseconds timeout) {
    const auto started = [&] {
        return std::ranges::any_of(web_processes(),
                                   [&](pid_t pid) { return !killed.contains(pid); });
    };
    if (!eventually(started, timeout, 100ms)) return std::nullopt;
    return std::chrono::steady_clock::now();
}

// Runs in a host of its own (see CMakeLists.txt): deaths in other tests would count as well.
// Each death comes as soon as the page answers again. Should a slow machine let the oldest of
// them leave the policy's span before one too many fall within it, the page is reloaded and the
// deaths go on until enough come within one span. Past them the page is reloaded only after a
// pause, a longer one when it dies again soon after.
TEST(WebProcessDeaths, OneTooManyWithinTheSpanPausesTheReloadsLongerEachTime) {
    using framework::gtk::ReloadPolicy;
    using Clock = ReloadPolicy::Clock;
    constexpr std::size_t TOLERATED = ReloadPolicy::DEATHS_TOLERATED;
    // Enough for the pauses to start on a machine that loads the page in a fraction of a span;
    // the test's own time limit comes first on one that cannot.
    constexpr std::size_t MOST_DEATHS = 4 * (TOLERATED + 1);
    const std::string crashed = "[Quorvant Desktop] The web process of window 'hud' crashed; ";
    const std::string paused = crashed + "it ended " + std::to_string(TOLERATED + 1) +
                               " times within " + std::to_string(ReloadPolicy::SPAN.count()) +
                               " s, so the page is reloaded after a pause of " +
                               std::to_string(ReloadPolicy::FIRST_PAUSE.count()) + " s\n";
    const std::string paused_longer =
        crashed +
        "it ended again soon after the last pause, so the page is reloaded after a "
        "pause of " +
        std::to_string(2 * ReloadPolicy::FIRST_PAUSE.count()) + " s\n";
    const std::size_t printed = host().stdout_text().size();
    const auto said_pause = [&] {
        return host().stdout_text().find(paused, printed) != std::string::npos;
    };

    // Read before each kill and after each answer: the policy's reading of the clock for a death
    // lies between the kill and the answer of the page loaded after it.
    std::vector<Clock::time_point> killed_at;
    std::vector<Clock::time_point> answered_at;
    std::set<pid_t> killed;
    bool reloads_paused = false;
    while (!reloads_paused && killed_at.size() < MOST_DEATHS) {
        killed_at.push_back(Clock::now());
        killed = kill_web_processes();
        ASSERT_FALSE(killed.empty()) << "no web process before death " << killed_at.size();
        bool answered = false;
        eventually(
            [&] {
                reloads_paused = said_pause();
                answered = !reloads_paused && answers("show_hud", nullptr);
                return reloads_paused || answered;
            },
            ReloadPolicy::SPAN, 250ms);
        ASSERT_TRUE(reloads_paused || answered)
            << "no page answered after death " << killed_at.size();
        if (answered) answered_at.push_back(Clock::now());
    }
    // The pause ends with a web process started for the page, which answers again.
    const auto restarted = restarted_after(killed, ReloadPolicy::FIRST_PAUSE + 90s);
    const bool answered_after_pause =
        restarted && eventually([] { return answers("show_hud", nullptr); }, 90s, 250ms);
    // Read before any failure is reported: the report goes to the same output.
    const std::string said = host().stdout_text().substr(printed);

    const std::size_t deaths = killed_at.size();
    ASSERT_TRUE(reloads_paused) << deaths << " deaths, each reloaded at once\n" << said;
    ASSERT_GE(deaths, TOLERATED + 1) << said;
    ASSERT_TRUE(restarted) << "no web process was started after the pause\n" << said;
    EXPECT_GE(*restarted - killed_at.back(), ReloadPolicy::FIRST_PAUSE);
    EXPECT_TRUE(answered_after_pause) << said;
    EXPECT_EQ(occurrences(said, "; reloading the page\n"), deaths - 1);
    EXPECT_EQ(occurrences(said, "pause"), 1U);
    // What the policy saw, told from the test's side: the last death and the tolerated ones
    // before it fell within one span, and every death that was reloaded had fewer within its
    // span.
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const std::size_t last = deaths - 1;
    EXPECT_LT(killed_at[last] - answered_at[last - TOLERATED], ReloadPolicy::SPAN)
        << seconds(killed_at[last] - answered_at[last - TOLERATED]) << " s";
    for (std::size_t death = TOLERATED; death < last; ++death)
        EXPECT_GE(answered_at[death] - killed_at[death - TOLERATED], ReloadPolicy::SPAN)
            << "death " << death + 1 << " was reloaded after "
            << seconds(answered_at[death] - killed_at[death - TOLERATED]) << " s";

    // Dead again right after the pause: the next pause is longer.
    const std::size_t before_again = host().stdout_text().size();
    const auto killed_again = Clock::now();
    killed = kill_web_processes();
    ASSERT_FALSE(killed.empty());
    const auto restarted_again = restarted_after(killed, 2 * ReloadPolicy::FIRST_PAUSE + 90s);
    ASSERT_TRUE(restarted_again) << host().stdout_text().substr(before_again);
    EXPECT_GE(*restarted_again - killed_again, 2 * ReloadPolicy::FIRST_PAUSE);
    EXPECT_TRUE(eventually([] { return answers("show_hud", nullptr); }, 90s, 250ms));
    EXPECT_EQ(occurrences(host().stdout_text().substr(before_again), paused_longer), 1U)
        << host().stdout_text().substr(before_again);
}

}  // namespace
}  // namespace quorvant::test_support
