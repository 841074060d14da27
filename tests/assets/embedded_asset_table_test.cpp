// The table this executable embeds: the real web build.

#include "context/asset_bundle.hpp"
#include "csp_hash.hpp"
#include "framework/asset_protocol.hpp"
#include "module_script.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

using quorvant::context::AssetBundle;
using quorvant::context::EMBEDDED_ASSET_TABLE;
using quorvant::context::make_embedded_asset_bundle;

// Tests over the table linked into this executable. Each one is skipped while that table is empty.
class EmbeddedTable : public testing::Test {
protected:
    void SetUp() override {
        if (EMBEDDED_ASSET_TABLE.entries.empty())
            GTEST_SKIP() << "this build embeds no web build yet";
    }
    // Initialised when the fixture is constructed, before SetUp runs, so the bundle is built even
    // for a test that is then skipped.
    const AssetBundle bundle_ = make_embedded_asset_bundle();
};

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(EmbeddedTable, HoldsTheTwentyFilesOfTheWebBuild) {
    const std::set<std::string> fixed = {
        "/index.html",
        "/favicon.svg",
        "/quorvant_app_icon.svg",
        "/quorvant_symbol.svg",
        "/fonts/fonts.css",
        "/fonts/inter-cyrillic-ext.woff2",
        "/fonts/inter-cyrillic.woff2",
        "/fonts/inter-greek-ext.woff2",
        "/fonts/inter-greek.woff2",
        "/fonts/inter-latin-ext.woff2",
        "/fonts/inter-latin.woff2",
        "/fonts/inter-vietnamese.woff2",
        "/fonts/jetbrains-mono-cyrillic-ext.woff2",
        "/fonts/jetbrains-mono-cyrillic.woff2",
        "/fonts/jetbrains-mono-greek.woff2",
        "/fonts/jetbrains-mono-latin-ext.woff2",
        "/fonts/jetbrains-mono-latin.woff2",
        "/fonts/jetbrains-mono-vietnamese.woff2",
    };
    // Eighteen fixed names plus the two hashed build outputs checked below.
    ASSERT_EQ(EMBEDDED_ASSET_TABLE.entries.size(), 20u);
    std::set<std::string> rest;
    for (const auto& entry : EMBEDDED_ASSET_TABLE.entries) {
        if (!fixed.contains(std::string(entry.path))) rest.emplace(entry.path);
    }
    ASSERT_EQ(rest.size(), 2u);
    // "/assets/index-" + the build's hash + extension
    const auto count = [&](std::string_view extension) {
        return std::ranges::count_if(rest, [&](std::string_view path) {
            constexpr std::string_view PREFIX = "/assets/index-";
            if (!path.starts_with(PREFIX) || !path.ends_with(extension)) return false;
            // The hash is what lies between the prefix and the extension. For
            // /assets/index-Fx7q2LmA.js, that is 25 - 14 - 3 = 8 characters, Fx7q2LmA.
            const auto hash =
                path.substr(PREFIX.size(), path.size() - PREFIX.size() - extension.size());
            return !hash.empty() && std::ranges::all_of(hash, [](char c) {
                // The cast keeps isalnum away from negative char values. Only letters, digits, '_'
                // and '-' count as hash characters.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
            });
        });
    };
    EXPECT_EQ(count(".js"), 1) << testing::PrintToString(rest);
    EXPECT_EQ(count(".css"), 1) << testing::PrintToString(rest);
}

TEST_F(EmbeddedTable, EveryEntryDecodesAndIsFoundUnderItsPath) {
    for (const auto& entry : EMBEDDED_ASSET_TABLE.entries) {
        // Pointer equality shows that lookup returns the table's own entry, not a copy.
        EXPECT_EQ(bundle_.lookup_asset_entry(entry.path), &entry) << entry.path;
        const auto content = bundle_.get_asset(entry.path);
        ASSERT_TRUE(content) << entry.path;
        // Every shipped file must decode to at least one byte.
        EXPECT_FALSE(content->empty()) << entry.path;
    }
}

TEST_F(EmbeddedTable, ScriptHashIsThatOfTheModuleScriptThePageLoads) {
    const auto page = bundle_.get_asset("/index.html");
    ASSERT_TRUE(page);
    // Finds the script by parsing the decoded page, rather than taking the hashed path from the
    // table's entry list.
    const auto script_path = quorvant::tools::find_module_script(as_text(*page));
    ASSERT_TRUE(script_path) << script_path.error();
    EXPECT_TRUE(script_path->starts_with("/assets/index-")) << *script_path;
    const auto script = bundle_.get_asset(*script_path);
    ASSERT_TRUE(script) << *script_path;
    EXPECT_EQ(EMBEDDED_ASSET_TABLE.script_hash, quorvant::tools::csp_sha256_source(*script));
    // The same 53-character quoted form that csp_sha256_source produces.
    EXPECT_EQ(EMBEDDED_ASSET_TABLE.script_hash.size(), 53u);
    // The page document carries exactly this one hash for its policy.
    const auto hashes = bundle_.asset_csp_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].value, EMBEDDED_ASSET_TABLE.script_hash);
}

TEST_F(EmbeddedTable, WhatThePageReceives) {
    // Requests the path as the page would and returns the second header, which is Content-Type. It
    // also expects status 200.
    const auto type_of = [&](std::string_view path) {
        const auto response = quorvant::framework::serve_application_request(
            bundle_, "quorvant://localhost" + std::string(path), "quorvant://localhost",
            [](std::string_view) {});
        EXPECT_EQ(response.status, 200) << path;
        return response.headers.at(1).second;
    };
    for (const auto& entry : EMBEDDED_ASSET_TABLE.entries) {
        const std::string path(entry.path);
        std::string expected;
        // Fonts are expected as application/font-woff, the type given when the signature is
        // recognised, not the font/woff2 a name alone gives. Anything else, here index.html, is
        // text/html.
        if (path.ends_with(".woff2"))
            expected = "application/font-woff";
        else if (path.ends_with(".svg"))
            expected = "image/svg+xml";
        else if (path.ends_with(".js"))
            expected = "text/javascript";
        else if (path.ends_with(".css"))
            expected = "text/css";
        else
            expected = "text/html";
        EXPECT_EQ(type_of(path), expected) << path;
    }
    // The root, a missing font and an API path all fall back to index.html, so each one is
    // text/html.
    EXPECT_EQ(type_of("/"), "text/html");
    EXPECT_EQ(type_of("/fonts/missing.woff2"), "text/html");
    EXPECT_EQ(type_of("/api/telemetry/report"), "text/html");
}

}  // namespace
