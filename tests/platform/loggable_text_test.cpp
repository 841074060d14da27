// Text of the page's choosing as a log line may carry it: no byte that could end the line, steer
// a terminal or hide the text around it goes out as itself.

#include "platform/log.hpp"
#include "platform/unicode/unicode.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvant::platform {
namespace {

struct Text {
    std::string name;
    std::string text;
    std::string address;  // as `loggable_address` gives it
    std::string quoted;   // as `loggable_quoted` gives it

    friend void PrintTo(const Text& t, std::ostream* out) { *out << t.name; }
};

class LoggableText : public ::testing::TestWithParam<Text> {};

// What is quoted reads back, as JSON, as the text: bytes that were never UTF-8 as U+FFFD.
TEST_P(LoggableText, KeepsEveryControlOutOfTheLine) {
    EXPECT_EQ(loggable_address(GetParam().text), GetParam().address);
    const std::string quoted = loggable_quoted(GetParam().text);
    EXPECT_EQ(quoted, GetParam().quoted);
    EXPECT_EQ(nlohmann::json::parse(quoted), unicode::to_valid_utf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Log, LoggableText,
    ::testing::Values(
        Text{"Plain", "quorvant://localhost/index.html?a=1&b=%20#x",
             "quorvant://localhost/index.html?a=1&b=%20#x",
             R"("quorvant://localhost/index.html?a=1&b=%20#x")"},
        Text{"LineBreaksAndEscape", "one\ntwo\r\x1b[2K\t", "one%0Atwo%0D%1B[2K%09",
             R"("one\ntwo\r\u001b[2K\t")"},
        Text{"QuotesAndBackslashes", R"(say "hi" \ )", R"(say%20"hi"%20\%20)",
             R"("say \"hi\" \\ ")"},
        Text{"OtherC0", std::string("\0\x01\b\f\x1f", 5), "%00%01%08%0C%1F",
             R"("\u0000\u0001\b\f\u001f")"},
        Text{"Delete", "a\x7f", "a%7F", R"("a\u007f")"},
        Text{"C1Controls", "a\u0085b\u009b", "a%C2%85b%C2%9B", R"("a\u0085b\u009b")"},
        Text{"LineAndParagraphSeparators", "a\u2028b\u2029", "a%E2%80%A8b%E2%80%A9",
             R"("a\u2028b\u2029")"},
        Text{"BidirectionalAndInvisibleFormat", "\u202eevil\u2066\u200b\ufeff",
             "%E2%80%AEevil%E2%81%A6%E2%80%8B%EF%BB%BF", R"("\u202eevil\u2066\u200b\ufeff")"},
        Text{"FormatBeyondTheBmp", "tag\U000E0041", "tag%F3%A0%81%81", R"("tag\udb40\udc41")"},
        Text{"PrintableNonAscii", "caf\u00e9 \u2713 \U0001F600",
             "caf%C3%A9%20%E2%9C%93%20%F0%9F%98%80", "\"caf\u00e9 \u2713 \U0001F600\""},
        Text{"InvalidUtf8", "a\xff\xc3", "a%FF%C3", "\"a\uFFFD\uFFFD\""}),
    [](const auto& info) { return info.param.name; });

constexpr std::size_t LIMIT = LOGGABLE_TEXT_BYTES;

std::string a(std::size_t count) { return std::string(count, 'a'); }

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

class CutLoggableText : public ::testing::TestWithParam<Text> {};

// A cut at the limit's very byte would split the form of one character: the backslash of an
// escape, two of three percent-escapes of a character, a character's first bytes.
TEST_P(CutLoggableText, KeepsWholeFormsWithinTheLimitAndSaysWhatWasLeftOut) {
    EXPECT_EQ(loggable_address(GetParam().text), GetParam().address);
    const std::string quoted = loggable_quoted(GetParam().text);
    EXPECT_EQ(quoted, GetParam().quoted);
    const std::string string_part = quoted.substr(0, quoted.rfind('"') + 1);
    EXPECT_LE(string_part.size(), LIMIT + 2);
    EXPECT_TRUE(unicode::to_valid_utf8(GetParam().text)
                    .starts_with(nlohmann::json::parse(string_part).get<std::string>()));
}

INSTANTIATE_TEST_SUITE_P(
    Log, CutLoggableText,
    ::testing::Values(
        Text{"ExactlyAtTheLimit", a(LIMIT), a(LIMIT), '"' + a(LIMIT) + '"'},
        Text{"OneByteOver", a(LIMIT + 1), a(LIMIT) + "\u2026 (1 more byte)",
             '"' + a(LIMIT) + "\"\u2026 (1 more byte)"},
        Text{"EscapeAtTheBoundary", a(LIMIT - 1) + "\n", a(LIMIT - 1) + "\u2026 (1 more byte)",
             '"' + a(LIMIT - 1) + "\"\u2026 (1 more byte)"},
        Text{"LongEscapeAtTheBoundary", a(LIMIT - 5) + "\u2028",
             a(LIMIT - 5) + "\u2026 (3 more bytes)",
             '"' + a(LIMIT - 5) + "\"\u2026 (3 more bytes)"},
        // The address has room for the character's first percent-escape, the message for all.
        Text{"MultiByteAtTheBoundary", a(LIMIT - 5) + "\u00e9z",
             a(LIMIT - 5) + "\u2026 (3 more bytes)", '"' + a(LIMIT - 5) + "\u00e9z\""},
        Text{"MultiByteAtTheMessagesBoundary", a(LIMIT - 1) + "\u2713",
             a(LIMIT - 1) + "\u2026 (3 more bytes)",
             '"' + a(LIMIT - 1) + "\"\u2026 (3 more bytes)"},
        Text{"PercentEscapeAtTheBoundary", a(LIMIT - 2) + "%0A",
             a(LIMIT - 2) + "\u2026 (3 more bytes)",
             '"' + a(LIMIT - 2) + "%0\"\u2026 (1 more byte)"},
        // Two of its three escapes would fit: the character is kept or left out whole.
        Text{"EncodedCharacterAtTheBoundary", a(LIMIT - 7) + "%E2%80%A8",
             a(LIMIT - 7) + "\u2026 (9 more bytes)",
             '"' + a(LIMIT - 7) + "%E2%80%\"\u2026 (2 more bytes)"},
        // Each byte that is not UTF-8 is a character of its own, read as U+FFFD.
        Text{"InvalidUtf8AtTheBoundary", a(LIMIT - 3) + "\xff\xc3",
             a(LIMIT - 3) + "%FF\u2026 (1 more byte)",
             '"' + a(LIMIT - 3) + "\uFFFD\"\u2026 (1 more byte)"},
        Text{"Megabytes", "big" + std::string(4 * 1024 * 1024, '\n') + "end",
             "big" + repeated("%0A", (LIMIT - 3) / 3) + "\u2026 (" +
                 std::to_string(4 * 1024 * 1024 + 3 - (LIMIT - 3) / 3) + " more bytes)",
             "\"big" + repeated("\\n", (LIMIT - 3) / 2) + "\"\u2026 (" +
                 std::to_string(4 * 1024 * 1024 + 3 - (LIMIT - 3) / 2) + " more bytes)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant::platform
