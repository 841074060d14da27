#include "platform/effects/window_effects.hpp"

#include "platform/effects/effect_details.hpp"

#include <string>

namespace quorvant::platform {
namespace {

// This build has no Windows backend, so only the handle checks decide the outcome: a handle
// that cannot be had, or any handle at all, since no window system here has these effects.
std::expected<void, EffectError> refuse(const NativeWindowResult& window,
                                        std::string_view windows_only) {
    if (!window)
        return std::unexpected(EffectError{EffectErrorKind::NoWindowHandle, window.error()});
    return std::unexpected(
        EffectError{EffectErrorKind::UnsupportedPlatform, std::string(windows_only)});
}

}  // namespace

std::expected<void, EffectError> apply_mica(const NativeWindowResult& window,
                                            std::optional<bool> /*dark*/) {
    return refuse(window, effect_details::MICA_WINDOWS_ONLY);
}

std::expected<void, EffectError> apply_acrylic(const NativeWindowResult& window,
                                               std::optional<Rgba> /*tint*/) {
    return refuse(window, effect_details::ACRYLIC_WINDOWS_ONLY);
}

}  // namespace quorvant::platform
