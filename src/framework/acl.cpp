#include "framework/acl.hpp"

#include <algorithm>
#include <utility>

namespace quorvant::framework {
namespace {

bool label_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::ranges::any_of(
        patterns, [&](const std::string& pattern) { return pattern == "*" || pattern == label; });
}

bool origin_matches(const ResolvedCommand& entry, PageOrigin origin, std::string_view origin_url) {
    if (!entry.origin) return origin == PageOrigin::Local;
    // A grant that names an origin is for remote pages only; the application's own page is
    // never treated as one of them.
    return origin == PageOrigin::Remote && (*entry.origin == "*" || *entry.origin == origin_url);
}

bool caller_matches(const ResolvedCommand& entry, std::string_view window, std::string_view webview,
                    PageOrigin origin, std::string_view origin_url) {
    return (label_matches(entry.webviews, webview) || label_matches(entry.windows, window)) &&
           origin_matches(entry, origin, origin_url);
}

}  // namespace

CommandAuthority new_command_authority(ManifestMap manifests, ResolvedGrants grants) {
    CommandAuthority authority;
    authority.manifests = std::move(manifests);
    authority.allowed_commands = std::move(grants.allowed_commands);
    authority.denied_commands = std::move(grants.denied_commands);
    authority.command_scopes = std::move(grants.command_scopes);
    authority.global_scopes = std::move(grants.global_scopes);

    // The grants' scope map is already ordered by command, so the cache is a copy of it.
    authority.command_scope_cache = authority.command_scopes;
    authority.has_app_acl = grants.has_app_acl;
    return authority;
}

std::optional<std::vector<const ResolvedCommand*>> resolve_command_permission(
    const CommandAuthority& authority, std::string_view command, std::string_view window,
    std::string_view webview, PageOrigin origin, std::string_view origin_url) {
    const auto matches = [&](const ResolvedCommand& entry) {
        return caller_matches(entry, window, webview, origin, origin_url);
    };

    if (auto denied = authority.denied_commands.find(std::string(command));
        denied != authority.denied_commands.end() && std::ranges::any_of(denied->second, matches))
        return std::nullopt;

    auto allowed = authority.allowed_commands.find(std::string(command));
    if (allowed == authority.allowed_commands.end()) return std::nullopt;
    std::vector<const ResolvedCommand*> found;
    for (const ResolvedCommand& entry : allowed->second)
        if (matches(entry)) found.push_back(&entry);
    if (found.empty()) return std::nullopt;
    return found;
}

}  // namespace quorvant::framework
