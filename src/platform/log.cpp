#include "platform/log.hpp"

#include "platform/unicode/unicode.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvant::platform {
namespace {

std::string prefixed(std::string_view text) {
    std::string line;
    line.reserve(LOG_PREFIX.size() + text.size());
    line += LOG_PREFIX;
    line += text;
    return line;
}

// Where one write goes, chosen afresh for each line because the stream may be redirected at any
// time (tests capture it). A pipe or terminal is written through a description of its own opened
// with O_NONBLOCK, so a reader that stops reading costs a dropped line rather than a stalled
// caller; changing the flag on the inherited description would change it for every process that
// shares it. A socket takes MSG_DONTWAIT instead. Regular files do not hold writers back.
class Target {
public:
    explicit Target(int fd) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) return;
        if (S_ISSOCK(status.st_mode)) {
            fd_ = fd;
            socket_ = true;
        } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            const std::string path = "/proc/self/fd/" + std::to_string(fd);
            owned_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (owned_ >= 0) {
                fd_ = owned_;
            } else if (errno != ENXIO) {  // ENXIO: a pipe without a reader takes nothing
                fd_ = fd;
                poll_first_ = true;
            }
        } else {
            fd_ = fd;
        }
    }
    ~Target() {
        if (owned_ >= 0) ::close(owned_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // Writes as much of `text` as goes without waiting; gives the number of bytes written.
    std::size_t write_some(std::string_view text) {
        if (fd_ < 0) return 0;
        std::size_t written = 0;
        while (written < text.size()) {
            if (poll_first_) {
                pollfd ready{fd_, POLLOUT, 0};
                if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) break;
            }
            const char* data = text.data() + written;
            const std::size_t left = text.size() - written;
            const ssize_t n = socket_ ? ::send(fd_, data, left, MSG_DONTWAIT | MSG_NOSIGNAL)
                                      : ::write(fd_, data, left);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        return written;
    }

private:
    int fd_ = -1;
    int owned_ = -1;
    bool socket_ = false;
    bool poll_first_ = false;  // the stream could not be reopened: write only what it takes now
};

// A reader that went away must not end the process: SIGPIPE is held back on this thread while
// writing, and one that the write raised is taken before it is let through again.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeHeld() {
        if (!was_pending_) {
            const timespec no_wait{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &no_wait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool was_pending_ = false;
};

// One stream's lines. A line that does not fit now is dropped and counted; a line that went
// out in part keeps its rest, which goes first next time, so no line is ever cut or mixed. Once
// the stream takes lines again, one line says how many were dropped before the next goes out;
// the number is forgotten only when that line went out whole. The log's lock guards it.
class LineStream {
public:
    explicit LineStream(int fd) : fd_(fd) {}

    void write_line(std::string_view line) {
        std::string text;
        text.reserve(line.size() + 1);
        text += line;
        text += '\n';
        const SigpipeHeld held;
        Target target(fd_);
        if (!flush_rest(target) || !report_dropped(target)) {
            drop();
            return;
        }
        const std::size_t written = target.write_some(text);
        if (written == 0) {
            drop();
        } else if (written < text.size()) {
            rest_ = text.substr(written);
        }
    }

    std::uint64_t dropped() const { return dropped_.load(); }

private:
    // True when nothing of an earlier line is left to write.
    bool flush_rest(Target& target) {
        if (rest_.empty()) return true;
        rest_.erase(0, target.write_some(rest_));
        if (!rest_.empty()) return false;
        unreported_ -= rest_reports_;
        rest_reports_ = 0;
        return true;
    }

    // True when no dropped line is left unsaid, or the line saying so is out: a report that went
    // out in part is finished as any other rest, and only then are its lines taken as said.
    bool report_dropped(Target& target) {
        if (unreported_ == 0) return true;
        const std::string report = prefixed(
            std::to_string(unreported_) + (unreported_ == 1 ? " log line could not be written\n"
                                                            : " log lines could not be written\n"));
        const std::size_t written = target.write_some(report);
        if (written == report.size()) {
            unreported_ = 0;
            return true;
        }
        if (written > 0) {
            rest_ = report.substr(written);
            rest_reports_ = unreported_;
        }
        return false;
    }

    void drop() {
        ++unreported_;
        ++dropped_;
    }

    int fd_;
    std::string rest_;
    // Dropped lines not yet said, and how many of them the report in `rest_` says.
    std::uint64_t unreported_ = 0;
    std::uint64_t rest_reports_ = 0;
    std::atomic<std::uint64_t> dropped_{0};
};

bool debug_enabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("QUORVANT_DEBUG");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return enabled;
}

// In lower case, as JSON writers spell it.
void append_escaped_unit(std::string& out, char32_t unit) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += DIGITS[(unit >> shift) & 0xf];
}

void append_quoted(std::string& out, char32_t c, std::string_view bytes) {
    switch (c) {
    case U'"':
        out += "\\\"";
        break;
    case U'\\':
        out += "\\\\";
        break;
    case U'\b':
        out += "\\b";
        break;
    case U'\f':
        out += "\\f";
        break;
    case U'\n':
        out += "\\n";
        break;
    case U'\r':
        out += "\\r";
        break;
    case U'\t':
        out += "\\t";
        break;
    case unicode::REPLACEMENT_CHARACTER:
        // Also for bytes that were never UTF-8.
        out += "\uFFFD";
        break;
    default:
        if (!unicode::is_layout_control(c)) {
            out += bytes;
        } else if (c < 0x10000) {
            append_escaped_unit(out, c);
        } else {
            // JSON spells a character beyond the BMP as its UTF-16 surrogate pair.
            append_escaped_unit(out, 0xd800 + ((c - 0x10000) >> 10));
            append_escaped_unit(out, 0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }
}

void append_address_byte(std::string& out, char c) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) {
        out += '%';
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 0xf];
    } else {
        out += c;
    }
}

// The byte that `text` begins with as a percent-escape, if it does.
std::optional<unsigned> percent_escaped_byte(std::string_view text) {
    unsigned byte = 0;
    if (text.size() < 3 || text[0] != '%') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 3, byte, 16);
    if (error != std::errc{} || end != text.data() + 3) return std::nullopt;
    return byte;
}

// How many bytes from the start of `address` are kept or left out together: a character, a
// percent-escape, or the percent-escapes of one UTF-8 character.
std::size_t address_unit(std::string_view address) {
    if (static_cast<unsigned char>(address.front()) >= 0x80)
        return unicode::decode_utf8(address).length;
    const auto lead = percent_escaped_byte(address);
    if (!lead) return 1;
    const std::size_t continuations = *lead >= 0xf8 ? 0
                                      : *lead >= 0xf0 ? 3
                                      : *lead >= 0xe0 ? 2
                                      : *lead >= 0xc0 ? 1
                                                      : 0;
    std::size_t length = 3;
    for (std::size_t i = 0; i < continuations; ++i) {
        const auto next = percent_escaped_byte(address.substr(length));
        if (!next || (*next & 0xc0) != 0x80) break;
        length += 3;
    }
    return length;
}

// Says how many of the page's bytes a cut left out, if any.
void append_left_out(std::string& out, std::size_t bytes) {
    if (bytes == 0) return;
    out += "\u2026 (" + std::to_string(bytes) + (bytes == 1 ? " more byte)" : " more bytes)");
}

}  // namespace

std::string loggable_address(std::string_view address) {
    std::string out;
    out.reserve(std::min(address.size(), LOGGABLE_TEXT_BYTES));
    std::size_t taken = 0;
    while (taken < address.size()) {
        const std::size_t length = address_unit(address.substr(taken));
        const std::size_t before = out.size();
        for (const char c : address.substr(taken, length)) append_address_byte(out, c);
        if (out.size() > LOGGABLE_TEXT_BYTES) {
            out.resize(before);
            break;
        }
        taken += length;
    }
    append_left_out(out, address.size() - taken);
    return out;
}

std::string loggable_quoted(std::string_view text) {
    std::string out = "\"";
    out.reserve(std::min(text.size(), LOGGABLE_TEXT_BYTES) + 2);
    std::size_t taken = 0;
    while (taken < text.size()) {
        const unicode::DecodedChar decoded = unicode::decode_utf8(text.substr(taken));
        const std::size_t before = out.size();
        append_quoted(out, decoded.code_point, text.substr(taken, decoded.length));
        if (out.size() - 1 > LOGGABLE_TEXT_BYTES) {
            out.resize(before);
            break;
        }
        taken += decoded.length;
    }
    out += '"';
    append_left_out(out, text.size() - taken);
    return out;
}

// Both streams and every live notice under one lock: a notice's count must go out before the
// next line of either stream, and never before the notice's own first line, which separate
// locks taken one after another could not promise. Writes never wait for a reader, so holding
// it while writing costs no more than the write.
class LogWriter {
public:
    // Never destroyed: notices that are statics of other files, and threads still running while
    // the process exits, may write after any static here would have been destroyed.
    static LogWriter& instance() {
        static auto* log = new LogWriter;
        return *log;
    }

    void write(LogStream stream, std::string_view line) {
        std::lock_guard lock(mutex_);
        say_counts();
        stream_of(stream).write_line(line);
    }

    void say(RepeatedNotice& notice, std::string_view line) {
        std::lock_guard lock(mutex_);
        if (notice.said_) {
            ++notice.unsaid_repeats_;
            counting_ = true;
            return;
        }
        notice.said_ = true;
        say_counts();
        stream_of(notice.stream_).write_line(line);
    }

    void add(RepeatedNotice& notice) {
        std::lock_guard lock(mutex_);
        notices_.push_back(&notice);
    }

    // A notice that goes away says its repeats at once: no later line could.
    void remove(RepeatedNotice& notice) {
        std::lock_guard lock(mutex_);
        std::erase(notices_, &notice);
        say_count(notice);
    }

    std::uint64_t dropped_stdout_lines() const { return stdout_.dropped(); }

private:
    LineStream& stream_of(LogStream stream) {
        return stream == LogStream::Stdout ? stdout_ : stderr_;
    }

    void say_counts() {
        if (!counting_) return;
        counting_ = false;
        for (RepeatedNotice* notice : notices_) say_count(*notice);
    }

    void say_count(RepeatedNotice& notice) {
        const std::uint64_t repeats = std::exchange(notice.unsaid_repeats_, 0);
        if (repeats == 0) return;
        stream_of(notice.stream_)
            .write_line(notice.prefix_ + std::to_string(repeats) + ' ' +
                        (repeats == 1 ? notice.one_more_ : notice.many_more_));
    }

    std::mutex mutex_;
    LineStream stdout_{STDOUT_FILENO};
    LineStream stderr_{STDERR_FILENO};
    std::vector<RepeatedNotice*> notices_;
    bool counting_ = false;  // some notice has repeats not yet said
};

RepeatedNotice::RepeatedNotice(LogStream stream, std::string_view prefix, std::string_view one_more,
                               std::string_view many_more)
    : stream_(stream), prefix_(prefix), one_more_(one_more), many_more_(many_more) {
    LogWriter::instance().add(*this);
}

RepeatedNotice::~RepeatedNotice() { LogWriter::instance().remove(*this); }

void RepeatedNotice::say(std::string_view line) { LogWriter::instance().say(*this, line); }

void write_stdout_line(std::string_view line) {
    LogWriter::instance().write(LogStream::Stdout, line);
}

void write_stderr_line(std::string_view line) {
    LogWriter::instance().write(LogStream::Stderr, line);
}

void log_line(std::string_view text) { write_stdout_line(prefixed(text)); }

void log_error_line(std::string_view text) { write_stderr_line(prefixed(text)); }

std::uint64_t dropped_stdout_lines() { return LogWriter::instance().dropped_stdout_lines(); }

void debug_line(std::string_view line) {
    if (debug_enabled()) write_stderr_line(line);
}

}  // namespace quorvant::platform
