/*
 * Builds a CommandAuthority with new_command_authority and checks the answers
 * resolve_command_permission gives. With the generated manifests and empty grants, the tests
 * expect every plugin command to be refused, whether the page is local or remote, and application
 * commands to be refused from a remote page. A fixture then builds a small set of grants by hand.
 * It checks that new_command_authority copies the grants and scopes over, and that a command is
 * resolved by window label, webview, page origin and denial. A resolution is either nullopt
 * (refused) or a non-empty list of the grants that allow it.
 */
#include "context/permissions.hpp"
#include "framework/acl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvant::framework {
namespace {

using context::build_permission_manifests;
using context::build_resolved_grants;

// Used as the page URL whenever the page origin is Local.
constexpr std::string_view APP_ORIGIN = "quorvant://localhost";

TEST(GeneratedAuthority, RefusesEveryPluginCommandForLocalAndRemotePages) {
    const CommandAuthority authority =
        new_command_authority(build_permission_manifests(), build_resolved_grants());
    std::size_t asked = 0;
    for (const auto& [name, manifest] : authority.manifests) {
        // A manifest name such as "core:window" gives the plugin name "window" (the part after the
        // first colon), while "core" is kept as is, so the command becomes, for example,
        // "plugin:window|title".
        const std::string plugin = name == "core" ? name : name.substr(name.find(':') + 1);
        for (const auto& [id, entry] : manifest.permissions) {
            for (const std::string& command : entry.commands_allow) {
                const std::string full = "plugin:" + plugin + "|" + command;
                EXPECT_FALSE(resolve_command_permission(authority, full, "hud", "hud",
                                                        PageOrigin::Local, APP_ORIGIN))
                    << full;
                EXPECT_FALSE(resolve_command_permission(authority, full, "hud", "hud",
                                                        PageOrigin::Remote, "https://example.com"))
                    << full;
                ++asked;
            }
        }
    }
    // 165 is the number of commands that the generated manifests list across all allow entries, so
    // every command was asked about exactly once.
    EXPECT_EQ(asked, 165u);
    EXPECT_FALSE(resolve_command_permission(authority, "plugin:event|listen", "hud", "hud",
                                            PageOrigin::Local, APP_ORIGIN));
}

// Commands served by the application itself must also be refused when they come from a remote
// page.
TEST(GeneratedAuthority, RefusesApplicationCommandsFromARemotePage) {
    const CommandAuthority authority =
        new_command_authority(build_permission_manifests(), build_resolved_grants());
    for (const char* command : {"show_hud", "hide_hud", "log_desktop_telemetry"})
        EXPECT_FALSE(resolve_command_permission(authority, command, "hud", "hud",
                                                PageOrigin::Remote, "https://example.com"))
            << command;
}

// Grants of a small application: who may call "plugin:window|title" and
// "plugin:window|set_title", with one denial.
class GrantedAuthority : public testing::Test {
protected:
    // "title" is allowed in window main from any origin, or in any webview ("*") when the page has
    // the one named origin; "set_title" is allowed in every window ("*") except hud, which a deny
    // grant covers.
    GrantedAuthority() {
        ResolvedGrants grants;
        grants.allowed_commands["plugin:window|title"] = {
            {.windows = {"main"}, .webviews = {}, .origin = std::nullopt, .permission = nullptr},
            {.windows = {},
             .webviews = {"*"},
             .origin = "https://docs.example",
             .permission = nullptr},
        };
        grants.allowed_commands["plugin:window|set_title"] = {
            {.windows = {"*"}, .webviews = {}, .origin = std::nullopt, .permission = nullptr},
        };
        grants.denied_commands["plugin:window|set_title"] = {
            {.windows = {"hud"}, .webviews = {}, .origin = std::nullopt, .permission = nullptr},
        };
        grants.command_scopes["plugin:window|title"] = nlohmann::json{{"allow", "x"}};
        grants.global_scopes["window"] = nlohmann::json::array();
        grants.has_app_acl = true;
        // The manifest map holds only an empty "core" entry; the grants are moved in.
        authority = new_command_authority(ManifestMap{{"core", {}}}, std::move(grants));
    }
    CommandAuthority authority;
};

TEST_F(GrantedAuthority, TakesManifestsGrantsAndFlagOver) {
    EXPECT_EQ(authority.manifests.size(), 1u);
    EXPECT_EQ(authority.allowed_commands.size(), 2u);
    EXPECT_EQ(authority.denied_commands.size(), 1u);
    // The command scope cache starts out as a copy of the command scopes, while the global scope
    // cache starts empty even though one global scope is given.
    EXPECT_EQ(authority.command_scope_cache, authority.command_scopes);
    EXPECT_EQ(authority.command_scope_cache.size(), 1u);
    EXPECT_EQ(authority.global_scopes.size(), 1u);
    EXPECT_TRUE(authority.global_scope_cache.empty());
    EXPECT_TRUE(authority.has_app_acl);
}

// allowing is the number of grants that resolution must return; 0 stands for nullopt.
TEST_F(GrantedAuthority, ResolvesByLabelOriginAndDenial) {
    struct Case {
        const char* command;
        const char* window;
        const char* webview;
        PageOrigin origin;
        const char* url;
        std::size_t allowing;  // 0: refused
    };
    // Cases by row: a grant without an origin still refuses a remote page in window main; the
    // origin grant admits any webview, but only for an exact match, so a URL that merely starts
    // with the allowed origin is refused; for set_title, the deny grant on hud overrides the "*"
    // allow; the remote page gets no set_title grant at all; close has no grant, so it is refused.
    const Case cases[] = {
        {"plugin:window|title", "main", "main", PageOrigin::Local, "quorvant://localhost", 1},
        {"plugin:window|title", "other", "other", PageOrigin::Local, "quorvant://localhost", 0},
        {"plugin:window|title", "main", "main", PageOrigin::Remote, "https://evil.example", 0},
        {"plugin:window|title", "other", "other", PageOrigin::Remote, "https://docs.example", 1},
        {"plugin:window|title", "main", "main", PageOrigin::Remote, "https://docs.example", 1},
        {"plugin:window|title", "other", "other", PageOrigin::Remote, "https://docs.example.evil",
         0},
        {"plugin:window|set_title", "main", "main", PageOrigin::Local, "quorvant://localhost", 1},
        {"plugin:window|set_title", "hud", "hud", PageOrigin::Local, "quorvant://localhost", 0},
        {"plugin:window|set_title", "main", "main", PageOrigin::Remote, "https://docs.example", 0},
        {"plugin:window|close", "main", "main", PageOrigin::Local, "quorvant://localhost", 0},
    };
    for (const Case& c : cases) {
        const auto found =
            resolve_command_permission(authority, c.command, c.window, c.webview, c.origin, c.url);
        EXPECT_EQ(found ? found->size() : 0u, c.allowing)
            << c.command << " " << c.window << " " << c.url;
        if (found) {
            // When resolution succeeds, the list of allowing grants it returns must not be empty.
            EXPECT_FALSE(found->empty());
        }
    }
}

}  // namespace
}  // namespace quorvant::framework
