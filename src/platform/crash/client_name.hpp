#pragma once
// How this client names itself to the crash-report service: in the auth header, the user agent
// and the `sdk` member of every envelope and event.

#include <string_view>

namespace quorvant::crash {

inline constexpr std::string_view CLIENT_NAME = "quorvant-crash";
inline constexpr std::string_view CLIENT_VERSION = "0.1.0";
inline constexpr std::string_view CLIENT_USER_AGENT = "quorvant-crash/0.1.0";

}  // namespace quorvant::crash
