/*
 * Runs three passes in order, each on the text the one before it left. First, invalid UTF-8 is
 * repaired. Then digit spans of 17 to 20 bytes become the snowflake marker. Then the first '?' and
 * what follows it become the query marker. Last, 64-byte hex spans become the hex marker. The hex
 * pass splits words from the already-rewritten text, so the earlier replacements change which
 * words it sees.
 */
#pragma once
// A direct, deliberately slow reading of the scrubber's three passes: words copied, one full
// replace-all over the current text per qualifying span. The fuzz target checks the real
// scrubber against it, and the benchmark uses it as the reference.

#include "platform/unicode/unicode.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::scrub_oracle {

namespace unicode = platform::unicode;

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Splits on any Unicode white space decoded from UTF-8 and drops empty words, so "a  b " gives
// {"a", "b"} and a text of only spaces gives none.
inline std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t position = 0; position < text.size();) {
        const auto decoded = unicode::decode_utf8(text.substr(position));
        if (unicode::is_white_space(decoded.code_point)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.append(text.substr(position, decoded.length));
        }
        position += decoded.length;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Keeps the bytes from the first matching code point to the end of the last one, including any
// non-matching ones in between: with digits, "x12-3y" gives "12-3", and a word with no match gives
// "".
template <typename Matches>
std::string trim_to(const std::string& word, Matches matches) {
    std::size_t first = std::string::npos;
    std::size_t end = 0;
    for (std::size_t position = 0; position < word.size();) {
        const auto decoded = unicode::decode_utf8(std::string_view(word).substr(position));
        if (matches(decoded.code_point)) {
            if (first == std::string::npos) first = position;
            end = position + decoded.length;
        }
        position += decoded.length;
    }
    return first == std::string::npos ? std::string() : word.substr(first, end - first);
}

inline std::string replace_all(const std::string& text, const std::string& pattern,
                               const std::string& replacement) {
    std::string result;
    std::size_t from = 0;
    // The search resumes after each replaced occurrence, so matches never overlap and the
    // replacement is never searched. The pattern must not be empty; every caller passes a span of
    // at least 17 bytes.
    for (std::size_t found = text.find(pattern); found != std::string::npos;
         found = text.find(pattern, from)) {
        result += text.substr(from, found - from);
        result += replacement;
        from = found + pattern.size();
    }
    return result + text.substr(from);
}

inline std::string scrub_sensitive_text(std::string_view raw) {
    const std::string input = unicode::to_valid_utf8(raw);
    std::string out = input;

    for (const std::string& word : split_words(input)) {
        const std::string span = trim_to(word, [](char32_t c) { return unicode::is_numeric(c); });
        // Trimming uses is_numeric, so the all_of check is what limits a replaced span to ASCII
        // digits. A gap such as "12-3" fails it. Each replace covers every occurrence in the
        // current text, including ones inside longer digit runs.
        if (span.size() >= 17 && span.size() <= 20 && std::ranges::all_of(span, is_ascii_digit))
            out = replace_all(out, span, "[REDACTED_SNOWFLAKE]");
    }

    // Only the first '?' is redacted. The stretch ends before white space or either quote
    // character, or else at the end of the text.
    if (const std::size_t start = out.find('?'); start != std::string::npos) {
        std::size_t end = start + 1;
        while (end < out.size()) {
            const auto decoded = unicode::decode_utf8(std::string_view(out).substr(end));
            const char32_t c = decoded.code_point;
            if (unicode::is_white_space(c) || c == U'"' || c == U'\'') break;
            end += decoded.length;
        }
        out = out.substr(0, start) + "[REDACTED_QUERY]" + out.substr(end);
    }

    for (const std::string& word : split_words(out)) {
        const std::string span = trim_to(
            word, [](char32_t c) { return c < 0x80 && is_hex_digit(static_cast<char>(c)); });
        // Trimming already keeps only ASCII hex code points at both ends, so all_of rejects only
        // spans with other characters between them; the size counts bytes.
        if (span.size() == 64 && std::ranges::all_of(span, is_hex_digit))
            out = replace_all(out, span, "[REDACTED_HEX]");
    }
    return out;
}

}  // namespace quorvant::scrub_oracle
