#pragma once
// The access-control model that guards the framework's own plugin commands: permission
// manifests say what each permission allows or denies, grants say who holds which, and the
// command authority combines the two for every guarded call.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::framework {

struct PermissionEntry {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    std::optional<nlohmann::json> scope_allow;
    std::optional<nlohmann::json> scope_deny;
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::uint64_t> version;
};

struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::optional<PermissionGroup> default_group;
    std::map<std::string, PermissionEntry> permissions;
    std::map<std::string, PermissionGroup> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

using ManifestMap = std::map<std::string, PermissionManifest>;

// Who may call a command: a window, a webview and a page origin, each possibly a pattern.
struct ResolvedCommand {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::optional<std::string> origin;  // nothing = local pages only
    const PermissionEntry* permission = nullptr;
};

struct ResolvedGrants {
    std::map<std::string, std::vector<ResolvedCommand>> allowed_commands;
    std::map<std::string, std::vector<ResolvedCommand>> denied_commands;
    std::map<std::string, nlohmann::json> command_scopes;
    std::map<std::string, nlohmann::json> global_scopes;
    bool has_app_acl = false;
};

struct CommandAuthority {
    ManifestMap manifests;
    std::map<std::string, std::vector<ResolvedCommand>> allowed_commands;
    std::map<std::string, std::vector<ResolvedCommand>> denied_commands;
    std::map<std::string, nlohmann::json> command_scopes;
    std::map<std::string, nlohmann::json> global_scopes;
    std::map<std::string, nlohmann::json> command_scope_cache;
    std::map<std::string, nlohmann::json> global_scope_cache;
    bool has_app_acl = false;
};

enum class PageOrigin { Local, Remote };

CommandAuthority new_command_authority(ManifestMap manifests, ResolvedGrants grants);

// The entries that allow `command` for this caller, or nothing when none does (a denial wins).
std::optional<std::vector<const ResolvedCommand*>> resolve_command_permission(
    const CommandAuthority& authority, std::string_view command, std::string_view window,
    std::string_view webview, PageOrigin origin, std::string_view origin_url);

}  // namespace quorvant::framework
