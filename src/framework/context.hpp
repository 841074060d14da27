#pragma once
// Everything the framework needs to know about an application, fixed when it is built.

#include "framework/acl.hpp"
#include "framework/assets.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvant::framework {

enum class WindowTheme { Light, Dark };

struct WindowRecord {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";  // an application page, no query
    std::optional<std::string> user_agent;
    bool center = false;
    std::optional<double> x, y;
    double width = 800.0;
    double height = 600.0;
    bool resizable = true;
    std::string title = "";
    bool focusable = true;
    bool transparent = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    std::optional<bool> devtools;
    bool javascript_disabled = false;

    // Carried for the record's other consumers, but acted on by no window backend here: the
    // GTK backend says on its debug line which of these differ from their defaults.
    bool drag_drop_enabled = true;
    std::optional<double> min_width, min_height, max_width, max_height;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    bool focus = true;
    bool maximized = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool shadow = true;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool use_https_scheme = false;
    std::string scroll_bar_style = "default";
    // Nothing: the window system or the framework chooses.
    std::optional<std::string> window_classname;
    std::optional<WindowTheme> theme;
    std::optional<std::string> parent;  // label of the parent window
    std::optional<std::string> proxy_url;
    std::optional<std::array<std::uint8_t, 4>> background_color;  // RGBA
    std::optional<std::string> data_directory;

    bool operator==(const WindowRecord&) const = default;
};

struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre;    // empty: no pre-release label
    std::string build;  // empty: no build label
};

struct PackageIdentity {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string crate_name;  // the package name
};

struct AppConfiguration {
    std::string app_name;
    std::string app_version;
    std::string app_identifier;
    std::vector<WindowRecord> windows;
    std::string dev_server_url;
    std::string web_build_dir;
    std::vector<std::string> bundle_icons;
    std::map<std::string, std::string> bundle_defaults;  // packaging data only
};

struct RgbaImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ApplicationContext {
    AppConfiguration config;
    PackageIdentity package;
    std::optional<RgbaImage> default_window_icon;
    // Every size of the application's icon, smallest first, for window managers that pick
    // from a list; empty when the default window icon is absent.
    std::vector<RgbaImage> window_icons;
    CommandAuthority authority;
    std::unique_ptr<AssetProvider> assets;
};

}  // namespace quorvant::framework
