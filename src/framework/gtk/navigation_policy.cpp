#include "framework/gtk/navigation_policy.hpp"

#include "framework/app.hpp"
#include "platform/log.hpp"

#include <algorithm>

namespace quorvant::framework::gtk {
namespace {

bool is_scheme(std::string_view text) {
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !text.empty() && is_letter(text.front()) && std::ranges::all_of(text, [&](char c) {
        return is_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// The host of an authority: without the user information before the last '@', and without a
// port after the last ':' that is not inside an IPv6 literal's brackets.
std::string_view host_of(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos)
        authority = authority.substr(0, colon);
    return authority;
}

}  // namespace

bool is_application_address(std::string_view uri) {
    return uri.starts_with(APP_ORIGIN) && uri.substr(APP_ORIGIN.size()).starts_with('/');
}

std::string loggable_origin(std::string_view uri) {
    const auto colon = uri.find(':');
    const std::string_view scheme = uri.substr(0, colon);
    if (colon == std::string_view::npos || !is_scheme(scheme))
        return "an address that does not parse";
    // The scheme is the page's choice too, of any length.
    std::string_view rest = uri.substr(colon + 1);
    if (!rest.starts_with("//")) return platform::loggable_address(std::string(scheme) + ":");
    rest.remove_prefix(2);
    const std::string_view host = host_of(rest.substr(0, rest.find_first_of("/?#")));
    if (host.empty()) return platform::loggable_address(std::string(scheme) + ":");
    return platform::loggable_address(std::string(scheme) + "://" + std::string(host));
}

}  // namespace quorvant::framework::gtk
