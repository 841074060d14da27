#include "framework/asset_protocol.hpp"

#include "framework/content_type.hpp"
#include "platform/log.hpp"
#include "platform/unicode/unicode.hpp"

#include <optional>

namespace quorvant::framework {
namespace {

// The requested path, without its leading '/': "index.html" for the start page.
std::string requested_path(std::string_view url, std::string_view origin) {
    url = url.substr(0, url.find_first_of("?#"));
    std::string_view path =
        url.starts_with(origin) ? url.substr(origin.size()) : std::string_view();
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = platform::unicode::to_valid_utf8(percent_decode(path));
    if (decoded.starts_with('/')) decoded.erase(0, 1);
    if (decoded.empty()) decoded = "index.html";
    return decoded;
}

AssetResponse plain_text_error(std::string text) {
    return AssetResponse{
        500, {{"Content-Type", "text/plain"}}, std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace

AssetResponse serve_application_request(const AssetProvider& assets, std::string_view url,
                                        std::string_view origin) {
    return serve_application_request(assets, url, origin, platform::debug_line);
}

AssetResponse serve_application_request(const AssetProvider& assets, std::string_view url,
                                        std::string_view origin, const AssetDebugSink& debug) {
    const std::string path = requested_path(url, origin);
    const std::string key = "/" + path;
    // The page chooses the path, decoded here: the log names it encoded again.
    const std::string shown = platform::loggable_address(key);

    std::optional<std::vector<std::uint8_t>> content = assets.get_asset(key);
    if (!content) {
        debug("Asset `" + shown + "` not found; fallback to " + shown + ".html");
        content = assets.get_asset(key + ".html");
    }
    if (!content) {
        debug("Asset `" + shown + "` not found; fallback to " + shown + "/index.html");
        content = assets.get_asset(key + "/index.html");
    }
    if (!content) {
        debug("Asset `" + shown + "` not found; fallback to index.html");
        content = assets.get_asset("/index.html");
    }
    if (!content) {
        return plain_text_error("failed to serve `" + key +
                                "`: neither it nor /index.html can be loaded");
    }

    const std::string_view type = asset_content_type(path, *content);
    return AssetResponse{
        200,
        {{"Access-Control-Allow-Origin", std::string(origin)}, {"Content-Type", std::string(type)}},
        std::move(*content)};
}

}  // namespace quorvant::framework
