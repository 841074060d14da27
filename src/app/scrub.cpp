#include "app/scrub.hpp"

#include "platform/unicode/unicode.hpp"

#include <algorithm>

namespace quorvant::app {

namespace {

namespace unicode = platform::unicode;

constexpr std::string_view snowflake_marker = "[REDACTED_SNOWFLAKE]";
constexpr std::string_view query_marker = "[REDACTED_QUERY]";
constexpr std::string_view hex_marker = "[REDACTED_HEX]";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Leftmost, non-overlapping matches; the search resumes behind each match. `pattern` is
// never empty here.
void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
    std::size_t found = text.find(pattern);
    if (found == std::string::npos) {
        return;
    }
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    while (found != std::string::npos) {
        result.append(text, from, found - from);
        result.append(replacement);
        from = found + pattern.size();
        found = text.find(pattern, from);
    }
    result.append(text, from);
    text = std::move(result);
}

}  // namespace

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t word_start = 0;
    for (std::size_t position = 0; position < text.size();) {
        const auto decoded = unicode::decode_utf8(text.substr(position));
        if (unicode::is_white_space(decoded.code_point)) {
            if (position > word_start) {
                words.emplace_back(text.substr(word_start, position - word_start));
            }
            word_start = position + decoded.length;
        }
        position += decoded.length;
    }
    if (text.size() > word_start) {
        words.emplace_back(text.substr(word_start));
    }
    return words;
}

std::string_view trim_to_numeric_span(std::string_view word) {
    return unicode::span_of_matching(word, [](char32_t c) { return unicode::is_numeric(c); });
}

std::string_view trim_to_hex_span(std::string_view word) {
    // Hex digits are ASCII, and ASCII bytes never occur inside a multi-byte character.
    return unicode::span_of_matching(
        word, [](char32_t c) { return c < 0x80 && is_hex_digit(static_cast<char>(c)); });
}

void redact_snowflakes(std::string_view input, std::string& out) {
    for (const std::string& word : split_words(input)) {
        const std::string_view span = trim_to_numeric_span(word);
        if (span.size() >= 17 && span.size() <= 20 && std::ranges::all_of(span, is_ascii_digit)) {
            replace_all(out, span, snowflake_marker);
        }
    }
}

void redact_query_string(std::string& out) {
    const std::size_t start = out.find('?');
    if (start == std::string::npos) {
        return;
    }
    std::size_t end = start + 1;
    while (end < out.size()) {
        const auto decoded = unicode::decode_utf8(std::string_view(out).substr(end));
        if (unicode::is_white_space(decoded.code_point) || decoded.code_point == U'"' ||
            decoded.code_point == U'\'') {
            break;
        }
        end += decoded.length;
    }
    out.replace(start, end - start, query_marker);
}

void redact_hex64(std::string& out) {
    for (const std::string& word : split_words(out)) {
        const std::string_view span = trim_to_hex_span(word);
        if (span.size() == 64 && std::ranges::all_of(span, is_hex_digit)) {
            replace_all(out, span, hex_marker);
        }
    }
}

std::string scrub_sensitive_text(std::string_view input) {
    // Every pass, and the JSON writer downstream, may then rely on whole characters.
    const std::string text = unicode::to_valid_utf8(input);
    std::string out = text;
    redact_snowflakes(text, out);
    redact_query_string(out);
    redact_hex64(out);
    return out;
}

crash::Event scrub_crash_event(crash::Event event) {
    if (event.message) {
        event.message = scrub_sensitive_text(*event.message);
    }
    for (crash::ExceptionValue& exception : event.exceptions) {
        if (exception.value) {
            exception.value = scrub_sensitive_text(*exception.value);
        }
    }
    return event;
}

}  // namespace quorvant::app
