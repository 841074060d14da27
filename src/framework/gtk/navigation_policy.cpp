#include "framework/gtk/navigation_policy.hpp"

#include "framework/app.hpp"

#include <glib.h>

#include <memory>

namespace quorvant::framework::gtk {
namespace {

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse(std::string_view uri) {
    return UriPtr(g_uri_parse(std::string(uri).c_str(), G_URI_FLAGS_NONE, nullptr));
}

}  // namespace

bool is_application_address(std::string_view uri) {
    const UriPtr parsed = parse(uri);
    if (!parsed) return false;
    const char* host = g_uri_get_host(parsed.get());
    const std::string origin =
        std::string(g_uri_get_scheme(parsed.get())) + "://" + (host != nullptr ? host : "");
    return origin == APP_ORIGIN && g_uri_get_port(parsed.get()) == -1 &&
           g_uri_get_userinfo(parsed.get()) == nullptr;
}

std::string loggable_origin(std::string_view uri) {
    const UriPtr parsed = parse(uri);
    if (!parsed) return "an address that does not parse";
    const char* host = g_uri_get_host(parsed.get());
    const std::string scheme = g_uri_get_scheme(parsed.get());
    if (host == nullptr || *host == '\0') return scheme + ":";
    return scheme + "://" + host;
}

}  // namespace quorvant::framework::gtk
