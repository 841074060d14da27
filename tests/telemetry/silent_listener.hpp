#pragma once
// A loopback port that never completes a connection: its listener's accept queue is full with
// the server's own connections, so the system drops every further attempt to connect, and a
// client waits for its connect time limit.

#include "telemetry/loopback_listener.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvant::test_support {

class SilentListener {
public:
    SilentListener() {
        LoopbackListener listener(0, "silent listener");
        listener_ = listener.fd;
        port_ = listener.port();
        sockaddr_in address = listener.address;
        const socklen_t length = sizeof address;
        // Connect until one attempt stays unanswered: the queue is then full.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            fillers_.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 &&
                errno != EINPROGRESS)
                throw std::runtime_error("silent listener cannot fill its queue");
            pollfd connected{fd, POLLOUT, 0};
            if (::poll(&connected, 1, 300) == 0) return;
        }
        throw std::runtime_error("silent listener: the queue never filled");
    }
    ~SilentListener() {
        for (int fd : fillers_) ::close(fd);
        ::close(listener_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/r"; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace quorvant::test_support
