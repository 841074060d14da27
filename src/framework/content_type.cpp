#include "framework/content_type.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quorvant::framework {
namespace {

bool is_html_space(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::uint8_t lower(std::uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 'a') : c;
}

bool starts_with(std::span<const std::uint8_t> data, std::string_view prefix) {
    return data.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), data.begin(),
                      [](char p, std::uint8_t d) { return static_cast<std::uint8_t>(p) == d; });
}

// The tag openings by which browsers recognise an HTML document, each to be followed by a
// space or '>' (a line break is taken too).
bool looks_like_html(std::span<const std::uint8_t> data) {
    static constexpr std::array<std::string_view, 17> MARKERS = {
        "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
        "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p",
        "<!--",
    };
    std::size_t start = 0;
    while (start < data.size() && is_html_space(data[start])) ++start;
    const auto rest = data.subspan(start);
    for (const std::string_view marker : MARKERS) {
        if (rest.size() <= marker.size()) continue;
        const bool matches = std::equal(
            marker.begin(), marker.end(), rest.begin(),
            [](char m, std::uint8_t d) { return static_cast<std::uint8_t>(m) == lower(d); });
        const std::uint8_t next = rest[marker.size()];
        if (matches && (next == '>' || is_html_space(next))) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> content) noexcept {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> SIGNATURES = {{
        {"wOF2", "application/font-woff"},
        {"wOFF", "application/font-woff"},
        {"\x89PNG\r\n\x1a\n", "image/png"},
        {"GIF87a", "image/gif"},
        {"GIF89a", "image/gif"},
        {"\xff\xd8\xff", "image/jpeg"},
        {"%PDF-", "application/pdf"},
        {"PK\x03\x04", "application/zip"},
        {"\x1f\x8b", "application/gzip"},
        {std::string_view("\0asm", 4), "application/wasm"},
    }};
    for (const auto& [signature, type] : SIGNATURES) {
        if (starts_with(content, signature)) return type;
    }
    if (starts_with(content, "RIFF") && content.size() >= 12 &&
        starts_with(content.subspan(8), "WEBP")) {
        return "image/webp";
    }
    if (looks_like_html(content)) return "text/html";
    return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view path) noexcept {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> TYPES = {{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"svg", "image/svg+xml"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/vnd.microsoft.icon"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"xml", "application/xml"},
    }};
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return "text/html";
    const std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, type] : TYPES) {
        if (std::ranges::equal(known, extension, [](char k, char e) {
                return k == static_cast<char>(lower(static_cast<std::uint8_t>(e)));
            })) {
            return type;
        }
    }
    return "text/html";
}

std::string_view asset_content_type(std::string_view path,
                                    std::span<const std::uint8_t> content) noexcept {
    if (path.ends_with(".svg")) return content_type_for_extension(path);
    if (const auto sniffed = sniff_content_type(content); sniffed && *sniffed != "text/plain")
        return *sniffed;
    return content_type_for_extension(path);
}

}  // namespace quorvant::framework
