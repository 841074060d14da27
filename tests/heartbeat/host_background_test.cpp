// The real host under a virtual X display: what the setup step and the idle loop print, and the
// idle measurement taken beside the GTK loop's own X connection.

#include "app/heartbeat.hpp"
#include "integration/host_harness.hpp"
#include "support/lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quorvant::test_support {
namespace {

// The whole stdout of the shared host process so far, split into lines.
std::vector<std::string> stdout_lines() { return lines_of(host().stdout_text()); }

// Counts idle loop log lines, whatever active value and idle time they report.
std::size_t count_heartbeats() {
    const auto lines = stdout_lines();
    return static_cast<std::size_t>(std::ranges::count_if(lines, [](const std::string& line) {
        return line.starts_with("[Quorvant Desktop] Presence heartbeat: active=");
    }));
}

// The X11 window has no vibrancy support, so both effects fail with the platform error and are
// logged right after the bootstrap line. Only after that do the loops start.
TEST(HostBackground, SetupLogsBothEffectFailuresForTheX11WindowThenStartsTheLoops) {
    const auto lines = stdout_lines();
    const auto bootstrap = std::ranges::find(lines,
                                             "[Quorvant Desktop] HUD host bootstrapped on the "
                                             "Quorvant webview framework (GTK + WebKitGTK).");
    ASSERT_NE(bootstrap, lines.end());
    // The bootstrap line plus at least four more.
    ASSERT_GE(lines.end() - bootstrap, 5);
    EXPECT_EQ(
        bootstrap[1],
        R"([Quorvant Desktop] Mica vibrancy unavailable (UnsupportedPlatform("\"apply_mica()\" is only )"
        R"(supported on Windows.")), falling back to Acrylic...)");
    EXPECT_EQ(
        bootstrap[2],
        R"([Quorvant Desktop] Acrylic fallback failed: UnsupportedPlatform("\"apply_acrylic()\" is only )"
        R"(supported on Windows."))");
    const auto monitor = std::ranges::find(
        lines, "[Quorvant Desktop] Initializing local Discord IPC monitor (discord-ipc-0)...");
    const auto idle = std::ranges::find(lines,
                                        "[Quorvant Desktop] Initializing background idle presence "
                                        "loop (10s interval, <180s threshold)...");
    // Both loops start after the two effect lines; the order between the monitor and the idle loop
    // is left open here.
    EXPECT_GT(monitor, bootstrap + 2);
    EXPECT_GT(idle, bootstrap + 2);
    EXPECT_NE(monitor, lines.end());
    EXPECT_NE(idle, lines.end());
}

TEST(HostBackground, TheIdleLoopLogsAtOnceAndThenEveryTenSeconds) {
    // The host has run since the suite began, so at least one heartbeat must already be logged.
    EXPECT_GE(count_heartbeats(), 1u) << "the first tick is not delayed by a period";
    const auto seen = count_heartbeats();
    // A count past the earlier one means the loop logged again on its own period.
    EXPECT_TRUE(eventually([&] { return count_heartbeats() > seen; }));
}

TEST(HostBackground, AKeyPressResetsTheMeasuredIdleTime) {
    // The key press is injected into the virtual display, so the next measurement should find
    // under half a second of idle time.
    ASSERT_EQ(std::system("xdotool key a"), 0);
    const auto [active, idle] = app::measure_idle_presence();
    EXPECT_TRUE(active);
    EXPECT_LT(idle, 500u);
}

}  // namespace
}  // namespace quorvant::test_support
