#pragma once
// The embedded web files as the framework's asset provider: a read-only table of Brotli streams
// keyed by absolute URL path, decoded afresh on every request.

#include "context/asset_table.hpp"
#include "framework/assets.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::context {

class AssetBundle final : public framework::AssetProvider {
public:
    using PageScriptHashes = std::map<std::string, std::vector<framework::CspHash>, std::less<>>;

    // Borrows `asset_map`, which must outlive the bundle; any order, the first of equal paths wins.
    AssetBundle(std::span<const AssetEntry> asset_map,
                std::vector<framework::CspHash> script_hashes,
                PageScriptHashes page_script_hashes = {});

    // Over a generated table, with its module-script hash as the one hash of every page.
    explicit AssetBundle(const AssetTable& table);

    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view path) const override;
    std::vector<framework::StoredAsset> list_assets() const override;
    std::vector<framework::CspHash> asset_csp_hashes(std::string_view page_path) const override;

    const AssetEntry* lookup_asset_entry(std::string_view path) const noexcept;

private:
    std::span<const AssetEntry> asset_map_;
    std::vector<std::uint32_t> by_path_;  // indices into asset_map_, sorted by path
    std::vector<framework::CspHash> script_hashes_;
    PageScriptHashes page_script_hashes_;
};

// The bundle over this executable's own web build.
AssetBundle make_embedded_asset_bundle();

// The whole content of a Brotli stream, read in 4,096-byte windows; none when the stream is
// damaged or ends early. `decoded_size` only sizes the buffer: a wrong one costs time, not data.
std::optional<std::vector<std::uint8_t>> decode_brotli(std::span<const std::uint8_t> stored,
                                                       std::size_t decoded_size = 0);

}  // namespace quorvant::context
