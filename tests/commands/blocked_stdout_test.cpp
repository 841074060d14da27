// Standard output as a pipe that nobody reads: the host's log lines must not stall anything.

#include "app/heartbeat.hpp"
#include "commands/memory_host.hpp"
#include "heartbeat/running_loops.hpp"
#include "platform/log.hpp"
#include "support/waiting.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace quorvant::test_support
