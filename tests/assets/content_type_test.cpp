/*
 * Checks asset_content_type, which picks a response type from an asset's path and its leading
 * bytes. The cases show the order. Content signatures (font, HTML, PNG, JPEG, GIF, WebP and PDF
 * headers) win over the name, except that a .svg name wins over the content. Otherwise the
 * extension decides, case-insensitively. A path with no extension, or one the function has no type
 * for, gets text/html.
 */
#include "framework/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvant::framework::asset_content_type;

// path supplies the extension, content is the bytes sniffed, and type is the exact string
// expected.
struct TypeCase {
    std::string_view path;
    std::string content;
    std::string_view type;
};

class ContentTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeTest, TypeOfServedContent) {
    const auto& c = GetParam();
    // Views the string's bytes as unsigned without copying them.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.content.data());
    EXPECT_EQ(asset_content_type(c.path, {bytes, c.content.size()}), c.type) << c.path;
}

using namespace std::string_literals;

// The s suffix keeps the embedded NUL bytes. Built from a plain literal, the string would stop at
// the first NUL and the signature would shrink to four bytes.
const std::string WOFF2_HEADER = "wOF2\0\1\0\0"s;

// broken.woff2 shows that a .woff2 name without the font signature gets font/woff2, unlike a
// sniffed font. v1.2/readme shows that a dot in a directory name is not taken as an extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTypeTest,
    testing::Values(
        // Recognised from the content, whatever the name.
        TypeCase{"fonts/inter-latin.woff2", WOFF2_HEADER, "application/font-woff"},
        TypeCase{"fonts/old.woff", "wOFF\0\1\0\0"s, "application/font-woff"},
        TypeCase{"index.html", "<!doctype html>\n<html lang=\"en\">", "text/html"},
        TypeCase{"api/telemetry/report", " \t\r\n<!DOCTYPE HTML>", "text/html"},
        TypeCase{"assets/index.js", "<HTML>", "text/html"},
        TypeCase{"page", "<body class=x>", "text/html"},
        TypeCase{"page", "<!-- note -->", "text/html"},
        TypeCase{"data.bin", "\x89PNG\r\n\x1a\n....", "image/png"},
        TypeCase{"photo", "\xff\xd8\xff\xe0", "image/jpeg"},
        TypeCase{"anim", "GIF89a..", "image/gif"},
        TypeCase{"img", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
        TypeCase{"doc", "%PDF-1.7", "application/pdf"},
        // ".svg" goes by name even when the content says otherwise.
        TypeCase{"favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
        TypeCase{"favicon.svg", "<!doctype html><html>", "image/svg+xml"},
        // Nothing recognised: by extension.
        TypeCase{"assets/index-C55-U2KY.js", "const a=1;", "text/javascript"},
        TypeCase{"assets/worker.mjs", "export{}", "text/javascript"},
        TypeCase{"assets/index-BTl1ZpaZ.css", "*,:before{box-sizing:border-box}", "text/css"},
        TypeCase{"fonts/fonts.css", "@font-face{}", "text/css"},
        TypeCase{"manifest.json", "{}", "application/json"},
        TypeCase{"guide.html", "plain words", "text/html"},
        TypeCase{"notes.txt", "plain words", "text/plain"},
        TypeCase{"fonts/broken.woff2", "not a font", "font/woff2"},
        TypeCase{"assets/INDEX.JS", "x", "text/javascript"},
        // A marker must end its tag; "<htmlx" and "<bold" are not markup the sniffer knows.
        TypeCase{"a.js", "<htmlx>", "text/javascript"}, TypeCase{"a.css", "<bold>", "text/css"},
        // No extension, or one without a type of its own: text/html.
        TypeCase{"api/friends", "[]", "text/html"}, TypeCase{"archive.xyz", "data", "text/html"},
        TypeCase{"v1.2/readme", "data", "text/html"}, TypeCase{"empty.js", "", "text/javascript"}));

}  // namespace
