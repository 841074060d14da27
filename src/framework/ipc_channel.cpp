// The framework's call path: every page call passes the channel's checks here before the
// application's command handler sees it.

#include "framework/app_state.hpp"
#include "framework/http_text.hpp"
#include "platform/fatal.hpp"
#include "platform/log.hpp"
#include "platform/unicode/unicode.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quorvant::framework::detail {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<std::string_view> header(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (equals_ignoring_case(key, name)) return value;
    return std::nullopt;
}

// Compares in time that does not depend on where the texts first differ.
bool same_secret(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

// A callback id is a whole decimal number that fits 32 bits; anything else gives nothing.
std::optional<std::uint32_t> callback_id(const Headers& headers, std::string_view name) {
    const auto text = header(headers, name);
    if (!text || text->empty()) return std::nullopt;
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), id);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return id;
}

// The command named by a channel URL, "quorvant-ipc://localhost/<percent-encoded name>". Bytes
// that are not UTF-8 become U+FFFD: the name goes into answers, which are JSON text.
std::string command_of(std::string_view url) {
    const std::string prefix = std::string(IPC_SCHEME) + "://localhost/";
    if (!url.starts_with(prefix)) return {};
    url.remove_prefix(prefix.size());
    url = url.substr(0, url.find_first_of("?#"));
    return platform::unicode::to_valid_utf8(percent_decode(url));
}

enum class BodyKind { Json, Bytes };

// The two content types that the page script sends; any other is refused before the body is
// read.
std::optional<BodyKind> body_kind(std::string_view content_type) {
    std::string_view media = content_type.substr(0, content_type.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    if (equals_ignoring_case(media, "application/json")) return BodyKind::Json;
    if (equals_ignoring_case(media, "application/octet-stream")) return BodyKind::Bytes;
    return std::nullopt;
}

bool is_json_white_space(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// A body that is not JSON stays a discarded value: only an argument reader refuses it, so a
// command that reads no argument takes any body.
InvokeBody arguments_of(BodyKind kind, std::vector<std::uint8_t> body) {
    if (kind == BodyKind::Bytes) return body;
    if (std::ranges::all_of(body, is_json_white_space)) return nlohmann::json::object();
    return nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
}

// Only the application's own origin may read the channel's replies or send it a call's headers.
Headers cors_headers() {
    return {{"Access-Control-Allow-Origin", std::string(APP_ORIGIN)},
            {"Access-Control-Allow-Methods", "POST, OPTIONS"},
            {"Access-Control-Allow-Headers", "*"}};
}

HttpReply acknowledged() { return HttpReply{204, cors_headers(), {}}; }

HttpReply refused(int status, std::string_view text) {
    Headers headers = cors_headers();
    headers.emplace_back("Content-Type", "text/plain");
    return HttpReply{status, std::move(headers), {text.begin(), text.end()}};
}

}  // namespace

HttpReply AppState::handle_ipc_request(IpcRequest request) {
    // Only the application's own origin counts as local; a page that has navigated elsewhere,
    // or a frame of another origin, is remote whatever the window first loaded.
    const auto origin = header(request.headers, "Origin").value_or("");
    const PageOrigin page = origin == APP_ORIGIN ? PageOrigin::Local : PageOrigin::Remote;

    if (request.method == "OPTIONS") {
        if (page == PageOrigin::Remote)
            return refused(403, "only the application's own pages may call the host");
        return acknowledged();
    }
    if (request.method != "POST") return refused(405, "only POST and OPTIONS are allowed");

    // The expected key is a secret of this launch: the refusal never prints it.
    if (!same_secret(header(request.headers, "Quorvant-Invoke-Key").value_or(""), invoke_key)) {
        wrong_key_refusals.say("[quorvant] refused a page call that carried a wrong invoke key");
        return acknowledged();
    }

    // Without ids of its own the answer would land in some other callback of the page.
    const auto on_success = callback_id(request.headers, "Quorvant-Callback");
    const auto on_failure = callback_id(request.headers, "Quorvant-Error");
    if (!on_success || !on_failure)
        return refused(400, "the call's callback ids are not whole decimal numbers");

    const std::string command = command_of(request.url);
    const CallbackIds ids{*on_success, *on_failure};
    auto responder =
        std::make_shared<Responder>([weak = self, webview = request.webview_label,
                                     caller = request.page, ids](bool ok, std::string text) {
            auto state = weak.lock();
            if (!state) return;
            state->backend->post([state, webview, caller, ids, ok, text = std::move(text)] {
                state->backend->deliver_answer(webview, caller, ids, ok, text);
            });
        });

    const auto window = webview_window_of(request.webview_label).value_or(request.webview_label);
    std::optional<std::vector<std::string>> permissions;
    if (command.starts_with("plugin:") || page == PageOrigin::Remote ||
        context.authority.has_app_acl) {
        auto allowed = resolve_command_permission(context.authority, command, window,
                                                  request.webview_label, page, origin);
        if (!allowed) {
            responder->respond_err("Command " + command + " not allowed by ACL");
            return acknowledged();
        }
        permissions.emplace();
        for (const ResolvedCommand* entry : *allowed)
            if (entry->permission) permissions->push_back(entry->permission->identifier);
        if (command.starts_with("plugin:")) {
            // No plugin of the framework is built into this host.
            responder->respond_err("Command " + command + " not found");
            return acknowledged();
        }
    }

    const auto kind = body_kind(header(request.headers, "Content-Type").value_or(""));
    if (!kind) {
        responder->respond_err(
            "the call's content type is neither application/json nor application/octet-stream");
        return acknowledged();
    }
    InvokeBody arguments =
        arguments_of(*kind, request.read_body ? request.read_body() : std::vector<std::uint8_t>{});

    CommandCall call{CallingWebview{AppHandle(self.lock()), request.webview_label},
                     command,
                     std::move(arguments),
                     std::move(request.headers),
                     responder,
                     std::move(permissions)};
    bool handled = false;
    try {
        handled = handler(std::move(call));
    } catch (const platform::FatalError&) {
        end_loop_with(std::current_exception());
        return acknowledged();
    } catch (const std::exception& error) {
        raise_in_loop(std::string("a command handler failed: ") + error.what());
        return acknowledged();
    }
    if (!handled) responder->respond_err("Command " + command + " not found");
    return acknowledged();
}

}  // namespace quorvant::framework::detail
