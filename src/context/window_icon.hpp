#pragma once
// The default window icon: decoded to RGBA from the PNG images of the application's icon group.

#include "context/icon_resource.hpp"
#include "framework/context.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvant::context {

struct WindowIcons {
    std::optional<framework::RgbaImage> default_icon;
    std::vector<framework::RgbaImage> all;  // every image of the group, smallest first
};

// 8-bit RGBA with straight alpha; truncated or corrupt data is an error, never a partial image.
std::expected<framework::RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> png);

// Decodes every image of the group (smallest first, each of its stated size) and picks the
// default one for `requested_size` (32 when not positive): the exact size, else the smallest
// larger one, else the largest. Window managers scale from there.
std::expected<WindowIcons, std::string> load_window_icons(std::span<const IconImage> group,
                                                          int requested_size);

// As load_window_icons, but a failure is only a warning on standard error and no icon.
WindowIcons load_default_window_icons(std::span<const IconImage> group, int requested_size);

}  // namespace quorvant::context
