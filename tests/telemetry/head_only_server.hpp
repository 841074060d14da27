#pragma once
// A loopback server that answers every request with a response head announcing a large body,
// then sends nothing more and holds the connection until it is destroyed.

#include "telemetry/loopback_listener.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::test_support {

class HeadOnlyServer {
public:
    HeadOnlyServer() {
        const LoopbackListener listener(8, "head-only server");
        listener_ = listener.fd;
        port_ = listener.port();
        thread_ = std::thread([this] { serve(); });
    }
    ~HeadOnlyServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        for (int fd : open_) ::close(fd);
        ::close(listener_);
    }

    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/api/telemetry/report";
    }
    // Requests read so far; each is counted before its head goes out.
    int requests_read() const { return requests_read_.load(); }

private:
    void serve() {
        while (!stopping_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            open_.push_back(fd);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            ++requests_read_;
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000000\r\n\r\n";
            (void)!::write(fd, head.data(), head.size());
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_read_{0};
    std::vector<int> open_;
    std::thread thread_;
};

// A loopback port with nothing listening on it.
inline std::uint16_t refused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace quorvant::test_support
