#pragma once
// Answers the webview's requests for application paths from the embedded asset table.

#include "framework/assets.hpp"
#include "framework/http_text.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvant::framework {

using AssetResponse = HttpReply;

using AssetDebugSink = std::function<void(std::string_view)>;

// Serves `url` (any method: the request method plays no part) for the application `origin`
// ("quorvant://localhost"). A path that the table does not hold falls back to path + ".html",
// path + "/index.html" and finally "/index.html"; status 500 only when even that fails. The
// fallback notes go to `platform::debug_line`, or to `debug` in the second form.
AssetResponse serve_application_request(const AssetProvider& assets, std::string_view url,
                                        std::string_view origin);
AssetResponse serve_application_request(const AssetProvider& assets, std::string_view url,
                                        std::string_view origin, const AssetDebugSink& debug);

}  // namespace quorvant::framework
