// Runs under a virtual X display: the idle time grows while nothing happens and drops back when
// a key press is injected.

#include "platform/idle/idle_input.hpp"
#include "support/waiting.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace quorvant::platform {
namespace {

std::uint64_t idle_now() {
    const auto ticks = read_input_ticks();
    if (!ticks) ADD_FAILURE() << "no idle time on DISPLAY";
    return ticks ? idle_from_ticks(ticks->now, ticks->last_input) : 0;
}

TEST(X11Idle, AKeyPressBringsTheIdleTimeBackNearZero) {
    ASSERT_EQ(std::system("xdotool key a"), 0);
    // The server's clock is the judge, and a loaded machine can run it behind ours: wait for it.
    ASSERT_TRUE(quorvant::test_support::eventually([] { return idle_now() >= 1000u; },
                                                   quorvant::test_support::PATIENCE,
                                                   std::chrono::milliseconds(100)));

    // Back below the second it had just reached; how near zero depends on how soon a busy
    // machine lets this thread read it after the press.
    ASSERT_EQ(std::system("xdotool key a"), 0);
    EXPECT_LT(idle_now(), 1000u);
}

TEST(X11Idle, ReadsFromSeveralThreadsAtOnce) {
    std::vector<std::thread> readers;
    std::atomic<int> read{0};
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&read] {
            for (int j = 0; j < 20; ++j)
                if (read_input_ticks()) ++read;
        });
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(read.load(), 160);
}

}  // namespace
}  // namespace quorvant::platform
