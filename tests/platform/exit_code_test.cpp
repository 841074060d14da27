/*
 * Checks that exit_code_of returns the body's own result when it ends normally, and 101 for
 * anything that escapes it, with exactly one fatal report carrying the expected message.
 * ReportedFatals installs a recording hook for the life of each case, so every case's reports are
 * captured on their own.
 */
#include "platform/fatal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvant::platform {
namespace {

// The fatal reports made while it lives, in place of the report on standard error.
class ReportedFatals {
public:
    // set_fatal_hook hands back the hook it replaces, which the destructor puts back, so each
    // recorder leaves the previous hook in place once it goes.
    ReportedFatals()
        : previous_(
              set_fatal_hook([this](const FatalInfo& info) { messages.push_back(info.message); })) {
    }
    ~ReportedFatals() { set_fatal_hook(previous_); }
    std::vector<std::string> messages;

private:
    FatalHook previous_;
};

struct ExitCase {
    const char* story;
    std::function<int()> body;
    int code;
    std::vector<std::string> reports;
};

TEST(ExitCodeOf, AnythingThatEscapesIsReportedOnceAndEndsWith101) {
    const ExitCase cases[] = {
        {"a normal end", [] { return 7; }, 7, {}},
        {"a fatal error, reported where it was raised",
         []() -> int { fatal("raised inside"); },
         101,
         {"raised inside"}},
        {"a standard exception",
         []() -> int { throw std::runtime_error("escaped"); },
         101,
         {"escaped"}},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, 101, {std::bad_alloc().what()}},
        {"not a standard exception",
         []() -> int { throw 42; },
         101,
         {"an exception that is not a std::exception escaped start-up"}},
    };
    // Each case gets a fresh recorder, so its messages never carry into the next; the thrown int
    // has no what(), so its report is a fixed message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.story);
        ReportedFatals reported;
        EXPECT_EQ(exit_code_of(c.body), c.code);
        EXPECT_EQ(reported.messages, c.reports);
    }
}

}  // namespace
}  // namespace quorvant::platform
