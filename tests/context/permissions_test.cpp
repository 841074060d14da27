/*
 * Checks the manifests and grants that build_permission_manifests and build_resolved_grants
 * generate. There are ten manifests, keyed so that they iterate in byte order. Each command has
 * one allow entry and one deny entry, with identifiers built from the command name with
 * underscores turned into dashes. The tests also check the size of each default group, who belongs
 * to it and a few named commands. The resolved grants are empty.
 */
#include "context/permissions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvant::context {
namespace {

using framework::PermissionEntry;

// Turns "from_bytes" into "from-bytes", which is the form permission identifiers use.
std::string dashed(std::string text) {
    std::ranges::replace(text, '_', '-');
    return text;
}

// "core" comes first because it is a prefix of every other name.
TEST(PermissionManifests, TenManifestsInByteOrder) {
    const framework::ManifestMap manifests = build_permission_manifests();
    std::vector<std::string> names;
    for (const auto& [name, manifest] : manifests) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                               "core:menu", "core:path", "core:resources",
                                               "core:tray", "core:webview", "core:window"}));
}

TEST(PermissionManifests, CountsAndDefaultGroupsPerManifest) {
    struct Expected {
        std::size_t commands;
        std::size_t default_members;
    };
    // For each manifest, the number of commands it lists and the size of its default group.
    const std::map<std::string, Expected> table = {
        {"core", {0, 9}},           {"core:app", {16, 8}},   {"core:event", {4, 4}},
        {"core:image", {5, 5}},     {"core:menu", {22, 22}}, {"core:path", {8, 8}},
        {"core:resources", {1, 1}}, {"core:tray", {12, 12}}, {"core:webview", {18, 4}},
        {"core:window", {79, 28}},
    };
    const framework::ManifestMap manifests = build_permission_manifests();
    std::size_t entries = 0;
    for (const auto& [name, manifest] : manifests) {
        SCOPED_TRACE(name);
        const Expected& expected = table.at(name);
        // Each command has one allow entry and one deny entry, so there are twice as many entries
        // as commands; 165 commands give 330 entries.
        EXPECT_EQ(manifest.permissions.size(), 2 * expected.commands);
        entries += manifest.permissions.size();
        ASSERT_TRUE(manifest.default_group.has_value());
        EXPECT_EQ(manifest.default_group->identifier, "default");
        EXPECT_EQ(manifest.default_group->description, "");
        EXPECT_EQ(manifest.default_group->permissions.size(), expected.default_members);
        EXPECT_TRUE(manifest.permission_sets.empty());
        EXPECT_FALSE(manifest.global_scope_schema.has_value());
        // The members of "core"'s default group name other manifests' default groups (for example
        // "core:path:default") rather than its own entries, so the member checks below are skipped
        // for it.
        if (name == "core") continue;
        for (const std::string& member : manifest.default_group->permissions) {
            EXPECT_TRUE(member.starts_with("allow-")) << member;
            EXPECT_TRUE(manifest.permissions.contains(member)) << member;
        }
    }
    EXPECT_EQ(entries, 330u);
}

TEST(PermissionManifests, EveryCommandHasExactlyOneAllowAndOneDenyEntry) {
    std::size_t commands = 0;
    for (const auto& [name, manifest] : build_permission_manifests()) {
        SCOPED_TRACE(name);
        std::map<std::string, int> allowed, denied;
        for (const auto& [id, entry] : manifest.permissions) {
            EXPECT_EQ(id, entry.identifier);
            // Every entry lists exactly one command, in either its allow list or its deny list,
            // and sets no optional field.
            EXPECT_EQ(entry.commands_allow.size() + entry.commands_deny.size(), 1u) << id;
            EXPECT_FALSE(entry.description || entry.scope_allow || entry.scope_deny ||
                         entry.platforms || entry.version)
                << id;
            for (const std::string& command : entry.commands_allow) {
                ++allowed[command];
                EXPECT_EQ(id, "allow-" + dashed(command));
            }
            for (const std::string& command : entry.commands_deny) {
                ++denied[command];
                EXPECT_EQ(id, "deny-" + dashed(command));
            }
        }
        // Paired with the count checks below, this means every allowed command has exactly one
        // deny entry and nothing more.
        EXPECT_EQ(allowed.size(), denied.size());
        for (const auto& [command, count] : allowed) {
            EXPECT_EQ(count, 1) << command;
            EXPECT_EQ(denied[command], 1) << command;
        }
        commands += allowed.size();
    }
    EXPECT_EQ(commands, 165u);
}

TEST(PermissionManifests, IdentifiersDashTheCommandAndKeepItInTheList) {
    const framework::ManifestMap manifests = build_permission_manifests();
    const auto& image = manifests.at("core:image").permissions;
    const PermissionEntry& allow = image.at("allow-from-bytes");
    const PermissionEntry& deny = image.at("deny-from-bytes");
    EXPECT_EQ(allow.commands_allow, std::vector<std::string>{"from_bytes"});
    EXPECT_TRUE(allow.commands_deny.empty());
    EXPECT_EQ(deny.commands_deny, std::vector<std::string>{"from_bytes"});
    EXPECT_TRUE(deny.commands_allow.empty());
    // Only the dashed identifier exists; the underscore form is not a key.
    EXPECT_FALSE(image.contains("allow-from_bytes"));
}

TEST(PermissionManifests, NamedCommandsAndDefaultMembers) {
    const framework::ManifestMap manifests = build_permission_manifests();
    const auto commands_of = [&](const std::string& name) {
        std::set<std::string> commands;
        for (const auto& [id, entry] : manifests.at(name).permissions)
            commands.insert(entry.commands_allow.begin(), entry.commands_allow.end());
        return commands;
    };
    EXPECT_EQ(commands_of("core:event"),
              (std::set<std::string>{"listen", "unlisten", "emit", "emit_to"}));
    EXPECT_EQ(commands_of("core:image"),
              (std::set<std::string>{"new", "from_bytes", "from_path", "rgba", "size"}));
    EXPECT_EQ(commands_of("core:path"),
              (std::set<std::string>{"resolve_directory", "resolve", "normalize", "join", "dirname",
                                     "extname", "basename", "is_absolute"}));
    EXPECT_EQ(commands_of("core:resources"), (std::set<std::string>{"close"}));

    EXPECT_EQ(manifests.at("core").default_group->permissions,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_TRUE(manifests.at("core").permissions.empty());
    EXPECT_EQ(manifests.at("core:webview").default_group->permissions,
              (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position",
                                        "allow-webview-size", "allow-internal-toggle-devtools"}));
    const auto& window_default = manifests.at("core:window").default_group->permissions;
    // The window default group must include the allow entry for the internal maximize toggle.
    EXPECT_NE(std::ranges::find(window_default, "allow-internal-toggle-maximize"),
              window_default.end());
}

TEST(PermissionManifests, GrantsAreEmpty) {
    const framework::ResolvedGrants grants = build_resolved_grants();
    EXPECT_TRUE(grants.allowed_commands.empty());
    EXPECT_TRUE(grants.denied_commands.empty());
    EXPECT_TRUE(grants.command_scopes.empty());
    EXPECT_TRUE(grants.global_scopes.empty());
    EXPECT_FALSE(grants.has_app_acl);
}

}  // namespace
}  // namespace quorvant::context
