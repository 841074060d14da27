/*
 * Checks parse_semver against versions it must accept, with their parts and labels, and against
 * versions it must reject. The accepted cases include the largest 64-bit major number. The
 * rejected cases include leading zeros, missing or extra parts, surrounding spaces, empty labels
 * and empty label parts, invalid characters, and a number one past the 64-bit maximum. Each
 * rejection must carry a non-empty error message.
 */
#include "context/semver.hpp"

#include <gtest/gtest.h>

namespace quorvant::context {
namespace {

TEST(ParseSemver, AcceptsVersionsWithLabels) {
    struct Case {
        const char* text;
        std::uint64_t major, minor, patch;
        const char* pre;
        const char* build;
    };
    const Case cases[] = {
        {"0.1.0", 0, 1, 0, "", ""},
        {"1.2.3-alpha.1+build.5", 1, 2, 3, "alpha.1", "build.5"},
        {"1.0.0-0.3.7", 1, 0, 0, "0.3.7", ""},
        {"1.0.0-x-y-z.--", 1, 0, 0, "x-y-z.--", ""},
        {"1.0.0+0001", 1, 0, 0, "", "0001"},
        {"10.20.30-rc.1+exp.sha.5114f85", 10, 20, 30, "rc.1", "exp.sha.5114f85"},
        {"18446744073709551615.0.0", 18446744073709551615u, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto version = parse_semver(c.text);
        ASSERT_TRUE(version) << c.text << ": " << version.error();
        EXPECT_EQ(version->major, c.major) << c.text;
        EXPECT_EQ(version->minor, c.minor) << c.text;
        EXPECT_EQ(version->patch, c.patch) << c.text;
        EXPECT_EQ(version->pre, c.pre) << c.text;
        EXPECT_EQ(version->build, c.build) << c.text;
    }
}

TEST(ParseSemver, RejectsAnythingElse) {
    // The cases include "18446744073709551616.0.0", which is 2^64, one past the largest accepted
    // value, so overflow must be an error; "1.2.3-01" shows that a numeric pre-release part may
    // not have a leading zero.
    for (const char* text : {"",          "1",          "1.2",
                             "1.2.",      "1.2.3.4",    "01.2.3",
                             "1.02.3",    "1.2.03",     "v1.2.3",
                             " 1.2.3",    "1.2.3 ",     "1.2.3-",
                             "1.2.3+",    "1.2.3-01",   "1.2.3-a..b",
                             "1.2.3-a_b", "1.2.3+a..b", "1.2.3+é",
                             "-1.2.3",    "1.-2.3",     "18446744073709551616.0.0",
                             "1..3"}) {
        const auto version = parse_semver(text);
        EXPECT_FALSE(version) << '"' << text << '"';
        if (!version) {
            EXPECT_FALSE(version.error().empty()) << text;
        }
    }
}

}  // namespace
}  // namespace quorvant::context
