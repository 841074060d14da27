#include "app/scrub.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using quorvant::app::scrub_sensitive_text;

const std::string HEX64 = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";
const std::string SNOWFLAKE = "123456789012345678";

struct ScrubCase {
    const char* story;
    std::string input;
    std::string expected;
};

void PrintTo(const ScrubCase& c, std::ostream* os) { *os << c.story; }

class ScrubSensitiveText : public testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubSensitiveText, GivesTheExpectedText) {
    EXPECT_EQ(scrub_sensitive_text(GetParam().input), GetParam().expected);
}

const ScrubCase SCRUB_CASES[] = {
    // Snowflakes.
    {"snowflake word", "user 123456789012345678 joined", "user [REDACTED_SNOWFLAKE] joined"},
    {"inside punctuation", "<@123456789012345678>", "<@[REDACTED_SNOWFLAKE]>"},
    {"after a key, before a comma", "id=12345678901234567,", "id=[REDACTED_SNOWFLAKE],"},
    {"between letters", "user12345678901234567abc", "user[REDACTED_SNOWFLAKE]abc"},
    {"another digit in the word widens the span", "a1b12345678901234567", "a1b12345678901234567"},
    {"superscript two at the edge blocks", "12345678901234567\u00B2", "12345678901234567\u00B2"},
    {"letter at the edge does not block", "12345678901234567x", "[REDACTED_SNOWFLAKE]x"},
    {"16 digits stay", "1234567890123456", "1234567890123456"},
    {"20 digits go", "12345678901234567890", "[REDACTED_SNOWFLAKE]"},
    {"21 digits stay", "123456789012345678901", "123456789012345678901"},
    {"17 full-width digits stay",
     "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19\uFF10\uFF11\uFF12\uFF13\uFF14\uFF15"
     "\uFF16\uFF17",
     "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19\uFF10\uFF11\uFF12\uFF13\uFF14\uFF15"
     "\uFF16\uFF17"},
    {"replaced inside a longer run", "12345678901234567 9912345678901234567000000",
     "[REDACTED_SNOWFLAKE] 99[REDACTED_SNOWFLAKE]000000"},
    {"repeated number replaced everywhere", "a 123456789012345678 b x123456789012345678y",
     "a [REDACTED_SNOWFLAKE] b x[REDACTED_SNOWFLAKE]y"},
    {"left to right without overlap", "11111111111111111 111111111111111111",
     "[REDACTED_SNOWFLAKE] [REDACTED_SNOWFLAKE]1"},
    {"no-break space splits words", SNOWFLAKE + "\u00A09", "[REDACTED_SNOWFLAKE]\u00A09"},
    {"zero-width space does not split", SNOWFLAKE + "\u200B9", SNOWFLAKE + "\u200B9"},
    // Query string.
    {"query in a path", "request /api/items?id=5&page=2 failed",
     "request /api/items[REDACTED_QUERY] failed"},
    {"only the first question mark", "see /a?x=1 and /b?y=2", "see /a[REDACTED_QUERY] and /b?y=2"},
    {"plain question mark", "What?", "What[REDACTED_QUERY]"},
    {"just a question mark", "?", "[REDACTED_QUERY]"},
    {"stops before a double quote", "fetch \"https://example.com/p?t=abc\" failed",
     "fetch \"https://example.com/p[REDACTED_QUERY]\" failed"},
    {"stops before an apostrophe", "url='/p?t=abc' bad", "url='/p[REDACTED_QUERY]' bad"},
    {"stops at a tab", "/p?t=1\tnext", "/p[REDACTED_QUERY]\tnext"},
    {"stops at a line break", "/p?t=1\nnext", "/p[REDACTED_QUERY]\nnext"},
    {"stops at a no-break space", "/p?t=1\u00A0next", "/p[REDACTED_QUERY]\u00A0next"},
    {"does not stop at a zero-width space", "/p?t=1\u200Bnext", "/p[REDACTED_QUERY]"},
    // Hexadecimal.
    {"hex word", "token " + HEX64 + " used", "token [REDACTED_HEX] used"},
    {"hex in parentheses", "(" + HEX64 + ")", "([REDACTED_HEX])"},
    {"hex before a comma", HEX64 + ",", "[REDACTED_HEX],"},
    {"hex before a full stop", HEX64 + ".", "[REDACTED_HEX]."},
    {"hex after a non-hex key", "k=" + HEX64, "k=[REDACTED_HEX]"},
    {"hex after x", "x" + HEX64, "x[REDACTED_HEX]"},
    {"hex letter in front widens the span", "a" + HEX64, "a" + HEX64},
    {"sha256 prefix keeps it", "sha256:" + HEX64, "sha256:" + HEX64},
    {"id= prefix keeps it", "id=" + HEX64, "id=" + HEX64},
    {"prefix as a word of its own", "hash " + HEX64, "hash [REDACTED_HEX]"},
    {"63 hex digits stay", HEX64.substr(1), HEX64.substr(1)},
    {"65 hex digits stay", HEX64 + "0", HEX64 + "0"},
    // Order of the passes.
    {"hex after the question mark goes with the query", "GET /x?h=" + HEX64 + " done",
     "GET /x[REDACTED_QUERY] done"},
    {"snowflake first, then the query covers it", "a?id=123456789012345678 b",
     "a[REDACTED_QUERY] b"},
    {"snowflake tail of a hex string breaks it", std::string(46, 'e') + SNOWFLAKE,
     std::string(46, 'e') + "[REDACTED_SNOWFLAKE]"},
    // Empty and odd input.
    {"empty", "", ""},
    {"white space only", " \t\n\u00A0\u3000 ", " \t\n\u00A0\u3000 "},
    {"no identifier at all", "plain text, \u65E5\u672C", "plain text, \u65E5\u672C"},
    {"ill-formed bytes read as U+FFFD", "ab\xFF 123456789012345678 \xE2\x82",
     "ab\uFFFD [REDACTED_SNOWFLAKE] \uFFFD"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScrubSensitiveText, testing::ValuesIn(SCRUB_CASES));

TEST(SplitWords, SplitsAtUnicodeWhiteSpaceAndDropsEmptyPieces) {
    using quorvant::app::split_words;
    using Words = std::vector<std::string>;
    EXPECT_EQ(split_words("  a  b\t\r\nc "), (Words{"a", "b", "c"}));
    EXPECT_EQ(split_words("x\u00A0y\u3000z\u2029w"), (Words{"x", "y", "z", "w"}));
    EXPECT_EQ(split_words("x\u200By\uFEFFz"), (Words{"x\u200By\uFEFFz"}));
    EXPECT_EQ(split_words(""), Words{});
    EXPECT_EQ(split_words(" \u0085\u2028 "), Words{});
}

TEST(TrimToNumericSpan, KeepsWhateverLiesBetweenTheOutermostNumerals) {
    using quorvant::app::trim_to_numeric_span;
    EXPECT_EQ(trim_to_numeric_span("ab12cd34ef"), "12cd34");
    EXPECT_EQ(trim_to_numeric_span("x\u216Bhour\u00BDy"),
              "\u216Bhour\u00BD");  // Roman twelve (Nl), one half (No)
    EXPECT_EQ(trim_to_numeric_span("\u0663\u0664"), "\u0663\u0664");  // Arabic-Indic digits (Nd)
    EXPECT_EQ(trim_to_numeric_span("letters"), "");
    EXPECT_EQ(trim_to_numeric_span(""), "");
}

TEST(TrimToHexSpan, KeepsWhateverLiesBetweenTheOutermostHexDigits) {
    using quorvant::app::trim_to_hex_span;
    EXPECT_EQ(trim_to_hex_span("sha256:ff"), "a256:ff");
    EXPECT_EQ(trim_to_hex_span("zz0\u00E9Fzz"), "0\u00E9F");
    EXPECT_EQ(trim_to_hex_span("xyz\u00E9"), "");
}

quorvant::crash::ExceptionValue exception_with(std::optional<std::string> value) {
    quorvant::crash::ExceptionValue exception;
    exception.type = "std::runtime_error";
    exception.value = std::move(value);
    exception.module = "quorvant?x=1";
    exception.stacktrace = {
        {"frames", {{{"function", "main"}, {"filename", "main.cpp?123456789012345678"}}}}};
    exception.mechanism = {{"type", "panic"}, {"handled", false}};
    return exception;
}

quorvant::crash::Event event_with(std::optional<std::string> message,
                                  std::vector<quorvant::crash::ExceptionValue> exceptions) {
    quorvant::crash::Event event;
    event.event_id = "0123456789abcdef0123456789abcdef";
    event.message = std::move(message);
    event.exceptions = std::move(exceptions);
    event.other = {
        {"logentry", {{"message", "user 123456789012345678"}}},
        {"breadcrumbs", {{"values", {{{"message", "GET /a?b=c"}}}}}},
        {"tags", {{"k", HEX64}}},
    };
    return event;
}

TEST(ScrubCrashEvent, ScrubsMessageAndExceptionValuesOnly) {
    const auto original = event_with("failed for 123456789012345678",
                                     {exception_with("GET /x?k=v"), exception_with(std::nullopt)});
    const auto scrubbed = quorvant::app::scrub_crash_event(original);

    EXPECT_EQ(scrubbed.message, "failed for [REDACTED_SNOWFLAKE]");
    ASSERT_EQ(scrubbed.exceptions.size(), 2u);
    EXPECT_EQ(scrubbed.exceptions[0].value, "GET /x[REDACTED_QUERY]");
    EXPECT_EQ(scrubbed.exceptions[1].value, std::nullopt);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(scrubbed.exceptions[i].type, original.exceptions[i].type);
        EXPECT_EQ(scrubbed.exceptions[i].module, original.exceptions[i].module);
        EXPECT_EQ(scrubbed.exceptions[i].stacktrace, original.exceptions[i].stacktrace);
        EXPECT_EQ(scrubbed.exceptions[i].mechanism, original.exceptions[i].mechanism);
    }
    EXPECT_EQ(scrubbed.event_id, original.event_id);
    EXPECT_EQ(scrubbed.other, original.other);
}

TEST(ScrubCrashEvent, PassesAnEventWithoutTextOnUnchanged) {
    const auto original = event_with(std::nullopt, {});
    const auto scrubbed = quorvant::app::scrub_crash_event_shim(original);
    EXPECT_EQ(scrubbed.message, std::nullopt);
    EXPECT_TRUE(scrubbed.exceptions.empty());
    EXPECT_EQ(scrubbed.other, original.other);
}

TEST(ScrubCrashEvent, KeepsAnEmptyMessageEmpty) {
    const auto scrubbed = quorvant::app::scrub_crash_event(event_with("", {}));
    EXPECT_EQ(scrubbed.message, "");
}

}  // namespace
