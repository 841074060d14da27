#include "platform/log.hpp"

#include "platform/thread.hpp"
#include "platform/unicode/unicode.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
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
            has_reader_ = true;
        } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            has_reader_ = true;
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

    // True for a stream that a reader empties (a pipe, a socket, a terminal): what it does not
    // take now it may take later. A file that takes no more (a size limit, a full disk) does not
    // make room of itself.
    bool drains() const { return fd_ >= 0 && has_reader_; }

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
    bool has_reader_ = false;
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

// One stream's lines, never cut or mixed: a line that went out in part keeps its rest, which goes
// before anything else. On a stream that drains, the lines that come meanwhile wait behind it, up
// to `WAITING_BYTES` of them, and the log's drain writes them as the reader makes room, so a reader
// that reads loses none. A line beyond that, or on a file that takes no more, is dropped and
// counted; one line says how many before the next goes out, or as soon as the stream drains.
// The log's lock guards it.
class LineStream {
public:
    // Enough for hundreds of lines, or a few that carry page text of the most a line keeps.
    static constexpr std::size_t WAITING_BYTES = 32 * 1024;

    explicit LineStream(int fd) : fd_(fd) {}

    int fd() const { return fd_; }

    // True when something waits for the drain.
    bool write_line(std::string_view line) {
        std::string text;
        text.reserve(line.size() + 1);
        text += line;
        text += '\n';
        const SigpipeHeld held;
        Target target(fd_);
        drains_ = target.drains();
        flush(target);
        if (drains_) {
            if (wait(std::move(text))) {
                flush(target);
            } else {
                drop();
            }
        } else if (!waiting_.empty() || !say_dropped(target)) {
            drop();
        } else if (const std::size_t written = target.write_some(text); written == 0) {
            drop();
        } else if (written < text.size()) {
            push(std::move(text));
            front_written_ = written;
        }
        return draining();
    }

    // Writes what the stream takes now of the lines waiting, and once none is left, the count of
    // those dropped. True when some byte went out.
    bool drain() {
        const SigpipeHeld held;
        Target target(fd_);
        drains_ = target.drains();
        if (!drains_) return false;
        const std::uint64_t before = written_;
        if (flush(target)) say_dropped(target);
        return written_ != before;
    }

    // Lines wait that the stream will take as its reader reads.
    bool draining() const { return drains_ && !waiting_.empty(); }

    std::uint64_t dropped() const { return dropped_.load(); }

private:
    // Writes the waiting lines in order as far as the stream takes them; true when none is left.
    bool flush(Target& target) {
        while (!waiting_.empty()) {
            const std::string_view front =
                std::string_view(waiting_.front()).substr(front_written_);
            const std::size_t written = target.write_some(front);
            written_ += written;
            if (written < front.size()) {
                front_written_ += written;
                return false;
            }
            waiting_.pop_front();
            front_written_ = 0;
            if (!waiting_.empty()) behind_ -= waiting_.front().size();
        }
        return true;
    }

    // Puts `text` behind the lines waiting, the count of dropped lines before it; false when
    // there is no room for them.
    bool wait(std::string text) {
        std::string count = unreported_ > 0 ? count_line() : std::string();
        if (!waiting_.empty() && behind_ + count.size() + text.size() > WAITING_BYTES) return false;
        if (!count.empty()) {
            unreported_ = 0;
            push(std::move(count));
        }
        push(std::move(text));
        return true;
    }

    void push(std::string text) {
        if (!waiting_.empty()) behind_ += text.size();
        waiting_.push_back(std::move(text));
    }

    // True when no dropped line is left unsaid. A count line that went out in part is finished
    // as any other line's rest: its lines are said.
    bool say_dropped(Target& target) {
        if (unreported_ == 0) return true;
        std::string count = count_line();
        const std::size_t written = target.write_some(count);
        written_ += written;
        if (written == 0) return false;
        unreported_ = 0;
        if (written == count.size()) return true;
        push(std::move(count));
        front_written_ = written;
        return false;
    }

    std::string count_line() const {
        return prefixed(std::to_string(unreported_) + (unreported_ == 1
                                                           ? " log line could not be written\n"
                                                           : " log lines could not be written\n"));
    }

    void drop() {
        ++unreported_;
        ++dropped_;
    }

    int fd_;
    bool drains_ = false;  // as the stream was when last written
    // Lines not yet written, the first perhaps in part; `behind_` is the size of those after it.
    std::deque<std::string> waiting_;
    std::size_t front_written_ = 0;
    std::size_t behind_ = 0;
    std::uint64_t unreported_ = 0;  // dropped lines that no count line has said yet
    std::uint64_t written_ = 0;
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
    // A lead byte's leading ones give its sequence's length.
    const int ones = std::countl_one(static_cast<unsigned char>(*lead));
    const int continuations = ones >= 2 && ones <= 4 ? ones - 1 : 0;
    std::size_t length = 3;
    for (int i = 0; i < continuations; ++i) {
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
// it while writing costs no more than the write. Lines that wait for a reader are written by a
// thread of the log's own, the drain, started the first time a line has to wait.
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
        put(stream_of(stream), line);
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
        put(stream_of(notice.stream_), line);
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
        put(stream_of(notice.stream_), notice.prefix_ + std::to_string(repeats) + ' ' +
                                           (repeats == 1 ? notice.one_more_ : notice.many_more_));
    }

    void put(LineStream& stream, std::string_view line) {
        if (stream.write_line(line)) wake_drain();
    }

    void wake_drain() {
        if (!drain_tried_) {
            drain_tried_ = true;
            // Without it, waiting lines still go out before the next line, as far as they fit.
            if (auto thread = SizedThread::start("quorvant-log", DRAIN_STACK, [this] { drain(); }))
                drain_.emplace(std::move(*thread));
        }
        drain_wanted_.notify_one();
    }

    // Waits, without the lock, until a stream with lines waiting takes more, and writes them.
    // The streams are looked at afresh now and then, as they may be redirected.
    void drain() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::unique_lock lock(mutex_);
        for (;;) {
            drain_wanted_.wait(lock, [this] { return stdout_.draining() || stderr_.draining(); });
            std::array<pollfd, 2> watched{};
            nfds_t count = 0;
            for (const LineStream* stream : {&stdout_, &stderr_})
                if (stream->draining()) watched[count++] = pollfd{stream->fd(), POLLOUT, 0};
            lock.unlock();
            const int ready = ::poll(watched.data(), count, LOOK_AGAIN_MS);
            lock.lock();
            if (ready == 0) continue;
            bool moved = false;
            for (LineStream* stream : {&stdout_, &stderr_})
                if (stream->draining()) moved = stream->drain() || moved;
            // Ready yet taking nothing: a reader that went away, or an error that stays.
            if (!moved) drain_wanted_.wait_for(lock, std::chrono::milliseconds(LOOK_AGAIN_MS));
        }
    }

    static constexpr int LOOK_AGAIN_MS = 200;
    static constexpr std::size_t DRAIN_STACK = 512 * 1024;

    std::mutex mutex_;
    LineStream stdout_{STDOUT_FILENO};
    LineStream stderr_{STDERR_FILENO};
    std::vector<RepeatedNotice*> notices_;
    bool counting_ = false;  // some notice has repeats not yet said
    std::condition_variable drain_wanted_;
    bool drain_tried_ = false;
    std::optional<SizedThread> drain_;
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
