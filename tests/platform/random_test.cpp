#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace quorvant::platform {
namespace {

// What the scripted source does on each call: a positive count gives that many bytes, a
// negative one fails with that errno; calls past the script's end fail with EIO.
std::deque<long> script;
int calls = 0;

ssize_t scripted_source(void* buffer, std::size_t length, unsigned int) {
    ++calls;
    const long next = script.empty() ? -EIO : script.front();
    if (!script.empty()) script.pop_front();
    if (next < 0) {
        errno = static_cast<int>(-next);
        return -1;
    }
    const std::size_t given = std::min(length, static_cast<std::size_t>(next));
    std::memset(buffer, 0xA5, given);
    return static_cast<ssize_t>(given);
}

struct RandomCase {
    const char* story;
    std::vector<long> results;
    bool fills;
    int calls;
    std::string reason;  // part of the error text when it does not fill
};

class FillRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(FillRandom, RetriesOnlyAnInterruptedCall) {
    const RandomCase& c = GetParam();
    script.assign(c.results.begin(), c.results.end());
    calls = 0;
    std::array<unsigned char, 16> bytes{};
    const auto filled = fill_random(bytes, scripted_source);
    EXPECT_EQ(filled.has_value(), c.fills);
    EXPECT_EQ(calls, c.calls);
    if (c.fills) {
        for (unsigned char byte : bytes) EXPECT_EQ(byte, 0xA5);
    } else {
        EXPECT_NE(filled.error().find(c.reason), std::string::npos) << filled.error();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillRandom,
    ::testing::Values(
        RandomCase{"at once", {16}, true, 1, ""},
        RandomCase{"interrupted twice", {-EINTR, -EINTR, 16}, true, 3, ""},
        RandomCase{"in short pieces", {5, -EINTR, 3, 8}, true, 4, ""},
        RandomCase{"not offered by the system", {-ENOSYS}, false, 1, std::strerror(ENOSYS)},
        RandomCase{"refused after a piece", {4, -EPERM}, false, 2, std::strerror(EPERM)},
        RandomCase{"no bytes and no error", {0}, false, 1, "no bytes"}),
    [](const auto& info) {
        std::string name = info.param.story;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(FillRandom, TheSystemSourceFillsTheBytes) {
    std::array<unsigned char, 64> bytes{};
    ASSERT_TRUE(fill_random(bytes).has_value());
    EXPECT_NE(bytes, (std::array<unsigned char, 64>{})) << "64 zero bytes are not random";
}

}  // namespace
}  // namespace quorvant::platform
