// The log's line writer when the stream takes less than it is given, and its repeated notices
// under threads. A program of its own: a test here points standard output at a file whose size
// limit says how much more it takes, and no other thread may write meanwhile.

#include "platform/log.hpp"
#include "support/captured_streams.hpp"
#include "support/lines.hpp"
#include "support/piped_stdout.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::platform {
namespace {

using test_support::lines_of;

// Standard output as a file that takes only as many more bytes as the test allows: under the
// file size limit a write goes out in part, cut at the very byte the test chose, and a write at
// the limit takes nothing. The limit holds for every file of the process, so the test reads
// nothing back, and reports nothing, before giving the stream back.
class MeteredStdout {
public:
    MeteredStdout() {
        if (::getrlimit(RLIMIT_FSIZE, &unlimited_) != 0) throw std::runtime_error("no size limit");
        // Past the limit a write would otherwise end the process.
        ::signal(SIGXFSZ, SIG_IGN);
    }
    ~MeteredStdout() { give_back(); }
    MeteredStdout(const MeteredStdout&) = delete;
    MeteredStdout& operator=(const MeteredStdout&) = delete;

    // From now on the stream takes `bytes` more, then nothing.
    void take(std::size_t bytes) {
        struct stat status {};
        ::fstat(STDOUT_FILENO, &status);
        rlimit limit = unlimited_;
        limit.rlim_cur = static_cast<rlim_t>(status.st_size) + bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("no size limit");
    }
    void take_all() { ::setrlimit(RLIMIT_FSIZE, &unlimited_); }

    // Standard output back where it was; gives all the file took.
    std::string give_back() {
        take_all();
        ::signal(SIGXFSZ, SIG_DFL);
        return captured_.give_back();
    }

private:
    rlimit unlimited_{};
    test_support::CapturedStreams captured_;
};

struct LostLines {
    const char* name;
    int lost;
    const char* said;
};

void PrintTo(const LostLines& lost, std::ostream* out) { *out << lost.name; }

class LinesTheStreamDidNotTake : public testing::TestWithParam<LostLines> {};

// From the second lost line on, the count line is tried first and does not fit either: the
// count it would have said is kept, not forgotten.
TEST_P(LinesTheStreamDidNotTake, AreSaidInOneLineBeforeTheNext) {
    MeteredStdout out;
    out.take(0);
    for (int i = 0; i < GetParam().lost; ++i) write_stdout_line("lost");
    out.take_all();
    write_stdout_line("next");
    EXPECT_EQ(lines_of(out.give_back()), (std::vector<std::string>{GetParam().said, "next"}));
}

INSTANTIATE_TEST_SUITE_P(
    Log, LinesTheStreamDidNotTake,
    testing::Values(LostLines{"One", 1, "[Quorvant Desktop] 1 log line could not be written"},
                    LostLines{"ThreeWhileTheCountLineDidNotFit", 3,
                              "[Quorvant Desktop] 3 log lines could not be written"}),
    [](const testing::TestParamInfo<LostLines>& info) { return info.param.name; });

// A count line that goes out in part is finished before anything else, like the rest of any
// line, and only then are the lines it counts taken as said: the line lost meanwhile is counted
// on its own, and a later line's rest takes nothing off the count.
TEST(Log, ACountLineThatWentOutInPartIsFinishedAndOnlyThenForgotten) {
    MeteredStdout out;
    out.take(0);
    write_stdout_line("lost while nothing went out");
    out.take(10);  // part of the count line
    write_stdout_line("lost behind the count line's rest");
    out.take_all();
    write_stdout_line("after the count lines");
    out.take(3);
    write_stdout_line("a line that went out in part");
    out.take_all();
    write_stdout_line("last");
    EXPECT_EQ(lines_of(out.give_back()),
              (std::vector<std::string>{"[Quorvant Desktop] 1 log line could not be written",
                                        "[Quorvant Desktop] 1 log line could not be written",
                                        "after the count lines", "a line that went out in part",
                                        "last"}));
}

using namespace std::chrono_literals;

std::string numbered(int i) { return "line " + std::to_string(i); }

// A line far longer than the pipe holds goes out a page at a time as the reader takes it, and the
// lines written meanwhile wait behind it rather than being lost.
TEST(Log, AReaderThatReadsSlowlyGetsEveryLineInOrder) {
    constexpr int LINES = 300;
    const std::string huge(1024 * 1024, 'x');
    const auto dropped_before = dropped_stdout_lines();
    std::string received;
    {
        test_support::PipedStdout out(4096);
        std::jthread writer([&] {
            write_stdout_line(huge);
            for (int i = 0; i < LINES; ++i) write_stdout_line(numbered(i));
        });
        const std::string last = numbered(LINES - 1) + "\n";
        received =
            out.read_until([&](const std::string& text) { return text.ends_with(last); }, 1ms, 60s);
        writer.join();
        received += out.give_back();
    }
    const std::vector<std::string> lines = lines_of(received);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front() == huge)
        << "the long line came out as " << lines.front().size() << " bytes";
    std::vector<std::string> later;
    for (int i = 0; i < LINES; ++i) later.push_back(numbered(i));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), later);
    EXPECT_EQ(dropped_stdout_lines(), dropped_before);
}

// Once the reader takes lines again, the count of those it missed goes out without waiting for
// another line: it follows the lines that did go out, in order.
TEST(Log, AStalledReaderIsToldHowManyLinesItMissedOnceItReads) {
    constexpr int LINES = 10000;  // far more than the pipe and the lines waiting behind it hold
    const auto dropped_before = dropped_stdout_lines();
    std::string received;
    {
        test_support::PipedStdout out(4096);
        for (int i = 0; i < LINES; ++i) write_stdout_line(numbered(i));
        received = out.read_until(
            [](const std::string& text) {
                return text.ends_with(" log lines could not be written\n");
            },
            1ms, 60s);
        received += out.give_back();
    }
    std::vector<std::string> lines = lines_of(received);
    ASSERT_FALSE(lines.empty());
    const std::string count = lines.back();
    lines.pop_back();
    const auto missed = static_cast<std::uint64_t>(LINES) - lines.size();
    EXPECT_EQ(count,
              std::string(LOG_PREFIX) + std::to_string(missed) + " log lines could not be written");
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], numbered(static_cast<int>(i)));
    EXPECT_EQ(dropped_stdout_lines() - dropped_before, missed);
}

// The number a count line of the test's notice carries, or nothing for another line.
std::optional<std::uint64_t> repeats_in(std::string_view line) {
    constexpr std::string_view PREFIX = "[test] ";
    if (!line.starts_with(PREFIX)) return std::nullopt;
    line.remove_prefix(PREFIX.size());
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), count);
    if (error != std::errc{}) return std::nullopt;
    const std::string_view rest(end, line.data() + line.size() - end);
    if (rest != (count == 1 ? " more repeat" : " more repeats")) return std::nullopt;
    return count;
}

// Its last repeats have no later line to go out before: they are said as the notice goes.
TEST(RepeatedNotice, ACountNotYetSaidIsSaidWhenTheNoticeGoesAway) {
    test_support::CapturedStreams streams;
    {
        RepeatedNotice notice(LogStream::Stdout, "[test] ", "more repeat", "more repeats");
        notice.say("[test] the notice");
        notice.say("[test] the notice");
    }
    write_stdout_line("after");
    EXPECT_EQ(lines_of(streams.give_back()),
              (std::vector<std::string>{"[test] the notice", "[test] 1 more repeat", "after"}));
}

// The other notice's first line is a line of the log like any other, on either stream.
TEST(RepeatedNotice, ACountGoesOutBeforeAnotherNoticesFirstLine) {
    test_support::CapturedStreams streams;
    {
        RepeatedNotice repeated(LogStream::Stdout, "[test] ", "more repeat", "more repeats");
        RepeatedNotice other(LogStream::Stderr, "[other] ", "more other", "more others");
        for (int i = 0; i < 3; ++i) repeated.say("[test] the notice");
        other.say("[other] the first");
    }
    EXPECT_EQ(lines_of(streams.give_back()),
              (std::vector<std::string>{"[test] the notice", "[test] 2 more repeats",
                                        "[other] the first"}));
}

// Threads that all start on one notice at once, while writing lines of their own to the other
// stream: the notice's line comes out once and before any count of it, and the counts add up
// to every repeat, the last said when the notice goes away. The race is at the start, so it is
// run afresh a number of times.
TEST(RepeatedNotice, FromManyThreadsItsLineComesFirstAndItsCountsAddUp) {
    constexpr int ROUNDS = 200;
    constexpr int THREADS = 8;
    constexpr int TIMES = 20;
    const std::string noticed = "[test] the notice";
    for (int round = 1; round <= ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test_support::CapturedStreams streams;
        {
            RepeatedNotice notice(LogStream::Stderr, "[test] ", "more repeat", "more repeats");
            std::latch start(THREADS);
            std::vector<std::jthread> threads;
            for (int t = 0; t < THREADS; ++t)
                threads.emplace_back([&] {
                    start.arrive_and_wait();
                    for (int i = 0; i < TIMES; ++i) {
                        notice.say(noticed);
                        write_stdout_line("other");
                    }
                });
        }
        const std::vector<std::string> lines = lines_of(streams.give_back());

        int notices = 0;
        int others = 0;
        std::uint64_t repeats = 0;
        for (const std::string& line : lines) {
            if (line == noticed) {
                ++notices;
            } else if (const auto count = repeats_in(line)) {
                EXPECT_EQ(notices, 1) << "a count before the notice's own line";
                repeats += *count;
            } else {
                EXPECT_EQ(line, "other");
                ++others;
            }
        }
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(others, THREADS * TIMES);
        EXPECT_EQ(repeats, THREADS * TIMES - 1U);
    }
}

}  // namespace
}  // namespace quorvant::platform
