#pragma once
// The one proxy variable that libcurl does not read from the environment by itself.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvant::platform {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> read_process_env(const char* name);

// libcurl reads http_proxy only in lower case. Upper-case HTTP_PROXY is honoured here for a
// plain-http URL when http_proxy is not set, except under CGI (REQUEST_METHOD set), where a
// request's "Proxy" header arrives as HTTP_PROXY and must not steer our traffic.
std::optional<std::string> uppercase_http_proxy(std::string_view url, const EnvLookup& env);

}  // namespace quorvant::platform
