#pragma once
// The package's identity, shared by the generated context and the crash reports' release name.

#include <string_view>

namespace quorvant::context {

inline constexpr std::string_view PACKAGE_NAME = "quorvant-desktop";
inline constexpr std::string_view APP_VERSION = "0.1.0";

}  // namespace quorvant::context
