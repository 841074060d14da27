#pragma once
// Translucent window backdrops: Mica, and Acrylic with an optional tint. They exist on Windows
// only; every other window system gets `UnsupportedPlatform`.

#include "platform/window_handle.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorvant::platform {

struct Rgba {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

enum class EffectErrorKind {
    UnsupportedPlatform,
    UnsupportedPlatformVersion,
    NotMainThread,
    NoWindowHandle
};

struct EffectError {
    EffectErrorKind kind;
    // A text for every kind but `NoWindowHandle`, which carries the handle error.
    std::variant<std::string, WindowHandleError> detail;
};

std::string_view to_string(EffectErrorKind kind);

// The kind, then the detail in parentheses: a text quoted and escaped, a handle error bare,
// e.g. UnsupportedPlatform("\"apply_mica()\" is only supported on Windows.") or
// NoWindowHandle(Unavailable).
std::string debug_text(const EffectError& error);

// `dark`: the window's dark-mode preference, left untouched when absent.
std::expected<void, EffectError> apply_mica(const NativeWindowResult& window,
                                            std::optional<bool> dark);
std::expected<void, EffectError> apply_acrylic(const NativeWindowResult& window,
                                               std::optional<Rgba> tint);

}  // namespace quorvant::platform
