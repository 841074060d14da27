// Standard output as a pipe that nobody reads: the host's log lines must not stall anything,
// and the lines lost are said once a reader is back.

#include "app/heartbeat.hpp"
#include "commands/memory_host.hpp"
#include "heartbeat/running_loops.hpp"
#include "platform/log.hpp"
#include "support/lines.hpp"
#include "support/piped_stdout.hpp"
#include "support/waiting.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::test_support {
namespace {

using namespace std::chrono_literals;

// Points standard output at a pipe whose reader never reads, until destroyed.
class UnreadStdout {
public:
    UnreadStdout() {
        if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(pipe_[1], STDOUT_FILENO);
    }
    ~UnreadStdout() {
        // Should a writer be stuck in the pipe after all, reading frees it so the test can end.
        std::thread reader([fd = pipe_[0]] {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        ::close(pipe_[1]);
        if (stuck_) stuck_->join();
        reader.join();
        ::close(pipe_[0]);
    }
    // A thread that may be stuck writing; joined once the pipe is being read.
    void keep(std::thread& thread) { stuck_ = &thread; }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::thread* stuck_ = nullptr;
};

TEST(UnreadStandardOutput, CommandsAreAnsweredHeartbeatsGoOnAndLostLinesAreCounted) {
    constexpr int COMMANDS = 3000;
    MemoryHost host({hidden_topmost_window("hud")});
    Recorded<int> voice;
    Recorded<int> presence;
    host.handle().listen(std::string(app::DISCORD_LOCAL_VOICE_EVENT),
                         [&voice](std::string_view) { voice.add(0); });
    host.handle().listen(std::string(app::PRESENCE_HEARTBEAT_EVENT),
                         [&presence](std::string_view) { presence.add(0); });
    const auto dropped_before = platform::dropped_stdout_lines();

    std::thread caller;
    std::atomic<int> answered{0};
    int answered_in_time = 0;
    bool voice_went_on = false;
    bool presence_went_on = false;
    RunningLoops loops(host.handle());
    {
        UnreadStdout unread;
        // Each toggle logs a line; a few thousand lines are more than a pipe holds.
        caller = std::thread([&] {
            for (int i = 0; i < COMMANDS; ++i)
                if (host.invoke("toggle_streamer_mode", "{}")) ++answered;
        });
        unread.keep(caller);
        // Checked once standard output is back: the test's own report would go into the pipe.
        eventually([&] { return answered.load() == COMMANDS; }, 60s);
        answered_in_time = answered.load();
        // The idle loop logs on every tick; both loops keep their rhythm all the same.
        voice_went_on = voice.wait_for_count(voice.count() + 5);
        presence_went_on = presence.wait_for_count(presence.count() + 5);
    }
    EXPECT_EQ(answered_in_time, COMMANDS);
    EXPECT_TRUE(voice_went_on);
    EXPECT_TRUE(presence_went_on);
    EXPECT_GT(platform::dropped_stdout_lines(), dropped_before);
}

// The number a line saying how many lines were dropped carries, or nothing for another line.
std::optional<std::uint64_t> dropped_count_in(const std::string& line) {
    const std::string_view rest =
        std::string_view(line).substr(std::min(line.size(), platform::LOG_PREFIX.size()));
    if (!line.starts_with(platform::LOG_PREFIX)) return std::nullopt;
    const std::string_view says = rest.starts_with("1 ") ? " log line could not be written"
                                                         : " log lines could not be written";
    if (!rest.ends_with(says)) return std::nullopt;
    const std::string_view digits = rest.substr(0, rest.size() - says.size());
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return count;
}

struct Burst {
    const char* name;
    // The length of the lines that two threads write beside the commands' own.
    std::size_t line_length;
};

void PrintTo(const Burst& burst, std::ostream* out) {
    *out << burst.name << " (" << burst.line_length << "-byte lines)";
}

class DroppedLines : public testing::TestWithParam<Burst> {};

// The reader stalls through a burst of commands and of lines from other threads, then takes all
// the pipe holds; the next line is preceded by one saying how many were lost. No line comes out
// cut or mixed, and the counts said add up to what the reader never got.
TEST_P(DroppedLines, AreSaidOnceTheReaderIsBackAndAddUpToWhatWasLost) {
    constexpr int COMMANDS = 2000;  // even, so streamer mode ends as it began
    constexpr int WRITERS = 2;
    constexpr int LINES_PER_WRITER = 1000;
    MemoryHost host({hidden_topmost_window("hud")});
    std::set<std::string> sent_texts = {"[Quorvant Desktop] Streamer Mode is now: ON",
                                        "[Quorvant Desktop] Streamer Mode is now: OFF",
                                        "[Quorvant Desktop] after the reader came back"};
    for (int w = 0; w < WRITERS; ++w)
        sent_texts.insert(std::string(GetParam().line_length, static_cast<char>('a' + w)));

    const std::string after = "[Quorvant Desktop] after the reader came back";
    const auto ends_with_line = [](const std::string& line) {
        return [end = line + "\n"](const std::string& text) { return text.ends_with(end); };
    };
    std::string received;
    {
        PipedStdout out(4 * 4096);
        // Whatever earlier tests left unsaid goes out here, into nothing this test counts.
        platform::log_line("settling");
        out.read_until(ends_with_line("[Quorvant Desktop] settling"), 1ms, 60s);

        std::vector<std::jthread> writers;
        writers.emplace_back([&host] {
            for (int i = 0; i < COMMANDS; ++i) host.invoke("toggle_streamer_mode", "{}");
        });
        for (int w = 0; w < WRITERS; ++w)
            writers.emplace_back([line = std::string(GetParam().line_length, 'a' + w)] {
                for (int i = 0; i < LINES_PER_WRITER; ++i) platform::write_stdout_line(line);
            });
        writers.clear();

        received = out.read_waiting();
        platform::log_line("after the reader came back");
        // What waited behind the lines the pipe held goes out as the reader reads.
        received += out.read_until(ends_with_line(after), 1ms, 60s);
        received += out.give_back();
    }

    const std::vector<std::string> lines = lines_of(received);
    std::uint64_t got = 0;
    std::uint64_t said_lost = 0;
    for (const std::string& line : lines) {
        if (const auto count = dropped_count_in(line)) {
            said_lost += *count;
        } else if (sent_texts.contains(line)) {
            ++got;
        } else {
            ADD_FAILURE() << "a line cut or mixed: " << line.substr(0, 80);
        }
    }
    const std::uint64_t sent = COMMANDS + WRITERS * LINES_PER_WRITER + 1;
    ASSERT_LT(got, sent) << "the pipe took every line: nothing was lost";
    EXPECT_EQ(said_lost, sent - got);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines.back(), after);
    EXPECT_TRUE(dropped_count_in(lines[lines.size() - 2])) << lines[lines.size() - 2];
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, DroppedLines,
    testing::Values(Burst{"ShorterThanTheCountLine", 30}, Burst{"Longer", 200},
                    // More than a pipe takes in one write, so lines go out in part.
                    Burst{"LongerThanAPipeWrite", 5000}),
    [](const testing::TestParamInfo<Burst>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::test_support
