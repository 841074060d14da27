/*
 * Serves HTTP on a loopback port the kernel picks. One thread accepts connections and starts a
 * thread for each one. Each connection thread reads a single request, records it under the shared
 * mutex and wakes any waiters. It then answers, closes without answering or holds the connection,
 * according to the mode. Every blocking wait also watches the stop pipe. The destructor writes to
 * that pipe, which unblocks them all, and then joins every thread.
 */
#include "support/loopback_http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace quorvant::test_support {
namespace {

// std::tolower on unsigned char folds ASCII letters; header lookups rely on this for
// case-insensitivity.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Strips only spaces and tabs, the white space allowed around header names and values.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::system_error socket_error(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

const char* reason_phrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // Any status not listed gets the phrase "Status".
    default:
        return "Status";
    }
}

}  // namespace

// A missing header and an empty one both give an empty string.
std::string RecordedRequest::header(std::string_view name) const {
    const auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

// Held in a single heap object whose address the threads capture, so it stays put while they run.
struct LoopbackHttpServer::State {
    int listener = -1;
    int stop_pipe[2] = {-1, -1};  // readable once the server stops
    std::uint16_t port = 0;

    // Mutable so that the const members requests() and wait_for_requests() can lock.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Mode mode = Mode::Answer;
    Reply reply;
    std::vector<RecordedRequest> requests;
    std::vector<std::thread> connections;
    std::thread acceptor;

    // Also runs when the constructor throws partway through, closing whatever it had opened.
    ~State() {
        for (int fd : {listener, stop_pipe[0], stop_pipe[1]})
            if (fd >= 0) ::close(fd);
    }

    // Waits for `fd` to be readable; false when the server stops first.
    bool wait_readable(int fd, int timeout_ms = -1) const {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, 2, timeout_ms);
            if (ready < 0 && errno == EINTR) continue;
            // A readable stop pipe wins even when `fd` is also ready; a timeout or error also
            // gives false.
            if (ready <= 0 || (fds[1].revents != 0)) return false;
            return true;
        }
    }

    // Sleeps for `delay` unless the server stops; false when it stopped.
    bool sleep_unless_stopped(std::chrono::milliseconds delay) const {
        pollfd fd{stop_pipe[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(delay.count()));
        // 0 means the delay passed with no stop byte; a zero delay checks without waiting.
        return ready == 0;
    }

    void accept_loop() {
        for (;;) {
            if (!wait_readable(listener)) return;
            const int client = ::accept(listener, nullptr, nullptr);
            // A failed accept is ignored and the loop waits again.
            if (client < 0) continue;
            // Locked because the destructor swaps `connections` out under the same mutex.
            std::lock_guard lock(mutex);
            // The connection thread owns `client` and closes it after serve returns.
            connections.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }

    // Reads one request; nothing when the peer closed, the server stopped or it is malformed.
    std::optional<RecordedRequest> read_request(int fd) const {
        std::string data;
        char buffer[8192];
        auto fill = [&]() -> bool {
            if (!wait_readable(fd)) return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<std::size_t>(n));
            return true;
        };
        // Reads until the blank line that ends the head; bytes past it are the start of the body.
        std::size_t head_end;
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::nullopt;

        RecordedRequest request;
        std::string_view head(data.data(), head_end);
        const auto line_end = head.find("\r\n");
        const std::string_view request_line = head.substr(0, line_end);
        const auto first_space = request_line.find(' ');
        const auto second_space = request_line.find(' ', first_space + 1);
        // The request line needs two spaces, separating method, target and version.
        if (first_space == std::string_view::npos || second_space == std::string_view::npos)
            return std::nullopt;
        request.method = std::string(request_line.substr(0, first_space));
        request.target =
            std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
        // A head with no CRLF is a request line alone, with no headers.
        std::string_view rest =
            line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
        while (!rest.empty()) {
            const auto end = rest.find("\r\n");
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
            const auto colon = line.find(':');
            // Lines without a colon are skipped; a repeated name keeps its last value.
            if (colon == std::string_view::npos) continue;
            request.headers[lower(trim(line.substr(0, colon)))] =
                std::string(trim(line.substr(colon + 1)));
        }

        // Sends an interim 100 Continue so that a client waiting for it sends the body.
        if (lower(request.header("expect")) == "100-continue") {
            constexpr std::string_view GO_ON = "HTTP/1.1 100 Continue\r\n\r\n";
            ::send(fd, GO_ON.data(), GO_ON.size(), MSG_NOSIGNAL);
        }

        // head_end + 4 skips the CRLFCRLF.
        std::string body = data.substr(head_end + 4);
        // Chunked encoding takes precedence over Content-Length.
        if (lower(request.header("transfer-encoding")).find("chunked") != std::string::npos) {
            // Decodes chunk by chunk, reading more whenever the next piece is not there yet.
            std::string decoded;
            std::size_t pos = 0;
            // Traced with "5\r\nhello\r\n0\r\n\r\n": size 5 is read at 0 and the chunk starts at
            // 3, so "hello" ends at pos 10; size 0 then needs the buffer to reach 15 bytes and
            // stops.
            for (;;) {
                std::size_t size_end;
                while ((size_end = body.find("\r\n", pos)) == std::string::npos) {
                    if (!wait_readable(fd)) return std::nullopt;
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) return std::nullopt;
                    body.append(buffer, static_cast<std::size_t>(n));
                }
                std::size_t size = 0;
                // Parsing stops at the first non-hex character, so anything after the size up to
                // CRLF is ignored.
                const auto [ptr, ec] =
                    std::from_chars(body.data() + pos, body.data() + size_end, size, 16);
                if (ec != std::errc{} || ptr == body.data() + pos) return std::nullopt;
                const std::size_t chunk_start = size_end + 2;
                // Waits until the chunk data and its closing CRLF are all buffered.
                while (body.size() < chunk_start + size + 2) {
                    if (!wait_readable(fd)) return std::nullopt;
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) return std::nullopt;
                    body.append(buffer, static_cast<std::size_t>(n));
                }
                if (size == 0) break;  // trailers are not expected from test clients
                decoded.append(body, chunk_start, size);
                pos = chunk_start + size + 2;
            }
            request.body = std::move(decoded);
        } else {
            std::size_t length = 0;
            const std::string value = request.header("content-length");
            // A missing or non-numeric length leaves 0, so no body is read.
            std::from_chars(value.data(), value.data() + value.size(), length);
            while (body.size() < length) {
                if (!wait_readable(fd)) return std::nullopt;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) return std::nullopt;
                body.append(buffer, static_cast<std::size_t>(n));
            }
            // Bytes past the length are dropped; each connection carries one request.
            body.resize(length);
            request.body = std::move(body);
        }
        return request;
    }

    void serve(int fd) {
        auto request = read_request(fd);
        if (!request) return;
        Mode current_mode;
        Reply current_reply;
        {
            std::lock_guard lock(mutex);
            // The request is recorded before any answer and waiters are notified, so
            // wait_for_requests wakes even in modes that never reply.
            requests.push_back(std::move(*request));
            // Mode and reply are copied under the lock, so a concurrent set_reply cannot change an
            // answer already under way.
            current_mode = mode;
            current_reply = reply;
            changed.notify_all();
        }
        switch (current_mode) {
        // The connection closes with no status line.
        case Mode::CloseWithoutAnswer:
            return;
        case Mode::NeverAnswer:
            // Holds the connection open until the destructor writes the stop byte.
            wait_readable(stop_pipe[0]);
            return;
        case Mode::Answer:
            break;
        }
        // A delay cut short by the stop sends no reply.
        if (!sleep_unless_stopped(current_reply.delay)) return;
        std::string response = "HTTP/1.1 " + std::to_string(current_reply.status) + " " +
                               reason_phrase(current_reply.status) + "\r\n";
        response += "Content-Type: " + current_reply.content_type + "\r\n";
        response += "Content-Length: " + std::to_string(current_reply.body.size()) + "\r\n";
        for (const auto& [name, value] : current_reply.headers)
            response += name + ": " + value + "\r\n";
        response += "Connection: close\r\n\r\n";
        response += current_reply.body;
        std::string_view remaining = response;
        while (!remaining.empty()) {
            const ssize_t n = ::send(fd, remaining.data(), remaining.size(), MSG_NOSIGNAL);
            // MSG_NOSIGNAL turns a peer that has gone away into an error instead of SIGPIPE.
            if (n <= 0) return;
            remaining.remove_prefix(static_cast<std::size_t>(n));
        }
        // Lets the client read the answer before the close.
        ::shutdown(fd, SHUT_WR);
        char sink[256];
        // Drains the client until it closes, the server stops or it stays silent for 1 s.
        while (wait_readable(fd, 1000) && ::recv(fd, sink, sizeof sink, 0) > 0) {
        }
    }
};

// The pipe comes first and the thread last, so a throw leaves no running thread and ~State closes
// what was opened.
LoopbackHttpServer::LoopbackHttpServer() : state_(std::make_unique<State>()) {
    if (::pipe2(state_->stop_pipe, O_CLOEXEC) != 0) throw socket_error("pipe");
    state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state_->listener < 0) throw socket_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back.
    address.sin_port = 0;
    if (::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw socket_error("bind");
    if (::listen(state_->listener, 64) != 0) throw socket_error("listen");
    socklen_t length = sizeof address;
    if (::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw socket_error("getsockname");
    state_->port = ntohs(address.sin_port);
    // A raw State pointer is safe to capture because the destructor joins before state_ is freed.
    state_->acceptor = std::thread([state = state_.get()] { state->accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    const char stop = 's';
    // The byte is never read, so the pipe stays readable and every current and later wait sees the
    // stop.
    [[maybe_unused]] const auto written = ::write(state_->stop_pipe[1], &stop, 1);
    state_->acceptor.join();
    // Swapped under the lock and joined outside it, because connection threads take the mutex in
    // serve. The acceptor has already been joined, so no new threads can be added.
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(state_->mutex);
        connections.swap(state_->connections);
    }
    for (auto& connection : connections) connection.join();
}

std::uint16_t LoopbackHttpServer::port() const { return state_->port; }

std::string LoopbackHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(state_->port);
}

void LoopbackHttpServer::set_mode(Mode mode) {
    std::lock_guard lock(state_->mutex);
    state_->mode = mode;
}

void LoopbackHttpServer::set_reply(Reply reply) {
    std::lock_guard lock(state_->mutex);
    state_->reply = std::move(reply);
}

// Returns a copy taken under the lock.
std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

bool LoopbackHttpServer::wait_for_requests(std::size_t count,
                                           std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    // Returns at once if `count` is already reached, and false if it is not reached within the
    // timeout.
    return state_->changed.wait_for(lock, timeout,
                                    [&] { return state_->requests.size() >= count; });
}

}  // namespace quorvant::test_support
