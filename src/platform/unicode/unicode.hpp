#pragma once
// The few Unicode facts the host needs: reading UTF-8 one character at a time without ever
// failing, the White_Space, numeric and control classes, and white-space trimming. Classes come
// from ICU.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvant::platform::unicode {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

struct DecodedChar {
    char32_t code_point;
    // Bytes taken from the text: 1 to 4, and 0 only for an empty text.
    std::size_t length;
};

// The first character of `text`. An ill-formed sequence reads as U+FFFD and consumes its
// maximal ill-formed subpart (at least one byte), so a loop over a text always advances and
// splits bad bytes the way ICU and the WHATWG decoder do. An empty text gives U+FFFD of length 0.
DecodedChar decode_utf8(std::string_view text) noexcept;

bool is_valid_utf8(std::string_view text) noexcept;

// `text` with every ill-formed sequence replaced by U+FFFD, as `decode_utf8` splits them.
std::string to_valid_utf8(std::string_view text);

// Unicode White_Space.
bool is_white_space(char32_t c) noexcept;

// General category Nd, Nl or No.
bool is_numeric(char32_t c) noexcept;

// General category Cc, Cf, Zl or Zp: characters that show nothing of their own but break a line,
// steer a terminal, or hide or reorder the text around them.
bool is_layout_control(char32_t c) noexcept;

// From the first to the last character of `text` that `matches`, or an empty view.
template <typename Matches>
std::string_view span_of_matching(std::string_view text, Matches matches) {
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t position = 0; position < text.size();) {
        const DecodedChar decoded = decode_utf8(text.substr(position));
        if (matches(decoded.code_point)) {
            if (!found) {
                begin = position;
                found = true;
            }
            end = position + decoded.length;
        }
        position += decoded.length;
    }
    return text.substr(begin, end - begin);
}

// The part of `text` without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace quorvant::platform::unicode
