#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request it reads and answers
// as told (status and body, after a delay), never answers, or closes without answering.
// Every connection gets one request and one answer ("Connection: close").

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::test_support {

struct RecordedRequest {
    std::string method;
    std::string target;  // as sent: a path, or an absolute URL when sent to a proxy
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // chunked bodies are decoded

    // The value of header `name` (any case), or "" when absent.
    std::string header(std::string_view name) const;
};

class LoopbackHttpServer {
public:
    enum class Mode {
        Answer,              // reply with `Reply` after its delay
        NeverAnswer,         // read the request, then hold the connection open until destroyed
        CloseWithoutAnswer,  // read the request, then close the connection
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string content_type = "text/plain";
        std::chrono::milliseconds delay{0};
        std::vector<std::pair<std::string, std::string>> headers;  // extra response headers
    };

    // Listens on an ephemeral port right away; throws std::system_error when it cannot.
    LoopbackHttpServer();
    ~LoopbackHttpServer();  // closes open connections, joins every thread
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const;
    std::string base_url() const;  // "http://127.0.0.1:<port>"

    // Apply to connections accepted afterwards.
    void set_mode(Mode mode);
    void set_reply(Reply reply);

    std::vector<RecordedRequest> requests() const;
    // True once at least `count` requests have been recorded, false after `timeout`.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvant::test_support
