#include "context/permissions.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace quorvant::context {
namespace {

using framework::ManifestMap;
using framework::PermissionEntry;
using framework::PermissionGroup;
using framework::PermissionManifest;

struct PluginCommand {
    std::string_view name;
    bool in_default_group;
};

constexpr PluginCommand APP_COMMANDS[] = {
    {"version", true},
    {"name", true},
    {"framework_version", true},
    {"identifier", true},
    {"package_type", true},
    {"supports_multiple_windows", true},
    {"register_listener", true},
    {"remove_listener", true},
    {"app_show", false},
    {"app_hide", false},
    {"exit", false},
    {"set_app_theme", false},
    {"set_dock_visibility", false},
    {"fetch_data_store_identifiers", false},
    {"remove_data_store", false},
    {"default_window_icon", false},
};

constexpr PluginCommand EVENT_COMMANDS[] = {
    {"listen", true},
    {"unlisten", true},
    {"emit", true},
    {"emit_to", true},
};

constexpr PluginCommand IMAGE_COMMANDS[] = {
    {"new", true}, {"from_bytes", true}, {"from_path", true}, {"rgba", true}, {"size", true},
};

constexpr PluginCommand MENU_COMMANDS[] = {
    {"new", true},
    {"append", true},
    {"prepend", true},
    {"insert", true},
    {"remove", true},
    {"remove_at", true},
    {"items", true},
    {"get", true},
    {"popup", true},
    {"create_default", true},
    {"set_as_app_menu", true},
    {"set_as_window_menu", true},
    {"set_as_window_list_menu", true},
    {"set_as_help_menu", true},
    {"text", true},
    {"set_text", true},
    {"is_checked", true},
    {"set_checked", true},
    {"is_enabled", true},
    {"set_enabled", true},
    {"set_accelerator", true},
    {"set_icon", true},
};

constexpr PluginCommand PATH_COMMANDS[] = {
    {"resolve_directory", true}, {"resolve", true}, {"normalize", true}, {"join", true},
    {"dirname", true},           {"extname", true}, {"basename", true},  {"is_absolute", true},
};

constexpr PluginCommand RESOURCES_COMMANDS[] = {
    {"close", true},
};

constexpr PluginCommand TRAY_COMMANDS[] = {
    {"new", true},
    {"get_by_id", true},
    {"remove_by_id", true},
    {"set_icon", true},
    {"set_icon_as_template", true},
    {"set_menu", true},
    {"set_show_menu_on_left_click", true},
    {"set_tooltip", true},
    {"set_title", true},
    {"set_visible", true},
    {"set_temp_dir_path", true},
    {"set_icon_with_as_template", true},
};

constexpr PluginCommand WEBVIEW_COMMANDS[] = {
    {"get_all_webviews", true},
    {"webview_position", true},
    {"webview_size", true},
    {"internal_toggle_devtools", true},
    {"create_webview", false},
    {"create_webview_window", false},
    {"webview_close", false},
    {"set_webview_size", false},
    {"set_webview_position", false},
    {"set_webview_auto_resize", false},
    {"set_webview_focus", false},
    {"set_webview_zoom", false},
    {"set_webview_background_color", false},
    {"webview_hide", false},
    {"webview_show", false},
    {"print", false},
    {"reparent", false},
    {"clear_all_browsing_data", false},
};

constexpr PluginCommand WINDOW_COMMANDS[] = {
    // Property queries, monitor and cursor-position queries: the default group.
    {"get_all_windows", true},
    {"scale_factor", true},
    {"inner_position", true},
    {"outer_position", true},
    {"inner_size", true},
    {"outer_size", true},
    {"is_fullscreen", true},
    {"is_minimized", true},
    {"is_maximized", true},
    {"is_focused", true},
    {"is_decorated", true},
    {"is_resizable", true},
    {"is_maximizable", true},
    {"is_minimizable", true},
    {"is_closable", true},
    {"is_visible", true},
    {"is_enabled", true},
    {"is_always_on_top", true},
    {"is_always_on_bottom", true},
    {"is_content_protected", true},
    {"title", true},
    {"theme", true},
    {"current_monitor", true},
    {"primary_monitor", true},
    {"monitor_from_point", true},
    {"available_monitors", true},
    {"cursor_position", true},
    {"internal_toggle_maximize", true},
    // Creation, setters, dragging, attention and effects.
    {"create", false},
    {"center", false},
    {"request_user_attention", false},
    {"set_enabled", false},
    {"set_resizable", false},
    {"set_maximizable", false},
    {"set_minimizable", false},
    {"set_closable", false},
    {"set_title", false},
    {"maximize", false},
    {"unmaximize", false},
    {"toggle_maximize", false},
    {"minimize", false},
    {"unminimize", false},
    {"show", false},
    {"hide", false},
    {"close", false},
    {"destroy", false},
    {"set_decorations", false},
    {"set_shadow", false},
    {"set_effects", false},
    {"set_always_on_top", false},
    {"set_always_on_bottom", false},
    {"set_visible_on_all_workspaces", false},
    {"set_content_protected", false},
    {"set_size", false},
    {"set_min_size", false},
    {"set_max_size", false},
    {"set_size_constraints", false},
    {"set_position", false},
    {"set_fullscreen", false},
    {"set_simple_fullscreen", false},
    {"set_focus", false},
    {"set_focusable", false},
    {"set_skip_taskbar", false},
    {"set_cursor_grab", false},
    {"set_cursor_visible", false},
    {"set_cursor_icon", false},
    {"set_cursor_position", false},
    {"set_ignore_cursor_events", false},
    {"start_dragging", false},
    {"start_resize_dragging", false},
    {"set_progress_bar", false},
    {"set_badge_count", false},
    {"set_badge_label", false},
    {"set_overlay_icon", false},
    {"set_icon", false},
    {"set_title_bar_style", false},
    {"set_traffic_light_position", false},
    {"set_theme", false},
    {"set_background_color", false},
};

std::string identifier_of(std::string_view command) {
    std::string text(command);
    std::ranges::replace(text, '_', '-');
    return text;
}

PermissionGroup default_group(std::vector<std::string> members) {
    return PermissionGroup{"default", "", std::move(members)};
}

PermissionManifest plugin_manifest(std::span<const PluginCommand> commands) {
    PermissionManifest manifest;
    std::vector<std::string> defaults;
    for (const PluginCommand& command : commands) {
        const std::string id = identifier_of(command.name);
        PermissionEntry allow;
        allow.identifier = "allow-" + id;
        allow.commands_allow.emplace_back(command.name);
        PermissionEntry deny;
        deny.identifier = "deny-" + id;
        deny.commands_deny.emplace_back(command.name);
        if (command.in_default_group) defaults.push_back(allow.identifier);
        manifest.permissions.emplace(allow.identifier, std::move(allow));
        manifest.permissions.emplace(deny.identifier, std::move(deny));
    }
    manifest.default_group = default_group(std::move(defaults));
    return manifest;
}

}  // namespace

ManifestMap build_permission_manifests() {
    ManifestMap manifests;

    PermissionManifest core;
    core.default_group = default_group({
        "core:path:default",
        "core:event:default",
        "core:window:default",
        "core:webview:default",
        "core:app:default",
        "core:image:default",
        "core:resources:default",
        "core:menu:default",
        "core:tray:default",
    });
    manifests.emplace("core", std::move(core));
    manifests.emplace("core:app", plugin_manifest(APP_COMMANDS));
    manifests.emplace("core:event", plugin_manifest(EVENT_COMMANDS));
    manifests.emplace("core:image", plugin_manifest(IMAGE_COMMANDS));
    manifests.emplace("core:menu", plugin_manifest(MENU_COMMANDS));
    manifests.emplace("core:path", plugin_manifest(PATH_COMMANDS));
    manifests.emplace("core:resources", plugin_manifest(RESOURCES_COMMANDS));
    manifests.emplace("core:tray", plugin_manifest(TRAY_COMMANDS));
    manifests.emplace("core:webview", plugin_manifest(WEBVIEW_COMMANDS));
    manifests.emplace("core:window", plugin_manifest(WINDOW_COMMANDS));
    return manifests;
}

framework::ResolvedGrants build_resolved_grants() { return {}; }

}  // namespace quorvant::context
