/*
 * Drives serve_application_request against the fixture asset table and checks the status, headers,
 * body and debug lines of each response. The serve helper wraps one call and gathers every debug
 * line the server passes to its callback. The decoded helper reads the expected bytes straight
 * from a fresh bundle, so bodies are compared with what the table holds. The expected debug lines
 * show the lookup order: exact path, then path plus .html, then path plus /index.html, then
 * index.html. The later tests use with_truncated to damage entries and reach the fallback and 500
 * answers.
 */
#include "context/asset_bundle.hpp"
#include "fixture_table.hpp"
#include "framework/asset_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvant::context::AssetBundle;
using quorvant::context::AssetEntry;
using quorvant::context::FIXTURE_ASSET_TABLE;
using quorvant::framework::AssetResponse;
using quorvant::framework::serve_application_request;

// Passed as the origin of every request. Paths under it map to asset paths, and it is expected
// back in the Access-Control-Allow-Origin header.
constexpr std::string_view ORIGIN = "quorvant://localhost";
constexpr std::string_view SCRIPT = "/assets/index-Fx7q2LmA.js";

// One response, together with the debug lines logged while it was produced, in the order they were
// emitted.
struct Served {
    AssetResponse response;
    std::vector<std::string> debug_lines;
};

Served serve(const AssetBundle& bundle, std::string_view url) {
    Served served;
    // The lambda captures served by reference and is only called during this call, so each line is
    // stored in served before served is returned.
    served.response = serve_application_request(
        bundle, url, ORIGIN, [&](std::string_view line) { served.debug_lines.emplace_back(line); });
    return served;
}

// Reads the expected bytes of one table entry. If the entry is missing, the expectation fails but
// an empty vector is returned, so the caller's comparison fails instead of the test crashing.
std::vector<std::uint8_t> decoded(std::string_view path) {
    auto content = AssetBundle(FIXTURE_ASSET_TABLE).get_asset(path);
    EXPECT_TRUE(content) << path;
    return content.value_or(std::vector<std::uint8_t>{});
}

// url is what the page asks for, and served_entry is the table path whose bytes must come back.
// debug_lines holds the exact fallback messages expected, and is empty when the first lookup hits.
struct ServingCase {
    std::string_view url;
    std::string_view served_entry;
    std::string_view content_type;
    std::vector<std::string> debug_lines;
};

class ServingTest : public testing::TestWithParam<ServingCase> {};

TEST_P(ServingTest, ServesTheEntryWithItsTypeAndOnlyTheTwoHeaders) {
    const auto& c = GetParam();
    const Served served = serve(AssetBundle(FIXTURE_ASSET_TABLE), c.url);
    EXPECT_EQ(served.response.status, 200);
    // Exactly these two headers, in this order. The other tests read Content-Type as headers.at(1)
    // and rely on that order.
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Access-Control-Allow-Origin", "quorvant://localhost"},
        {"Content-Type", std::string(c.content_type)}};
    EXPECT_EQ(served.response.headers, headers);
    EXPECT_EQ(served.response.body, decoded(c.served_entry));
    EXPECT_EQ(served.debug_lines, c.debug_lines);
}

// Traced examples: /index misses, logs one line and hits /index.html. /guide/ loses its trailing
// slash, misses /guide and /guide.html, and hits /guide/index.html after two lines. A query and a
// fragment are dropped in either order, and %66 and %2F escapes are decoded before lookup. Log
// lines keep the path percent-encoded: the invalid byte %FF shows as the replacement sequence
// %EF%BF%BD, spaces become %20, %0A stays as written, and malformed escapes such as %zz and a
// trailing %4 are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServingTest,
    testing::Values(
        ServingCase{"quorvant://localhost/", "/index.html", "text/html", {}},
        ServingCase{"quorvant://localhost", "/index.html", "text/html", {}},
        ServingCase{"quorvant://localhost/index.html", "/index.html", "text/html", {}},
        ServingCase{"quorvant://localhost/index",
                    "/index.html",
                    "text/html",
                    {"Asset `/index` not found; fallback to /index.html"}},
        ServingCase{"quorvant://localhost/index.html/", "/index.html", "text/html", {}},
        ServingCase{
            "quorvant://localhost/index.html?tab=friends#x", "/index.html", "text/html", {}},
        ServingCase{
            "quorvant://localhost/index.html#x?tab=friends", "/index.html", "text/html", {}},
        ServingCase{"quorvant://localhost/%66avicon.svg", "/favicon.svg", "image/svg+xml", {}},
        ServingCase{"quorvant://localhost/favicon.svg", "/favicon.svg", "image/svg+xml", {}},
        ServingCase{"quorvant://localhost/assets/index-Fx7q2LmA.js", SCRIPT, "text/javascript", {}},
        ServingCase{"quorvant://localhost/assets/index-Cs9pQ1aZ.css",
                    "/assets/index-Cs9pQ1aZ.css",
                    "text/css",
                    {}},
        ServingCase{"quorvant://localhost/fonts/inter-latin.woff2",
                    "/fonts/inter-latin.woff2",
                    "application/font-woff",
                    {}},
        ServingCase{"quorvant://localhost/fonts%2Finter-latin.woff2?v=2",
                    "/fonts/inter-latin.woff2",
                    "application/font-woff",
                    {}},
        ServingCase{
            "quorvant://localhost/fonts/missing.woff2",
            "/index.html",
            "text/html",
            {"Asset `/fonts/missing.woff2` not found; fallback to /fonts/missing.woff2.html",
             "Asset `/fonts/missing.woff2` not found; fallback to /fonts/missing.woff2/index.html",
             "Asset `/fonts/missing.woff2` not found; fallback to index.html"}},
        // The page's REST calls, whatever their method: the request carries none to serve by.
        ServingCase{
            "quorvant://localhost/api/telemetry/report",
            "/index.html",
            "text/html",
            {"Asset `/api/telemetry/report` not found; fallback to /api/telemetry/report.html",
             "Asset `/api/telemetry/report` not found; fallback to "
             "/api/telemetry/report/index.html",
             "Asset `/api/telemetry/report` not found; fallback to index.html"}},
        ServingCase{"quorvant://localhost/guide/",
                    "/guide/index.html",
                    "text/html",
                    {"Asset `/guide` not found; fallback to /guide.html",
                     "Asset `/guide` not found; fallback to /guide/index.html"}},
        // Another origin gives an empty path, which is the start page.
        ServingCase{"https://example.com/favicon.svg", "/index.html", "text/html", {}},
        ServingCase{"quorvant://localhost/a%FFb",
                    "/index.html",
                    "text/html",
                    {"Asset `/a%EF%BF%BDb` not found; fallback to /a%EF%BF%BDb.html",
                     "Asset `/a%EF%BF%BDb` not found; fallback to /a%EF%BF%BDb/index.html",
                     "Asset `/a%EF%BF%BDb` not found; fallback to index.html"}},
        // Page code chooses the path: decoded, it would write a line of its own into the log.
        ServingCase{"quorvant://localhost/a%0A[Quorvant Desktop] forged%1B",
                    "/index.html",
                    "text/html",
                    {"Asset `/a%0A[Quorvant%20Desktop]%20forged%1B` not found; fallback to "
                     "/a%0A[Quorvant%20Desktop]%20forged%1B.html",
                     "Asset `/a%0A[Quorvant%20Desktop]%20forged%1B` not found; fallback to "
                     "/a%0A[Quorvant%20Desktop]%20forged%1B/index.html",
                     "Asset `/a%0A[Quorvant%20Desktop]%20forged%1B` not found; fallback to "
                     "index.html"}},
        ServingCase{"quorvant://localhost/100%zz%4",
                    "/index.html",
                    "text/html",
                    {"Asset `/100%zz%4` not found; fallback to /100%zz%4.html",
                     "Asset `/100%zz%4` not found; fallback to /100%zz%4/index.html",
                     "Asset `/100%zz%4` not found; fallback to index.html"}}));

// The fixture table with one entry's stream cut short.
std::vector<AssetEntry> with_truncated(std::string_view path) {
    // Copies the entries so that one can be altered. A path not in the table leaves the copy
    // unchanged.
    std::vector<AssetEntry> entries(FIXTURE_ASSET_TABLE.entries.begin(),
                                    FIXTURE_ASSET_TABLE.entries.end());
    for (auto& entry : entries) {
        // first(size / 2) keeps the front half of the stored stream, for example 50 of 100 bytes,
        // so that entry no longer decodes.
        if (entry.path == path) entry.stored = entry.stored.first(entry.stored.size() / 2);
    }
    return entries;
}

TEST(AssetServing, TruncatedEntryFallsBackToThePageDocument) {
    // A script that fails to decode is treated as not found: each fallback is tried in turn, and
    // index.html is served with status 200.
    const auto entries = with_truncated(SCRIPT);
    const AssetBundle bundle(entries, {});
    const Served served = serve(bundle, "quorvant://localhost/assets/index-Fx7q2LmA.js");
    EXPECT_EQ(served.response.status, 200);
    EXPECT_EQ(served.response.body, decoded("/index.html"));
    // The type follows the content served, not the name asked for.
    EXPECT_EQ(served.response.headers.at(1),
              (std::pair<std::string, std::string>{"Content-Type", "text/html"}));
    // Three lines: the .html, /index.html and index.html fallbacks, as in the missing-font case of
    // the table above.
    EXPECT_EQ(served.debug_lines.size(), 3u);
}

TEST(AssetServing, WithoutAPageDocumentAnswers500InPlainText) {
    // With index.html broken, the last fallback has nothing to serve, so both the root and an
    // unknown path end in a 500.
    const auto entries = with_truncated("/index.html");
    const AssetBundle bundle(entries, {});
    for (const std::string_view url :
         {"quorvant://localhost/", "quorvant://localhost/api/friends"}) {
        const Served served = serve(bundle, url);
        EXPECT_EQ(served.response.status, 500) << url;
        // Only Content-Type is sent here. The Access-Control-Allow-Origin header of a 200 is
        // absent from this error.
        const std::vector<std::pair<std::string, std::string>> headers = {
            {"Content-Type", "text/plain"}};
        EXPECT_EQ(served.response.headers, headers);
        const std::string text(served.response.body.begin(), served.response.body.end());
        // The error body names the page document it could not serve.
        EXPECT_NE(text.find("/index.html"), std::string::npos) << text;
    }
    // Assets other than the page document are still served.
    EXPECT_EQ(serve(bundle, "quorvant://localhost/favicon.svg").response.status, 200);
}

TEST(AssetServing, AnEmptyTableAnswers500) {
    // An empty table has no index.html either, so the root request gets a 500 with a non-empty
    // body.
    const AssetBundle bundle({}, {});
    const Served served = serve(bundle, "quorvant://localhost/");
    EXPECT_EQ(served.response.status, 500);
    EXPECT_FALSE(served.response.body.empty());
}

}  // namespace
