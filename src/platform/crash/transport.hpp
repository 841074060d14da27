#pragma once
// The sending side of the client: a queue of envelopes and one thread of its own that posts
// them with libcurl. Closing is bounded: whatever is still queued or in flight at the deadline
// is abandoned, so a dead or silent collector never holds the caller up.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace quorvant::crash {

struct TransportConfig {
    std::string url;
    std::string auth_header;  // value of X-Sentry-Auth
    std::string user_agent;
    std::string proxy;  // empty: connect directly
    bool verify_tls = true;
    bool debug = false;
    std::size_t max_queue = 64;
    // Bound of one request while the transport is open; closing cuts it shorter.
    std::chrono::milliseconds request_timeout{30000};
};

// The client's own diagnostics on standard error, written only when `enabled`.
void debug_line(bool enabled, const std::string& line);

class Transport {
public:
    explicit Transport(TransportConfig config);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // False when the envelope was dropped: queue full, collector asked for a pause, or closed.
    bool send(std::string envelope);
    // Waits until nothing is queued or in flight, or `timeout` has passed; true when drained.
    bool flush(std::chrono::milliseconds timeout);
    // Takes no more envelopes, gives the queued ones until `timeout`, then drops what is left and
    // ends the sending thread. Returns within `timeout` plus a few milliseconds.
    void close(std::chrono::milliseconds timeout);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace quorvant::crash
