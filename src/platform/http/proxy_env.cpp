#include "platform/http/proxy_env.hpp"

#include <cstdlib>

namespace quorvant::platform {
namespace {

bool has_http_scheme(std::string_view url) {
    constexpr std::string_view SCHEME = "http://";
    if (url.size() < SCHEME.size()) return false;
    for (std::size_t i = 0; i < SCHEME.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != SCHEME[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> read_process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> uppercase_http_proxy(std::string_view url, const EnvLookup& env) {
    if (!has_http_scheme(url)) return std::nullopt;
    if (env("http_proxy")) return std::nullopt;
    if (env("REQUEST_METHOD")) return std::nullopt;
    auto proxy = env("HTTP_PROXY");
    if (!proxy || proxy->empty()) return std::nullopt;
    return proxy;
}

}  // namespace quorvant::platform
