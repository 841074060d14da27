/*
 * Checks the helpers behind Content-Security-Policy script hashes. sha256 is tested against known
 * digests, and base64_encode against standard vectors. csp_sha256_source is expected to quote the
 * base64 of a digest after a sha256- prefix. The hex helper turns a digest into lowercase text for
 * comparison.
 */
#include "csp_hash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvant::tools::base64_encode;
using quorvant::tools::csp_sha256_source;
using quorvant::tools::sha256;

std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Emits the high nibble, then the low nibble, of each byte, so 0xba becomes "ba". Lowercase
// matches the expected digests.
std::string hex(std::span<const std::uint8_t> data) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const auto b : data) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

TEST(Sha256, KnownDigestsAcrossThePaddingBoundaries) {
    // The lengths straddle the padding. 55 bytes, plus the 0x80 marker and the 8-byte length, fill
    // exactly one 64-byte block, while 56 bytes need a second block. 119 and 120 do the same
    // across two and three blocks.
    const std::vector<std::pair<std::string, std::string_view>> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [message, digest] : cases) {
        EXPECT_EQ(hex(sha256(bytes(message))), digest) << message.size() << " bytes";
    }
}

TEST(Base64, Rfc4648Vectors) {
    // The last vector reaches the two highest base64 digits, so it checks for '+' and '/' rather
    // than '-' and '_'.
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [data, text] : cases) EXPECT_EQ(base64_encode(bytes(data)), text) << data;
}

TEST(CspSource, QuotedSha256InBase64) {
    const std::string source = csp_sha256_source(bytes("abc"));
    EXPECT_EQ(source, "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // 53 = 8 for the opening quote and "sha256-", 44 for the base64 of a 32-byte digest with one =
    // pad, and 1 for the closing quote.
    EXPECT_EQ(source.size(), 53u);
}

}  // namespace
