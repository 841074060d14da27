#include "context/asset_bundle.hpp"
#include "csp_hash.hpp"
#include "fixture_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using quorvant::context::AssetBundle;
using quorvant::context::AssetEntry;
using quorvant::context::decode_brotli;
using quorvant::context::FIXTURE_ASSET_TABLE;
using quorvant::framework::CspHash;

std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& content) {
    std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(content.size()));
    std::size_t size = stored.size();
    EXPECT_EQ(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, content.size(), content.data(),
                                    &size, stored.data()),
              BROTLI_TRUE);
    stored.resize(size);
    return stored;
}

// Noise that does not compress, so its stream spans many input chunks.
std::vector<std::uint8_t> noise(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 2463534242u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

std::vector<std::uint8_t> text(std::string_view s) { return {s.begin(), s.end()}; }

TEST(AssetBundle, DecodesStreamsLongerThanOneWindowOnEitherSide) {
    std::vector<std::uint8_t> repetitive;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "line " + std::to_string(i % 97) + " of a long style sheet;\n";
        repetitive.insert(repetitive.end(), line.begin(), line.end());
    }
    for (const auto& content : {noise(70000), repetitive, std::vector<std::uint8_t>{}, text("x")}) {
        const auto stored = brotli(content);
        const AssetEntry entries[] = {{"/file", stored}};
        const auto decoded = AssetBundle(entries, {}).get_asset("/file");
        ASSERT_TRUE(decoded) << content.size();
        EXPECT_EQ(*decoded, content);
    }
}

// The decoded size in the table only sizes the buffer: a table built from other files must
// still serve whole content, never a cut or padded one.
TEST(AssetBundle, AWrongDecodedSizeStillGivesTheWholeContent) {
    const auto content = noise(70000);
    const auto stored = brotli(content);
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, content.size() - 1,
                                   content.size(), content.size() + 1, content.size() * 3}) {
        const AssetEntry entries[] = {{"/file", stored, size}};
        EXPECT_EQ(AssetBundle(entries, {}).get_asset("/file"), content) << "decoded size " << size;
    }
}

TEST(AssetBundle, TruncatedOrDamagedStreamsGiveNone) {
    const auto content = noise(20000);
    const auto stored = brotli(content);
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4096},
                                  stored.size() / 2, stored.size() - 1}) {
        EXPECT_FALSE(decode_brotli(std::span(stored).first(cut))) << "cut at " << cut;
    }
    const auto not_brotli = text("this is plain text, not a Brotli stream");
    EXPECT_FALSE(decode_brotli(not_brotli));

    // A damaged entry is a missing one.
    const auto short_stream = std::span(stored).first(stored.size() - 1);
    const AssetEntry entries[] = {{"/cut", short_stream}, {"/whole", stored}};
    const AssetBundle bundle(entries, {});
    EXPECT_FALSE(bundle.get_asset("/cut"));
    EXPECT_EQ(bundle.get_asset("/whole"), content);
}

TEST(AssetBundle, LooksUpExactPathsInAnyTableOrder) {
    const auto a = brotli(text("a")), b = brotli(text("b")), b2 = brotli(text("second b")),
               c = brotli(text("c"));
    const AssetEntry entries[] = {{"/c", c}, {"/b", b}, {"/a", a}, {"/b", b2}};
    const AssetBundle bundle(entries, {});
    for (const std::string_view path : {"/a", "/b", "/c"}) {
        const AssetEntry* entry = bundle.lookup_asset_entry(path);
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->path, path);
    }
    EXPECT_EQ(bundle.get_asset("/b"), text("b"));
    for (const std::string_view path : {"", "/", "a", "/A", "/a/", "/d", "/b.html"}) {
        EXPECT_EQ(bundle.lookup_asset_entry(path), nullptr) << path;
        EXPECT_FALSE(bundle.get_asset(path)) << path;
    }
}

TEST(AssetBundle, ListsEveryEntryInTableOrderStillCompressed) {
    const AssetBundle bundle(FIXTURE_ASSET_TABLE);
    const auto listed = bundle.list_assets();
    ASSERT_EQ(listed.size(), FIXTURE_ASSET_TABLE.entries.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].path, FIXTURE_ASSET_TABLE.entries[i].path);
        EXPECT_EQ(listed[i].stored.data(), FIXTURE_ASSET_TABLE.entries[i].stored.data());
        EXPECT_EQ(listed[i].stored.size(), FIXTURE_ASSET_TABLE.entries[i].stored.size());
    }
}

TEST(AssetBundle, GeneratedTableHoldsTheBuildFolderUnderAbsolutePaths) {
    std::vector<std::string_view> paths;
    for (const auto& entry : FIXTURE_ASSET_TABLE.entries) paths.push_back(entry.path);
    const std::vector<std::string_view> expected = {
        "/assets/index-Cs9pQ1aZ.css", "/assets/index-Fx7q2LmA.js", "/favicon.svg",
        "/fonts/inter-latin.woff2",   "/guide/index.html",         "/index.html"};
    EXPECT_EQ(paths, expected);
    const auto font = AssetBundle(FIXTURE_ASSET_TABLE).get_asset("/fonts/inter-latin.woff2");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size(), 48u);
}

TEST(AssetBundle, PageHashesFollowTheHashesOfEveryPage) {
    const CspHash script{CspHash::Kind::Script, "'sha256-AAAA'"};
    const CspHash inline_style{CspHash::Kind::Style, "'sha256-BBBB'"};
    const AssetBundle bundle({}, {script}, {{"/index.html", {inline_style}}});
    EXPECT_EQ(bundle.asset_csp_hashes("/index.html"), (std::vector<CspHash>{script, inline_style}));
    EXPECT_EQ(bundle.asset_csp_hashes("/other.html"), (std::vector<CspHash>{script}));

    const auto table_hashes = AssetBundle(FIXTURE_ASSET_TABLE).asset_csp_hashes("/index.html");
    ASSERT_EQ(table_hashes.size(), 1u);
    EXPECT_EQ(table_hashes[0].kind, CspHash::Kind::Script);
    EXPECT_EQ(table_hashes[0].value, FIXTURE_ASSET_TABLE.script_hash);
}

TEST(AssetBundle, ScriptHashIsThatOfThePagesModuleScript) {
    const auto script = AssetBundle(FIXTURE_ASSET_TABLE).get_asset("/assets/index-Fx7q2LmA.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(FIXTURE_ASSET_TABLE.script_hash, quorvant::tools::csp_sha256_source(*script));
    EXPECT_EQ(FIXTURE_ASSET_TABLE.script_hash.size(), 53u);
}

}  // namespace
