#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvant::platform {

inline constexpr std::string_view LOG_PREFIX = "[Quorvant Desktop] ";

// One line on standard output with the host's prefix, written as `write_stdout_line` does.
void log_line(std::string_view text);
// The same on standard error.
void log_error_line(std::string_view text);

// Writes `line` and a line break to standard output at once, bypassing the stdio buffer, so
// lines of several threads never interleave and a launcher sees each line as it happens. Never
// waits for a reader: what a full pipe or a stopped terminal cannot take now waits, up to a few
// tens of kilobytes of lines, and a thread of the log's own writes it as the reader makes room,
// so a reader that reads loses no line. Beyond that a line is dropped and counted, so a launcher
// that does not read cannot stall the caller; once the stream takes lines again,
// "[Quorvant Desktop] N log lines could not be written" goes out after those that waited.
void write_stdout_line(std::string_view line);
// The same on standard error.
void write_stderr_line(std::string_view line);

// Standard-output lines dropped so far because the stream could not take them.
std::uint64_t dropped_stdout_lines();

enum class LogStream { Stdout, Stderr };

// A notice that page code can repeat without end (a refused call, a refused navigation): the
// first is written in full, the repeats only counted, and the count goes out as one line, such as
// "[Quorvant Desktop] 1999 more calls were refused", before the next line of either stream. A
// flood thus costs two lines, and no repeat goes unsaid once the log moves on.
class RepeatedNotice {
public:
    // `prefix` begins the count line as it begins the notice's own; `one_more` and `many_more`
    // follow the count: "more call was refused", "more calls were refused".
    RepeatedNotice(LogStream stream, std::string_view prefix, std::string_view one_more,
                   std::string_view many_more);
    ~RepeatedNotice();
    RepeatedNotice(const RepeatedNotice&) = delete;
    RepeatedNotice& operator=(const RepeatedNotice&) = delete;

    // Writes `line` as given (its prefix included) the first time; counts every later one.
    void say(std::string_view line);

private:
    friend class LogWriter;
    LogStream stream_;
    std::string prefix_, one_more_, many_more_;
    bool said_ = false;
    std::uint64_t unsaid_repeats_ = 0;
};

// Text that page code chose, made fit for a log line: no byte of it is written as itself where
// it could end the line, steer a terminal or hide the text around it, and a text of megabytes
// costs the log no more than a few kilobytes. Of the fitted form at most `LOGGABLE_TEXT_BYTES`
// are kept, never cut inside the form of one character or escape; what is left out is said after
// it as "… (N more bytes)", N counting the page's own bytes.
inline constexpr std::size_t LOGGABLE_TEXT_BYTES = 4096;

// An address as the engine spells it, still encoded: each control byte, space and byte of a
// non-ASCII character percent-encoded, so "quorvant://a%0Aforged%1B" stays as it is and a raw
// line break in it reads "%0A". A character or a percent-escape is kept or left out whole, and so
// are the percent-escapes of one UTF-8 character.
std::string loggable_address(std::string_view address);
// A message as a JSON string, in double quotes on one line: every control, format and
// line-separating character (C0 and C1 controls, DEL, U+2028, U+2029, bidirectional marks)
// escaped as \uXXXX, or in JSON's short form where it has one, and invalid UTF-8 read as U+FFFD.
// What is left out is said after the closing quote, so the quoted part stays a JSON string.
std::string loggable_quoted(std::string_view text);

// Framework diagnostics: written to standard error only when QUORVANT_DEBUG is set to a
// non-empty value other than "0".
void debug_line(std::string_view line);

}  // namespace quorvant::platform
