#include "platform/idle/idle_input.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace quorvant::platform {
namespace {

TEST(IdleFromTicks, IsTheUnsignedThirtyTwoBitDifference) {
    struct Case {
        std::uint32_t now;
        std::uint32_t last_input;
        std::uint64_t idle;
    };
    // One case a line reads best here.
    // clang-format off
    const Case cases[] = {
        {5000, 5000, 0},
        {180999, 1000, 179999},
        {181000, 1000, 180000},
        {181001, 1000, 180001},
        {256, 4294967040u, 512},  // the counter wrapped between the input and now
        {0, 1, 4294967295u},
        {4294967295u, 0, 4294967295u},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(idle_from_ticks(c.now, c.last_input), c.idle) << c.now << " - " << c.last_input;
}

// The test runs with DISPLAY naming a display that does not exist.
TEST(ReadInputTicks, GivesNothingWithoutADisplay) { EXPECT_FALSE(read_input_ticks().has_value()); }

// The host's loops read on threads that are never joined, and libX11 tears its locks down when
// the process ends. The flag is relaxed on purpose: it must not order the read before the exit
// itself, so that under the thread checker only the reader's own hand-over can.
TEST(ReadInputTicksDeathTest, TheProcessEndsCleanlyAfterAReadOnAThreadNeverJoined) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> read{false};
            std::thread([&read] {
                (void)read_input_ticks();
                read.store(true, std::memory_order_relaxed);
            }).detach();
            while (!read.load(std::memory_order_relaxed)) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvant::platform
