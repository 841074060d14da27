#include "framework/command_args.hpp"

#include "framework/app_state.hpp"

namespace quorvant::framework {
namespace {

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

// The named member of the call's JSON arguments, or the argument error that says why not.
std::expected<const nlohmann::json*, std::string> argument(std::string_view command,
                                                           std::string_view key,
                                                           const CommandCall& call) {
    if (key.empty())
        return std::unexpected(
            invalid_args(command, key,
                         "command " + std::string(command) +
                             " has an argument with no name with a non-optional value"));
    const auto* json = std::get_if<nlohmann::json>(&call.arguments);
    if (json == nullptr)
        return std::unexpected(invalid_args(command, key,
                                            "command " + std::string(command) +
                                                " expected a value for key " + std::string(key) +
                                                " but the IPC call used a bytes payload"));
    if (json->is_discarded())
        return std::unexpected(std::string("the call's arguments are not valid JSON"));
    if (!json->is_object() || !json->contains(key))
        return std::unexpected(invalid_args(
            command, key,
            "command " + std::string(command) + " missing required key " + std::string(key)));
    return &json->at(std::string(key));
}

std::string type_mismatch(std::string_view command, std::string_view key,
                          const nlohmann::json& value, std::string_view expected) {
    return invalid_args(
        command, key,
        "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
    using value_t = nlohmann::json::value_t;
    switch (value.type()) {
    case value_t::null:
        return "null";
    case value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case value_t::number_integer:
    case value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case value_t::string:
        return "string " + nlohmann::json(value.get<std::string>()).dump();
    case value_t::array:
        return "sequence";
    case value_t::object:
        return "map";
    case value_t::binary:
        return "byte array";
    case value_t::discarded:
        break;
    }
    return "unknown value";
}

AppHandle read_app_handle(const CommandCall& call) { return call.webview.app; }

std::expected<WebviewWindow, std::string> read_calling_window(const CommandCall& call) {
    const auto& state = call.webview.app.state();
    auto window = state->webview_window_of(call.webview.label);
    if (!window) return std::unexpected(std::string("the calling webview is not a webview window"));
    return WebviewWindow(state, *window);
}

std::expected<bool, std::string> read_bool_arg(std::string_view command, std::string_view key,
                                               const CommandCall& call) {
    auto value = argument(command, key, call);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!(*value)->is_boolean())
        return std::unexpected(type_mismatch(command, key, **value, "a boolean"));
    return (*value)->get<bool>();
}

std::expected<std::string, std::string> read_string_arg(std::string_view command,
                                                        std::string_view key,
                                                        const CommandCall& call) {
    auto value = argument(command, key, call);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!(*value)->is_string())
        return std::unexpected(type_mismatch(command, key, **value, "a string"));
    return (*value)->get<std::string>();
}

}  // namespace quorvant::framework
