#pragma once
// What each effect amounts to on a given Windows build, decided without touching a window.

#include "platform/effects/window_effects.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

namespace quorvant::platform::win32 {

inline constexpr std::uint32_t DWMWA_SYSTEMBACKDROP_TYPE = 38;
inline constexpr std::uint32_t DWMWA_MICA_EFFECT = 1029;
inline constexpr std::uint32_t DWMSBT_MAINWINDOW = 2;
inline constexpr std::uint32_t DWMSBT_TRANSIENTWINDOW = 3;
inline constexpr std::uint32_t ACCENT_ENABLE_ACRYLICBLURBEHIND = 4;

// The first builds with each mechanism.
inline constexpr std::uint32_t BUILD_SYSTEM_BACKDROP = 22523;
inline constexpr std::uint32_t BUILD_WINDOWS_11 = 22000;
inline constexpr std::uint32_t BUILD_1809 = 17763;

// A Desktop Window Manager window attribute and the value to set.
struct DwmAttribute {
    std::uint32_t attribute;
    std::uint32_t value;
};

// user32's window composition accent policy.
struct AccentPolicy {
    std::uint32_t accent_state;
    std::uint32_t gradient_color;
};

using BackdropStep = std::variant<DwmAttribute, AccentPolicy>;

std::expected<BackdropStep, EffectError> plan_mica(std::uint32_t build);
std::expected<BackdropStep, EffectError> plan_acrylic(std::uint32_t build,
                                                      std::optional<Rgba> tint);

// Alpha in the high byte, then blue, green, and red in the low byte.
std::uint32_t pack_gradient_color(Rgba color);

}  // namespace quorvant::platform::win32
