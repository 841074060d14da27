#include "platform/crash/dsn.hpp"

#include "platform/crash/client_name.hpp"

#include <algorithm>
#include <charconv>

namespace quorvant::crash {
namespace {

bool is_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Keys end up inside a comma-separated header, so only URL-unreserved characters pass.
bool is_unreserved(char c) { return is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool all_of(std::string_view text, bool (*pred)(char)) {
    return std::all_of(text.begin(), text.end(), pred);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

bool valid_host_name(std::string_view host) {
    return all_of(host, [](char c) { return is_alnum(c) || c == '-' || c == '.'; });
}

bool valid_ipv6_literal(std::string_view inner) {
    return !inner.empty() && all_of(inner, [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
               c == '.';
    });
}

}  // namespace

std::expected<Dsn, std::string> Dsn::parse(std::string_view text) {
    using std::unexpected;
    if (text.empty()) return unexpected("empty DSN");
    if (std::any_of(text.begin(), text.end(),
                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return unexpected("DSN contains white space or control characters");

    Dsn dsn;
    const auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) return unexpected("missing scheme");
    dsn.scheme = lower(text.substr(0, scheme_end));
    if (dsn.scheme != "http" && dsn.scheme != "https")
        return unexpected("unsupported scheme " + quoted(text.substr(0, scheme_end)));

    std::string_view rest = text.substr(scheme_end + 3);
    if (rest.find_first_of("?#") != std::string_view::npos)
        return unexpected("unexpected query or fragment");

    const auto slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);

    const auto at = authority.rfind('@');
    if (at == std::string_view::npos) return unexpected("missing public key");
    std::string_view user = authority.substr(0, at);
    std::string_view host_port = authority.substr(at + 1);

    if (const auto colon = user.find(':'); colon != std::string_view::npos) {
        const auto secret = user.substr(colon + 1);
        user = user.substr(0, colon);
        if (!secret.empty()) {
            if (!all_of(secret, is_unreserved)) return unexpected("invalid secret key");
            dsn.secret_key = std::string(secret);
        }
    }
    if (user.empty()) return unexpected("missing public key");
    if (!all_of(user, is_unreserved)) return unexpected("invalid public key");
    dsn.public_key = std::string(user);

    std::string_view port_text;
    bool has_port = false;
    if (host_port.starts_with('[')) {
        const auto close = host_port.find(']');
        if (close == std::string_view::npos || !valid_ipv6_literal(host_port.substr(1, close - 1)))
            return unexpected("invalid host " + quoted(host_port));
        dsn.host = std::string(host_port.substr(0, close + 1));
        const auto after = host_port.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return unexpected("invalid host " + quoted(host_port));
            has_port = true;
            port_text = after.substr(1);
        }
    } else {
        const auto colon = host_port.find(':');
        const auto name = host_port.substr(0, colon);
        if (name.empty()) return unexpected("missing host");
        if (!valid_host_name(name)) return unexpected("invalid host " + quoted(name));
        dsn.host = std::string(name);
        if (colon != std::string_view::npos) {
            has_port = true;
            port_text = host_port.substr(colon + 1);
        }
    }
    if (dsn.host.empty()) return unexpected("missing host");
    if (has_port) {
        unsigned value = 0;
        const auto* end = port_text.data() + port_text.size();
        const auto [ptr, ec] = std::from_chars(port_text.data(), end, value);
        if (port_text.empty() || port_text.size() > 5 || !all_of(port_text, is_digit) ||
            ec != std::errc{} || ptr != end || value == 0 || value > 65535)
            return unexpected("invalid port " + quoted(port_text));
        dsn.port = static_cast<std::uint16_t>(value);
    }

    const auto last_slash = path.rfind('/');
    if (last_slash == std::string_view::npos || last_slash + 1 == path.size())
        return unexpected("missing project id");
    const auto project = path.substr(last_slash + 1);
    if (!all_of(project, is_digit))
        return unexpected("project id " + quoted(project) + " is not numeric");
    const auto prefix = path.substr(0, last_slash);
    if (!all_of(prefix, [](char c) { return is_unreserved(c) || c == '/'; }))
        return unexpected("invalid path " + quoted(prefix));
    dsn.path = std::string(prefix);
    dsn.project_id = std::string(project);
    return dsn;
}

namespace {

std::string origin(const Dsn& dsn) {
    std::string out = dsn.scheme + "://" + dsn.host;
    if (dsn.port) out += ":" + std::to_string(*dsn.port);
    return out;
}

}  // namespace

std::string Dsn::envelope_url() const {
    return origin(*this) + path + "/api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header() const {
    std::string header = "Sentry sentry_version=7, sentry_client=";
    header += CLIENT_USER_AGENT;
    header += ", sentry_key=" + public_key;
    if (secret_key) header += ", sentry_secret=" + *secret_key;
    return header;
}

std::string Dsn::to_string() const {
    std::string out = scheme + "://" + public_key + "@" + host;
    if (port) out += ":" + std::to_string(*port);
    return out + path + "/" + project_id;
}

}  // namespace quorvant::crash
