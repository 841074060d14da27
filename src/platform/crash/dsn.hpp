#pragma once
// The crash-report service's DSN: where envelopes go and the key that identifies the project.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvant::crash {

struct Dsn {
    std::string scheme;  // "http" or "https"
    std::string public_key;
    std::optional<std::string> secret_key;  // legacy "key:secret@" form only
    std::string host;                       // bracketed for IPv6 literals
    std::optional<std::uint16_t> port;
    std::string path;  // prefix before the project id: "" or e.g. "/sentry"
    std::string project_id;

    // The error is the parser's reason, e.g. "unsupported scheme \"ftp\"".
    static std::expected<Dsn, std::string> parse(std::string_view text);

    // <scheme>://<host>[:port][path]/api/<project>/envelope/
    std::string envelope_url() const;
    // The value of the X-Sentry-Auth header.
    std::string auth_header() const;
    // The DSN without its secret, as envelope headers carry it.
    std::string to_string() const;
};

}  // namespace quorvant::crash
