#include "context/asset_bundle.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace quorvant::context {
namespace {

constexpr std::size_t WINDOW_SIZE = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept {
        BrotliDecoderDestroyInstance(state);
    }
};

std::vector<framework::CspHash> table_hashes(const AssetTable& table) {
    if (table.script_hash.empty()) return {};
    return {framework::CspHash{framework::CspHash::Kind::Script, std::string(table.script_hash)}};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli(std::span<const std::uint8_t> stored,
                                                       std::size_t decoded_size) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    // The output window is the next 4,096 bytes of the buffer itself: with the decoded size
    // known the buffer is allocated once and nothing is copied twice, which for a large entry
    // costs more than the decoding.
    std::vector<std::uint8_t> content(std::max(decoded_size, stored.size()));
    std::size_t filled = 0;
    std::size_t consumed = 0;
    for (;;) {
        const std::size_t chunk = std::min(WINDOW_SIZE, stored.size() - consumed);
        std::size_t available_in = chunk;
        const std::uint8_t* next_in = stored.data() + consumed;
        BrotliDecoderResult result;
        do {
            if (filled == content.size()) content.resize(std::max(content.size() * 2, WINDOW_SIZE));
            std::size_t available_out = std::min(WINDOW_SIZE, content.size() - filled);
            std::uint8_t* next_out = content.data() + filled;
            result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                   &available_out, &next_out, nullptr);
            filled = static_cast<std::size_t>(next_out - content.data());
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        consumed += chunk - available_in;

        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            content.resize(filled);
            return content;
        }
        if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
        // Needs more input: a stream that stops here is truncated.
        if (consumed == stored.size()) return std::nullopt;
    }
}

AssetBundle::AssetBundle(std::span<const AssetEntry> asset_map,
                         std::vector<framework::CspHash> script_hashes,
                         PageScriptHashes page_script_hashes)
    : asset_map_(asset_map),
      by_path_(asset_map.size()),
      script_hashes_(std::move(script_hashes)),
      page_script_hashes_(std::move(page_script_hashes)) {
    std::iota(by_path_.begin(), by_path_.end(), 0u);
    std::ranges::stable_sort(by_path_, {}, [this](std::uint32_t i) { return asset_map_[i].path; });
}

AssetBundle::AssetBundle(const AssetTable& table)
    : AssetBundle(table.entries, table_hashes(table)) {}

const AssetEntry* AssetBundle::lookup_asset_entry(std::string_view path) const noexcept {
    const auto it = std::ranges::lower_bound(
        by_path_, path, {}, [this](std::uint32_t i) { return asset_map_[i].path; });
    if (it == by_path_.end() || asset_map_[*it].path != path) return nullptr;
    return &asset_map_[*it];
}

std::optional<std::vector<std::uint8_t>> AssetBundle::get_asset(std::string_view path) const {
    const AssetEntry* entry = lookup_asset_entry(path);
    if (entry == nullptr) return std::nullopt;
    return decode_brotli(entry->stored, entry->decoded_size);
}

std::vector<framework::StoredAsset> AssetBundle::list_assets() const {
    std::vector<framework::StoredAsset> assets;
    assets.reserve(asset_map_.size());
    for (const auto& entry : asset_map_) assets.push_back({entry.path, entry.stored});
    return assets;
}

std::vector<framework::CspHash> AssetBundle::asset_csp_hashes(std::string_view page_path) const {
    std::vector<framework::CspHash> hashes = script_hashes_;
    if (const auto it = page_script_hashes_.find(page_path); it != page_script_hashes_.end()) {
        hashes.insert(hashes.end(), it->second.begin(), it->second.end());
    }
    return hashes;
}

AssetBundle make_embedded_asset_bundle() { return AssetBundle(EMBEDDED_ASSET_TABLE); }

}  // namespace quorvant::context
