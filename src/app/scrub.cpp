#include "app/scrub.hpp"

#include "platform/unicode/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace quorvant::app {

namespace {

namespace unicode = platform::unicode;

constexpr std::string_view SNOWFLAKE_MARKER = "[REDACTED_SNOWFLAKE]";
constexpr std::string_view QUERY_MARKER = "[REDACTED_QUERY]";
constexpr std::string_view HEX_MARKER = "[REDACTED_HEX]";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Calls `visit` with each word of `text`, in text order, as a view into `text`.
template <typename Visit>
void for_each_word(std::string_view text, Visit visit) {
    std::size_t word_start = 0;
    for (std::size_t position = 0; position < text.size();) {
        const auto decoded = unicode::decode_utf8(text.substr(position));
        if (unicode::is_white_space(decoded.code_point)) {
            if (position > word_start) visit(text.substr(word_start, position - word_start));
            word_start = position + decoded.length;
        }
        position += decoded.length;
    }
    if (text.size() > word_start) visit(text.substr(word_start));
}

// The passes replace, for each qualifying span in word order, every occurrence of it in the
// current text, left to right without overlap. Done literally that costs a sweep of the whole
// text per span, which is quadratic in a text made of many distinct spans. Instead every
// occurrence of every span is found in one sweep over the unchanged text and the replacements
// are then decided span by span, which gives the same result because:
// - every span consists of `Alphabet` characters only and no marker holds a run of them as long
//   as a span, so after a replacement the occurrences in the current text are exactly the
//   occurrences in the unchanged text that no earlier replacement touched;
// - a span repeated later finds nothing left, so only its first appearance counts.
template <typename Alphabet>
class SpanRedactor {
public:
    SpanRedactor(Alphabet in_alphabet, std::string_view marker)
        : in_alphabet_(in_alphabet), marker_(marker) {}

    // Spans must be views that outlive `apply`.
    void add_span(std::string_view span) {
        if (order_.try_emplace(span, static_cast<std::uint32_t>(spans_.size())).second) {
            spans_.push_back(span);
            lengths_.insert(span.size());
        }
    }

    void apply(std::string& out) const {
        if (spans_.empty()) return;
        std::vector<std::vector<std::size_t>> occurrences(spans_.size());
        collect_occurrences(out, occurrences);

        std::vector<char> replaced(out.size(), 0);
        std::vector<std::pair<std::size_t, std::size_t>> matches;  // start, length
        for (std::size_t k = 0; k < spans_.size(); ++k) {
            const std::size_t length = spans_[k].size();
            std::size_t resume = 0;
            for (const std::size_t start : occurrences[k]) {
                if (start < resume) continue;
                const auto first = replaced.begin() + static_cast<std::ptrdiff_t>(start);
                const auto last = first + static_cast<std::ptrdiff_t>(length);
                if (std::find(first, last, 1) != last) continue;
                std::fill(first, last, 1);
                matches.emplace_back(start, length);
                resume = start + length;
            }
        }
        if (matches.empty()) return;
        std::ranges::sort(matches);

        std::string result;
        result.reserve(out.size());
        std::size_t from = 0;
        for (const auto& [start, length] : matches) {
            result.append(out, from, start - from);
            result.append(marker_);
            from = start + length;
        }
        result.append(out, from);
        out = std::move(result);
    }

private:
    // For each span, the starts of its occurrences in `text`, ascending.
    void collect_occurrences(std::string_view text,
                             std::vector<std::vector<std::size_t>>& occurrences) const {
        const std::size_t shortest = *lengths_.begin();
        for (std::size_t run_start = 0; run_start < text.size();) {
            if (!in_alphabet_(text[run_start])) {
                ++run_start;
                continue;
            }
            std::size_t run_end = run_start;
            while (run_end < text.size() && in_alphabet_(text[run_end])) ++run_end;
            for (std::size_t start = run_start; start + shortest <= run_end; ++start) {
                for (const std::size_t length : lengths_) {
                    if (start + length > run_end) break;
                    if (auto it = order_.find(text.substr(start, length)); it != order_.end())
                        occurrences[it->second].push_back(start);
                }
            }
            run_start = run_end;
        }
    }

    Alphabet in_alphabet_;
    std::string_view marker_;
    std::vector<std::string_view> spans_;  // distinct, in order of first appearance
    std::unordered_map<std::string_view, std::uint32_t> order_;
    std::set<std::size_t> lengths_;
};

}  // namespace

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    for_each_word(text, [&words](std::string_view word) { words.emplace_back(word); });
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
    SpanRedactor redactor(is_ascii_digit, SNOWFLAKE_MARKER);
    for_each_word(input, [&redactor](std::string_view word) {
        const std::string_view span = trim_to_numeric_span(word);
        if (span.size() >= 17 && span.size() <= 20 && std::ranges::all_of(span, is_ascii_digit))
            redactor.add_span(span);
    });
    redactor.apply(out);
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
    out.replace(start, end - start, QUERY_MARKER);
}

void redact_hex64(std::string& out) {
    // The spans are views into `out`, which `apply` replaces only at its very end.
    SpanRedactor redactor(is_hex_digit, HEX_MARKER);
    for_each_word(out, [&redactor](std::string_view word) {
        const std::string_view span = trim_to_hex_span(word);
        if (span.size() == 64 && std::ranges::all_of(span, is_hex_digit)) redactor.add_span(span);
    });
    redactor.apply(out);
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
