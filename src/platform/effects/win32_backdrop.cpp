#include "platform/effects/win32_backdrop.hpp"

#include "platform/effects/effect_details.hpp"

#include <string>

namespace quorvant::platform::win32 {

std::expected<BackdropStep, EffectError> plan_mica(std::uint32_t build) {
    if (build >= BUILD_SYSTEM_BACKDROP)
        return DwmAttribute{DWMWA_SYSTEMBACKDROP_TYPE, DWMSBT_MAINWINDOW};
    if (build >= BUILD_WINDOWS_11) return DwmAttribute{DWMWA_MICA_EFFECT, 1};
    return std::unexpected(EffectError{EffectErrorKind::UnsupportedPlatformVersion,
                                       std::string(effect_details::MICA_NEEDS_WINDOWS_11)});
}

std::expected<BackdropStep, EffectError> plan_acrylic(std::uint32_t build,
                                                      std::optional<Rgba> tint) {
    if (build >= BUILD_SYSTEM_BACKDROP)
        return DwmAttribute{DWMWA_SYSTEMBACKDROP_TYPE, DWMSBT_TRANSIENTWINDOW};
    if (build >= BUILD_1809) {
        // Without a tint the blur shows through unchanged.
        const std::uint32_t color = tint ? pack_gradient_color(*tint) : 0;
        return AccentPolicy{ACCENT_ENABLE_ACRYLICBLURBEHIND, color};
    }
    return std::unexpected(EffectError{EffectErrorKind::UnsupportedPlatformVersion,
                                       std::string(effect_details::ACRYLIC_NEEDS_1809)});
}

std::uint32_t pack_gradient_color(Rgba color) {
    return static_cast<std::uint32_t>(color.alpha) << 24 |
           static_cast<std::uint32_t>(color.blue) << 16 |
           static_cast<std::uint32_t>(color.green) << 8 | static_cast<std::uint32_t>(color.red);
}

}  // namespace quorvant::platform::win32
