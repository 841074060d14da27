#pragma once
// Content types of served application files: recognised from the data where it tells, else
// taken from the requested path's extension.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvant::framework {

// The type that the data's opening bytes announce (file-type signatures, HTML markup), if any.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> content) noexcept;

// The type of `path`'s extension; "text/html" for a path whose extension has no type of its own.
std::string_view content_type_for_extension(std::string_view path) noexcept;

// The type to send for `content` served at the request of `path`: ".svg" by extension, else
// the recognised type unless there is none (or it is "text/plain"), else by extension.
std::string_view asset_content_type(std::string_view path,
                                    std::span<const std::uint8_t> content) noexcept;

}  // namespace quorvant::framework
