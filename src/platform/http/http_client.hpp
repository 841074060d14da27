#pragma once
// A one-shot HTTP client over libcurl: each client owns one fresh transfer on a fresh
// connection, verifies TLS against the system's roots, sends accept "*/*", follows up to 10
// redirects and honours the proxy environment (http_proxy, https_proxy, all_proxy, no_proxy, in
// either case). It reports the final response's head and never reads a body. Transfers run on
// one event-driven loop of the process, so any number may be in flight at once.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvant::platform {

struct HttpLimits {
    // A silent peer must not hold a caller for ever.
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{30'000};
    long max_redirects = 10;
};

struct HttpResponseHead {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpError {
    std::string text;
};

using HttpOutcome = std::expected<HttpResponseHead, HttpError>;
using HttpCompletion = std::move_only_function<void(HttpOutcome)>;

class HttpClient {
public:
    static std::expected<HttpClient, HttpError> create(HttpLimits limits = {});

    // POSTs `json_body` with content-type "application/json" and calls `done` once, on the
    // transfer loop's thread, when the final response's status line and headers have arrived
    // or the exchange has failed (name look-up, connection, TLS, proxy, redirect limit, time
    // limit). Returns at once. `done` must not block: other transfers wait for it.
    void post_json_async(std::string url, std::string json_body, HttpCompletion done);

    // The same, waiting for the outcome on the calling thread.
    HttpOutcome post_json(const std::string& url, const std::string& json_body);

private:
    struct EasyCleanup {
        void operator()(void* easy) const;
    };
    HttpClient(void* easy, HttpLimits limits) : easy_(easy), limits_(limits) {}

    std::unique_ptr<void, EasyCleanup> easy_;
    HttpLimits limits_;
};

}  // namespace quorvant::platform
