#pragma once
// The application's icon group as compiled into the executable (the bytes are generated from
// icons/ at build time).

#include <cstdint>
#include <span>

namespace quorvant::context {

struct IconImage {
    std::uint32_t size;  // width and height in pixels
    std::span<const std::uint8_t> png;
};

// Smallest image first.
std::span<const IconImage> application_icon_group();

}  // namespace quorvant::context
