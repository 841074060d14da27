#include "csp_hash.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace quorvant::tools {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) {
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(
        g_checksum_new(G_CHECKSUM_SHA256), &g_checksum_free);
    // GLib takes lengths as gssize: feed very large inputs in pieces.
    constexpr std::size_t PIECE = std::size_t{1} << 30;
    for (std::size_t offset = 0; offset < data.size(); offset += PIECE) {
        const std::size_t length = std::min(PIECE, data.size() - offset);
        g_checksum_update(checksum.get(), data.data() + offset, static_cast<gssize>(length));
    }
    std::array<std::uint8_t, 32> digest{};
    gsize length = digest.size();
    g_checksum_get_digest(checksum.get(), digest.data(), &length);
    return digest;
}

std::string base64_encode(std::span<const std::uint8_t> data) {
    std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(data.data(), data.size()),
                                                   &g_free);
    return text.get();
}

std::string csp_sha256_source(std::span<const std::uint8_t> data) {
    const auto digest = sha256(data);
    return "'sha256-" + base64_encode(digest) + "'";
}

}  // namespace quorvant::tools
