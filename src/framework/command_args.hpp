#pragma once
// Argument readers for command handlers: each names the argument in its error text the way the
// page sees it, "invalid args `{key}` for command `{command}`: {reason}".

#include "framework/ipc.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace quorvant::framework {

AppHandle read_app_handle(const CommandCall& call);
std::expected<WebviewWindow, std::string> read_calling_window(const CommandCall& call);
std::expected<bool, std::string> read_bool_arg(std::string_view command, std::string_view key,
                                               const CommandCall& call);
std::expected<std::string, std::string> read_string_arg(std::string_view command,
                                                        std::string_view key,
                                                        const CommandCall& call);

// The JSON reader's short description of a value, as in "invalid type: {}, expected {}".
std::string describe_json_value(const nlohmann::json& value);

}  // namespace quorvant::framework
