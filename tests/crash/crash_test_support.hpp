#pragma once
// What the crash tests share: reading an envelope the collector received and a clean
// environment for the client to read.

#include "redact_ids.hpp"
#include "support/loopback_http_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace quorvant::crash::test {

struct ReceivedEnvelope {
    nlohmann::json header;
    nlohmann::json item;
    nlohmann::json event;
    std::size_t payload_size = 0;
};

inline ReceivedEnvelope read_envelope(const std::string& body) {
    ReceivedEnvelope out;
    const auto first = body.find('\n');
    const auto second = body.find('\n', first + 1);
    EXPECT_NE(second, std::string::npos) << body;
    if (second == std::string::npos) return out;
    out.header = nlohmann::json::parse(body.substr(0, first));
    out.item = nlohmann::json::parse(body.substr(first + 1, second - first - 1));
    std::string payload = body.substr(second + 1);
    if (!payload.empty() && payload.back() == '\n') payload.pop_back();
    out.payload_size = payload.size();
    out.event = nlohmann::json::parse(payload);
    return out;
}

inline void clear_client_environment() {
    for (const char* name : {"SENTRY_ENVIRONMENT", "SSL_VERIFY", "HTTP_PROXY", "http_proxy",
                             "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        ::unsetenv(name);
}

inline std::string dsn_for(const test_support::LoopbackHttpServer& server,
                           const char* project = "42") {
    return "http://abc123@127.0.0.1:" + std::to_string(server.port()) + "/" + project;
}

}  // namespace quorvant::crash::test
