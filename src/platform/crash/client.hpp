#pragma once
// The crash-reporting client: `init` binds one client to the process, captures fatal errors
// (the fatal hook chain and std::terminate) and sends every event as an envelope from a thread
// of its own. Releasing the returned `Guard` closes the client within its shutdown timeout.

#include "platform/crash/event.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvant::crash {

// Returns the event to send, or nothing to drop it. Runs on the capturing thread.
using BeforeSend = std::function<std::optional<Event>(Event)>;

struct Options {
    std::string release;
    BeforeSend before_send;
    double sample_rate = 1.0;
    std::size_t max_breadcrumbs = 100;
    std::chrono::milliseconds shutdown_timeout{2000};
    bool debug = false;  // transport diagnostics on standard error
};

class Client;

class Guard {
public:
    Guard(Guard&& other) noexcept;
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // Closes the client: queued envelopes get up to the shutdown timeout, then are dropped.
    ~Guard();

private:
    friend std::expected<Guard, std::string> init(std::string_view dsn_text, Options options);
    explicit Guard(std::shared_ptr<Client> client);
    void close() noexcept;

    std::shared_ptr<Client> client_;
};

// Parses `dsn_text` as given (no trimming) and binds a new client as the process's crash
// reporter, replacing any earlier one. The error is the DSN parser's reason.
std::expected<Guard, std::string> init(std::string_view dsn_text, Options options);

// Both do nothing while no client is bound.
void add_breadcrumb(std::string category, std::string message);
void capture_message(std::string message, std::string level);

// Waits until the bound client has nothing queued or in flight, at most `timeout`; true when
// it drained (also when no client is bound).
bool flush(std::chrono::milliseconds timeout);

}  // namespace quorvant::crash
