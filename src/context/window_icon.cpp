#include "context/window_icon.hpp"

#include "platform/log.hpp"

#include <png.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace quorvant::context {
namespace {

// Icons beyond this edge are refused rather than decoded into a huge buffer.
constexpr std::uint32_t MAX_ICON_EDGE = 4096;

std::string image_error(const IconImage& image, std::string_view error) {
    const std::string size = std::to_string(image.size);
    return size + "x" + size + " image: " + std::string(error);
}

void write_warning(std::string_view text) {
    platform::log_error_line("warning: " + std::string(text));
}

}  // namespace

std::expected<framework::RgbaImage, std::string> decode_png_rgba(
    std::span<const std::uint8_t> png) {
    if (png.empty()) return std::unexpected("no image data");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified reader fails on truncated or corrupt data, where an incremental
    // decoder would hand back a partly blank image.
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0)
        return std::unexpected(std::string(image.message));
    if (image.width == 0 || image.height == 0 || image.width > MAX_ICON_EDGE ||
        image.height > MAX_ICON_EDGE) {
        png_image_free(&image);
        return std::unexpected("unsupported image size " + std::to_string(image.width) + "x" +
                               std::to_string(image.height));
    }
    image.format = PNG_FORMAT_RGBA;
    framework::RgbaImage rgba;
    rgba.width = image.width;
    rgba.height = image.height;
    rgba.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.rgba.data(), 0, nullptr) == 0)
        return std::unexpected(std::string(image.message));
    return rgba;
}

std::expected<WindowIcons, std::string> load_window_icons(std::span<const IconImage> group,
                                                          int requested_size) {
    if (group.empty()) return std::unexpected("the icon group holds no image");
    const auto size = static_cast<std::uint32_t>(requested_size > 0 ? requested_size : 32);

    WindowIcons icons;
    for (const IconImage& image : group) {
        auto decoded = decode_png_rgba(image.png);
        if (!decoded) return std::unexpected(image_error(image, decoded.error()));
        if (decoded->width != image.size || decoded->height != image.size)
            return std::unexpected(image_error(image, "holds a " + std::to_string(decoded->width) +
                                                          "x" + std::to_string(decoded->height) +
                                                          " picture"));
        icons.all.push_back(std::move(*decoded));
    }
    const auto fitting = std::ranges::find_if(
        icons.all, [&](const framework::RgbaImage& image) { return image.width >= size; });
    icons.default_icon = fitting != icons.all.end() ? *fitting : icons.all.back();
    return icons;
}

WindowIcons load_default_window_icons(std::span<const IconImage> group, int requested_size) {
    auto icons = load_window_icons(group, requested_size);
    if (icons) return std::move(*icons);
    write_warning("failed to load the default window icon from the application icon resource: " +
                  icons.error());
    return {};
}

}  // namespace quorvant::context
