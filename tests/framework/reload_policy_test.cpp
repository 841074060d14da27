// When a window whose web process died gets its page loaded again: at once, or after a pause.

#include "framework/gtk/reload_policy.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quorvant::framework::gtk {

void PrintTo(const ReloadPolicy::Verdict& verdict, std::ostream* out) {
    if (verdict.pause.count() == 0) {
        *out << "Reload";
        return;
    }
    *out << (verdict.first_pause ? "FirstPause(" : "Pause(") << verdict.pause.count() << " s)";
}

namespace {

using Verdict = ReloadPolicy::Verdict;

struct Deaths {
    const char* name;
    std::vector<int> at_seconds;
    std::vector<Verdict> verdicts;
};

void PrintTo(const Deaths& deaths, std::ostream* out) {
    *out << deaths.name << ": deaths at " << testing::PrintToString(deaths.at_seconds)
         << " s, verdicts " << testing::PrintToString(deaths.verdicts);
}

class ReloadPolicyTest : public testing::TestWithParam<Deaths> {};

TEST_P(ReloadPolicyTest, GivesEachDeathItsVerdict) {
    const Deaths& deaths = GetParam();
    ReloadPolicy policy;
    const auto start = ReloadPolicy::Clock::now();
    std::vector<Verdict> got;
    for (int at : deaths.at_seconds)
        got.push_back(policy.web_process_died(start + std::chrono::seconds(at)));
    EXPECT_EQ(got, deaths.verdicts);
}

constexpr Verdict R{};
constexpr Verdict first_pause(int seconds) { return {std::chrono::seconds(seconds), true}; }
constexpr Verdict pause(int seconds) { return {std::chrono::seconds(seconds), false}; }

INSTANTIATE_TEST_SUITE_P(
    Deaths, ReloadPolicyTest,
    testing::Values(Deaths{"NowAndThen", {0, 60, 120, 180, 240, 300}, {R, R, R, R, R, R}},
                    Deaths{"InALoop", {0, 1, 2, 3, 4}, {R, R, R, first_pause(15), pause(30)}},
                    Deaths{"FourthJustInsideTheSpan", {0, 10, 20, 59}, {R, R, R, first_pause(15)}},
                    Deaths{"FirstHasLeftTheSpan", {0, 10, 20, 60, 70}, {R, R, R, R, R}},
                    // Each death comes right after the reload that ended the pause before it.
                    Deaths{"PausesGrowToTheLongest",
                           {0, 1, 2, 3, 19, 50, 111, 232, 473, 954, 1855},
                           {R, R, R, first_pause(15), pause(30), pause(60), pause(120), pause(240),
                            pause(480), pause(900), pause(900)}},
                    // The pause ends at 18 s: a death within a span of it still doubles the pause.
                    Deaths{"DiesJustInsideTheSpanAfterThePause",
                           {0, 1, 2, 3, 77},
                           {R, R, R, first_pause(15), pause(30)}},
                    // A page that lived a whole span after the pause is reloaded at once again, and
                    // only more deaths than tolerated start the pauses anew.
                    Deaths{"CalmAgainAfterASpan",
                           {0, 1, 2, 3, 78, 79, 80, 81},
                           {R, R, R, first_pause(15), R, R, R, first_pause(15)}}),
    [](const testing::TestParamInfo<Deaths>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::framework::gtk
