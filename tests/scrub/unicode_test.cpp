/*
 * Checks the Unicode helpers against Unicode's own rules. The white-space and numeric classes are
 * tested by property. UTF-8 decoding must never fail and must consume the maximal ill-formed
 * subpart. Validation and repair must replace only the bad bytes. Trimming must remove white space
 * only at the two ends.
 */
#include "platform/unicode/unicode.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

namespace unicode = quorvant::platform::unicode;

TEST(UnicodeClasses, WhiteSpaceIsTheUnicodePropertyNotTheFormatCharacters) {
    for (char32_t c : {U'\t', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A',
                       U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        EXPECT_TRUE(unicode::is_white_space(c)) << static_cast<unsigned>(c);
    }
    // U+200B, U+FEFF and U+180E are format characters outside the White_Space property, so they
    // must not count even though they look blank.
    for (char32_t c : {U'\u200B', U'\uFEFF', U'\u180E', U'a', U'\0'}) {
        EXPECT_FALSE(unicode::is_white_space(c)) << static_cast<unsigned>(c);
    }
}

TEST(UnicodeClasses, NumericCoversEveryNumberCategory) {
    for (char32_t c :
         {U'0', U'9', U'\u00B2', U'\u00BD', U'\u216B', U'\u2460', U'\uFF11', U'\U0001D7CE'}) {
        EXPECT_TRUE(unicode::is_numeric(c)) << static_cast<unsigned>(c);
    }
    // Every code point below U+00B2 is checked, so the ASCII digits must be the only numerics
    // there.
    for (char32_t c = 0; c < 0xB2; ++c) {
        EXPECT_EQ(unicode::is_numeric(c), c >= U'0' && c <= U'9') << static_cast<unsigned>(c);
    }
}

struct DecodeCase {
    std::string_view bytes;
    char32_t code_point;
    std::size_t length;
};

// A truncated but well-formed prefix is consumed whole as one U+FFFD. A lead byte whose next byte
// can never follow it (overlong, surrogate, above the range) consumes just one byte. Empty input
// gives length 0.
TEST(DecodeUtf8, NeverFailsAndConsumesTheMaximalBadSubpart) {
    const DecodeCase cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9!", U'\u00E9', 2},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xE2\x82", U'\uFFFD', 2},  // truncated three-byte sequence
        {"\xE2\x82"
         "A",
         U'\uFFFD', 2},                      // cut short by an ASCII byte
        {"\x80", U'\uFFFD', 1},              // lone continuation byte
        {"\xC0\xAF", U'\uFFFD', 1},          // overlong
        {"\xED\xA0\x80", U'\uFFFD', 1},      // surrogate
        {"\xF4\x90\x80\x80", U'\uFFFD', 1},  // above U+10FFFF
        {"\xFF", U'\uFFFD', 1},
        {"", U'\uFFFD', 0},
    };
    for (const DecodeCase& c : cases) {
        const auto decoded = unicode::decode_utf8(c.bytes);
        EXPECT_EQ(decoded.code_point, c.code_point) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(ValidUtf8, RepairsExactlyTheIllFormedParts) {
    EXPECT_TRUE(unicode::is_valid_utf8("plain \u00E9 \U0001F600"));
    EXPECT_TRUE(unicode::is_valid_utf8(std::string_view("a\0b", 3)));
    EXPECT_FALSE(unicode::is_valid_utf8("\xED\xA0\x80"));
    EXPECT_FALSE(unicode::is_valid_utf8("ok\xE2\x82"));

    // Traced: C0 and AF are each replaced alone, giving two U+FFFD, and E2 82 cut short by z gives
    // a third, so three replacements come before z.
    EXPECT_EQ(unicode::to_valid_utf8("a\xC0\xAF\xE2\x82z\xF0\x9F\x98\x80"),
              "a\uFFFD\uFFFD\uFFFDz\U0001F600");
    EXPECT_EQ(unicode::to_valid_utf8("\u00E9t\u00E9"), "\u00E9t\u00E9");
}

TEST(TrimWhiteSpace, TrimsUnicodeWhiteSpaceOnlyAtTheEnds) {
    EXPECT_EQ(unicode::trim_white_space("\u3000\t https://k@h/1 \u00A0\u2029\n"), "https://k@h/1");
    EXPECT_EQ(unicode::trim_white_space(" a \u2003 b "), "a \u2003 b");
    // Zero-width space and the byte-order mark are not white space, so they are kept.
    EXPECT_EQ(unicode::trim_white_space("\u200Bdsn\uFEFF"), "\u200Bdsn\uFEFF");
    // Input made only of white space trims to empty.
    EXPECT_EQ(unicode::trim_white_space(" \u0085\u205F "), "");
    EXPECT_EQ(unicode::trim_white_space(""), "");
}

}  // namespace
