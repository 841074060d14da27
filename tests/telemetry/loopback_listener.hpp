#pragma once
// A listening socket on 127.0.0.1 and an ephemeral port, for the telemetry tests' own servers.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvant::test_support {

struct LoopbackListener {
    int fd = -1;
    sockaddr_in address{};

    // Throws std::runtime_error naming `who` when it cannot listen.
    LoopbackListener(int backlog, const char* who) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, backlog) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error(std::string(who) + " cannot listen");
    }
    std::uint16_t port() const { return ntohs(address.sin_port); }
};

}  // namespace quorvant::test_support
