#pragma once
// The content-security hash of a script: the standard SHA-256 digest, Base64 encoded.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace quorvant::tools {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data);

// RFC 4648 alphabet, padded with '=' to a multiple of four characters.
std::string base64_encode(std::span<const std::uint8_t> data);

// "'sha256-<base64 digest>'", the form a Content-Security-Policy source list takes.
std::string csp_sha256_source(std::span<const std::uint8_t> data);

}  // namespace quorvant::tools
