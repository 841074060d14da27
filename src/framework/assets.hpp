#pragma once
// What the framework needs of an application's embedded web files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::framework {

struct CspHash {
    enum class Kind : std::uint8_t { Script = 0, Style = 1 };
    Kind kind;
    std::string value;  // e.g. 'sha256-…' with the quotes

    bool operator==(const CspHash&) const = default;
};

struct StoredAsset {
    std::string_view path;
    std::span<const std::uint8_t> stored;  // still compressed
};

class AssetProvider {
public:
    virtual ~AssetProvider() = default;
    virtual void setup() {}
    // The decoded file, or nothing when the path is unknown or its data does not decode.
    virtual std::optional<std::vector<std::uint8_t>> get_asset(std::string_view path) const = 0;
    virtual std::vector<StoredAsset> list_assets() const = 0;
    virtual std::vector<CspHash> asset_csp_hashes(std::string_view page_path) const = 0;
};

}  // namespace quorvant::framework
