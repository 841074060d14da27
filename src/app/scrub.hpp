#pragma once
// Scrubbing of identifying text before it leaves the machine (crash reports, telemetry):
// 17-to-20-digit snowflake ids, the first URL query string and 64-digit hex strings are each
// replaced by a fixed marker. Texts are UTF-8; lengths are bytes.

#include "platform/crash/event.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvant::app {

// Runs the three passes below in order on a copy of `input`. Never fails; ill-formed UTF-8 in
// `input` reads as U+FFFD, so the result is always valid UTF-8. Pure: safe on any thread.
std::string scrub_sensitive_text(std::string_view input);

// The words of `text`, split at every White_Space character, without empty pieces.
std::vector<std::string> split_words(std::string_view text);

// The part of `word` from its first to its last numeric character (general category N),
// both included, or an empty view when it has none. Views into `word`.
std::string_view trim_to_numeric_span(std::string_view word);

// Likewise from its first to its last ASCII hex digit.
std::string_view trim_to_hex_span(std::string_view word);

// Pass 1: words come from `input` (the unscrubbed text), replacements act on `out`.
void redact_snowflakes(std::string_view input, std::string& out);

// Pass 2: only the first "?" counts.
void redact_query_string(std::string& out);

// Pass 3: words come from `out` as the earlier passes left it.
void redact_hex64(std::string& out);

// The crash-reporting client's before-send hook: scrubs the message and every exception
// value, leaves every other field alone and never drops the event.
crash::Event scrub_crash_event(crash::Event event);

struct ScrubCrashEventShim {
    crash::Event operator()(crash::Event event) const {
        return scrub_crash_event(std::move(event));
    }
};

inline constexpr ScrubCrashEventShim scrub_crash_event_shim{};

}  // namespace quorvant::app
