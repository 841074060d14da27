#include "context/generated_context.hpp"

#include "context/package.hpp"
#include "context/permissions.hpp"
#include "context/semver.hpp"
#include "context/window_icon.hpp"
#include "platform/fatal.hpp"

#include <curl/curl.h>

#include <string>
#include <string_view>
#include <utility>

namespace quorvant::context {
namespace {

constexpr std::string_view APP_NAME = "Quorvant";
constexpr std::string_view APP_IDENTIFIER = "com.tessmoorworks.quorvant.desktop";
constexpr std::string_view DEV_SERVER_URL = "http://localhost:3000/";
constexpr std::string_view WEB_BUILD_DIR = "../../web/dist";
constexpr std::string_view BUNDLE_ICONS[] = {"icons/32x32.png", "icons/128x128.png",
                                             "icons/icon.icns", "icons/icon.ico"};
constexpr std::string_view PACKAGE_AUTHORS = "tessmoorworks";
constexpr std::string_view PACKAGE_DESCRIPTION =
    "Quorvant - Ultra-Lightweight Ephemeral Desktop HUD for Discord";

// X11 has no system-wide window-icon size (the window manager scales from the icon list), so
// the loader takes its fallback size.
constexpr int SYSTEM_ICON_SIZE = 0;

framework::WindowRecord hud_window() {
    framework::WindowRecord hud;
    hud.label = "hud";
    hud.url = "index.html";
    hud.width = 380.0;
    hud.height = 220.0;
    hud.resizable = false;
    hud.title = "Quorvant Ghost HUD";
    hud.transparent = true;
    hud.visible = false;
    hud.decorations = false;
    hud.always_on_top = true;
    hud.skip_taskbar = true;
    hud.shadow = false;
    return hud;
}

std::string parse_dev_server_url(std::string_view text) {
    struct UrlDeleter {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) platform::fatal("out of memory while parsing the development server URL");
    const std::string owned(text);
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0);
        code != CURLUE_OK)
        platform::fatal("invalid development server URL \"" + owned +
                        "\": " + curl_url_strerror(code));
    char* scheme = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
    const bool web_scheme = scheme != nullptr && (std::string_view(scheme) == "http" ||
                                                  std::string_view(scheme) == "https");
    curl_free(scheme);
    if (!web_scheme)
        platform::fatal("invalid development server URL \"" + owned + "\": not an http(s) URL");
    char* normalised = nullptr;
    curl_url_get(url.get(), CURLUPART_URL, &normalised, 0);
    std::string result = normalised != nullptr ? normalised : owned;
    curl_free(normalised);
    return result;
}

framework::SemVer parse_version(std::string_view text) {
    auto version = parse_semver(text);
    if (!version)
        platform::fatal("invalid version \"" + std::string(text) + "\": " + version.error());
    return std::move(*version);
}

}  // namespace

framework::ApplicationContext build_generated_context(
    std::unique_ptr<framework::AssetProvider> assets, std::span<const IconImage> icon_group) {
    if (!assets) platform::fatal("the application context needs an asset provider");

    framework::AppConfiguration config;
    config.app_name = APP_NAME;
    config.app_version = APP_VERSION;
    config.app_identifier = APP_IDENTIFIER;
    config.windows.push_back(hud_window());
    config.dev_server_url = parse_dev_server_url(DEV_SERVER_URL);
    config.web_build_dir = WEB_BUILD_DIR;
    config.bundle_icons.assign(std::begin(BUNDLE_ICONS), std::end(BUNDLE_ICONS));
    config.bundle_defaults = {
        {"linux.rpm.release", "1"},
        {"macos.minimum_system_version", "10.13"},
        {"ios.minimum_system_version", "15.0"},
    };

    WindowIcons icons = load_default_window_icons(icon_group, SYSTEM_ICON_SIZE);

    framework::PackageIdentity package{
        .name = std::string(APP_NAME),
        .version = parse_version(APP_VERSION),
        .authors = std::string(PACKAGE_AUTHORS),
        .description = std::string(PACKAGE_DESCRIPTION),
        .crate_name = std::string(PACKAGE_NAME),
    };

    framework::ApplicationContext context{
        .config = std::move(config),
        .package = std::move(package),
        .default_window_icon = std::move(icons.default_icon),
        .window_icons = std::move(icons.all),
        .authority =
            framework::new_command_authority(build_permission_manifests(), build_resolved_grants()),
        .assets = std::move(assets),
    };
    return context;
}

framework::ApplicationContext build_generated_context(
    std::unique_ptr<framework::AssetProvider> assets) {
    return build_generated_context(std::move(assets), application_icon_group());
}

framework::ApplicationContext run_context_thread(std::unique_ptr<framework::AssetProvider> assets) {
    return build_generated_context(std::move(assets));
}

}  // namespace quorvant::context
