#pragma once
// The static form of the embedded web files, as the build-time generator writes it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvant::context {

struct AssetEntry {
    std::string_view path;                 // absolute URL path, "/fonts/inter-latin.woff2"
    std::span<const std::uint8_t> stored;  // a raw Brotli stream
    std::size_t decoded_size = 0;          // sizes a request's buffer once; 0 when not known
};

struct AssetTable {
    std::span<const AssetEntry> entries;  // sorted by path, byte order
    std::string_view
        script_hash;  // "'sha256-…'" of the page's module script; empty with no entries
};

// The web build of this executable, generated into the build tree.
extern const AssetTable EMBEDDED_ASSET_TABLE;

}  // namespace quorvant::context
