// The framework's call path: every page call passes the channel's checks here before the
// application's command handler sees it.

#include "framework/app_state.hpp"
#include "framework/http_text.hpp"
#include "platform/fatal.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace quorvant::framework::detail {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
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

std::uint32_t callback_id(const Headers& headers, std::string_view name) {
    std::uint32_t id = 0;
    if (auto text = header(headers, name))
        std::from_chars(text->data(), text->data() + text->size(), id);
    return id;
}

// The command named by a channel URL, "quorvant-ipc://localhost/<percent-encoded name>".
std::string command_of(std::string_view url) {
    const std::string prefix = std::string(kIpcScheme) + "://localhost/";
    if (!url.starts_with(prefix)) return {};
    url.remove_prefix(prefix.size());
    url = url.substr(0, url.find_first_of("?#"));
    return percent_decode(url);
}

Headers cors_headers() {
    return {{"Access-Control-Allow-Origin", "*"},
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
    if (request.method == "OPTIONS") return acknowledged();
    if (request.method != "POST") return refused(405, "only POST and OPTIONS are allowed");

    // The expected key is a secret of this launch: the refusal never prints it.
    if (!same_secret(header(request.headers, "Quorvant-Invoke-Key").value_or(""), invoke_key)) {
        std::fputs("[quorvant] refused a page call that carried a wrong invoke key\n", stderr);
        std::fflush(stderr);
        return acknowledged();
    }

    const std::string command = command_of(request.url);
    const CallbackIds ids{callback_id(request.headers, "Quorvant-Callback"),
                          callback_id(request.headers, "Quorvant-Error")};
    auto responder = std::make_shared<Responder>(
        [weak = self, webview = request.webview_label, ids](bool ok, std::string text) {
            auto state = weak.lock();
            if (!state) return;
            state->backend->post([state, webview, ids, ok, text = std::move(text)] {
                state->backend->deliver_answer(webview, ids, ok, text);
            });
        });

    InvokeBody arguments;
    const auto content_type = header(request.headers, "Content-Type").value_or("");
    if (content_type.starts_with("application/octet-stream")) {
        arguments = std::move(request.body);
    } else if (request.body.empty()) {
        arguments = nlohmann::json::object();
    } else {
        auto parsed = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr,
                                            /*allow_exceptions=*/false);
        if (parsed.is_discarded()) {
            responder->respond_err("the call's arguments are not valid JSON");
            return acknowledged();
        }
        arguments = std::move(parsed);
    }

    // Only the application's own origin counts as local; a page that has navigated elsewhere,
    // or a frame of another origin, is remote whatever the window first loaded.
    const auto origin = header(request.headers, "Origin").value_or("");
    const PageOrigin page = origin == kAppOrigin ? PageOrigin::Local : PageOrigin::Remote;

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

    CommandCall call{CallingWebview{AppHandle(self.lock()), request.webview_label}, command,
                     std::move(arguments), std::move(request.headers), responder,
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
