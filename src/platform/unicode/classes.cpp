#include "platform/unicode/unicode.hpp"

#include <unicode/uchar.h>

namespace quorvant::platform::unicode {

bool is_white_space(char32_t c) noexcept {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool is_numeric(char32_t c) noexcept {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool is_layout_control(char32_t c) noexcept {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) &
            (U_GC_CC_MASK | U_GC_CF_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK)) != 0;
}

std::string_view trim_white_space(std::string_view text) noexcept {
    return span_of_matching(text, [](char32_t c) { return !is_white_space(c); });
}

}  // namespace quorvant::platform::unicode
