#pragma once
// The facility's own wording of its refusals.

#include <string_view>

namespace quorvant::platform::effect_details {

inline constexpr std::string_view MICA_WINDOWS_ONLY =
    "\"apply_mica()\" is only supported on Windows.";
inline constexpr std::string_view ACRYLIC_WINDOWS_ONLY =
    "\"apply_acrylic()\" is only supported on Windows.";
inline constexpr std::string_view MICA_NEEDS_WINDOWS_11 =
    "\"apply_mica()\" is only available on Windows 11.";
inline constexpr std::string_view ACRYLIC_NEEDS_1809 =
    "\"apply_acrylic()\" is only available on Windows 10 v1809 or newer and Windows 11.";

}  // namespace quorvant::platform::effect_details
