#include "platform/unicode/unicode.hpp"

#include <unicode/uchar.h>

namespace quorvant::platform::unicode {

bool is_white_space(char32_t c) noexcept {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool is_numeric(char32_t c) noexcept {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

std::string_view trim_white_space(std::string_view text) noexcept {
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t position = 0; position < text.size();) {
        const DecodedChar decoded = decode_utf8(text.substr(position));
        if (!is_white_space(decoded.code_point)) {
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

}  // namespace quorvant::platform::unicode
