// When a window whose web process died gets its page loaded again.

#include "framework/gtk/reload_policy.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quorvant::framework::gtk {

void PrintTo(ReloadPolicy::Verdict verdict, std::ostream* out) {
    switch (verdict) {
    case ReloadPolicy::Verdict::Reload:
        *out << "Reload";
        return;
    case ReloadPolicy::Verdict::StopReloading:
        *out << "StopReloading";
        return;
    case ReloadPolicy::Verdict::Stopped:
        *out << "Stopped";
        return;
    }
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

constexpr Verdict R = Verdict::Reload;
constexpr Verdict STOP = Verdict::StopReloading;
constexpr Verdict STOPPED = Verdict::Stopped;

INSTANTIATE_TEST_SUITE_P(
    Deaths, ReloadPolicyTest,
    testing::Values(Deaths{"NowAndThen", {0, 60, 120, 180, 240, 300}, {R, R, R, R, R, R}},
                    Deaths{"InALoop", {0, 1, 2, 3, 4}, {R, R, R, STOP, STOPPED}},
                    Deaths{"FourthJustInsideTheSpan", {0, 10, 20, 59}, {R, R, R, STOP}},
                    Deaths{"FirstHasLeftTheSpan", {0, 10, 20, 60, 70}, {R, R, R, R, R}},
                    Deaths{"StoppedForGood", {0, 1, 2, 3, 3600}, {R, R, R, STOP, STOPPED}}),
    [](const testing::TestParamInfo<Deaths>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::framework::gtk
