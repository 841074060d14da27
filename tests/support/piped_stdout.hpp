#pragma once
// Standard output as a pipe of a chosen size that the test reads when and as fast as it wants:
// not at all (a stalled reader), all it holds at once, or a page at a time with pauses (a slow
// one). Nothing may report to standard output before it is given back: it would go into the pipe.

#include "support/waiting.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace quorvant::test_support {

class PipedStdout {
public:
    explicit PipedStdout(int capacity) {
        if (::pipe2(pipe_, O_CLOEXEC) != 0 || ::fcntl(pipe_[0], F_SETPIPE_SZ, capacity) < 0 ||
            ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK) != 0)
            throw std::runtime_error("no pipe");
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(pipe_[1], STDOUT_FILENO);
    }
    ~PipedStdout() {
        give_back();
        ::close(pipe_[0]);
    }
    PipedStdout(const PipedStdout&) = delete;
    PipedStdout& operator=(const PipedStdout&) = delete;

    // What the pipe holds now.
    std::string read_waiting() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    // Reads at most a page at a time, pausing `pause` after each read, until all it read holds
    // `done` or `timeout` has passed; gives all it read.
    std::string read_until(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds pause, std::chrono::milliseconds timeout) {
        std::string text;
        eventually(
            [&] {
                char buffer[4096];
                if (const ssize_t n = ::read(pipe_[0], buffer, sizeof buffer); n > 0)
                    text.append(buffer, static_cast<std::size_t>(n));
                return done(text);
            },
            timeout, pause);
        return text;
    }

    // Standard output back where it was; gives what the pipe still holds.
    std::string give_back() {
        if (saved_ < 0) return {};
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
        ::close(pipe_[1]);
        return read_waiting();
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

}  // namespace quorvant::test_support
