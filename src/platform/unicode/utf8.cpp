#include "platform/unicode/unicode.hpp"

#include <unicode/utf8.h>

#include <cstdint>

namespace quorvant::platform::unicode {

DecodedChar decode_utf8(std::string_view text) noexcept {
    if (text.empty()) {
        return {REPLACEMENT_CHARACTER, 0};
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t index = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, index, length, c);
    if (c < 0) {
        return {REPLACEMENT_CHARACTER, index};
    }
    return {static_cast<char32_t>(c), index};
}

bool is_valid_utf8(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t index = 0;
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Valid runs are copied whole; only the bad subparts are rewritten.
    std::size_t run_start = 0;
    std::size_t position = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    while (position < length) {
        std::size_t index = position;
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        if (c < 0) {
            out.append(text.substr(run_start, position - run_start));
            out.append("\xEF\xBF\xBD");
            run_start = index;
        }
        position = index;
    }
    out.append(text.substr(run_start));
    return out;
}

}  // namespace quorvant::platform::unicode
