#include "platform/log.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace quorvant::platform {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
    static std::mutex mutex;
    std::string text(line);
    text += '\n';
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

bool debug_enabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("QUORVANT_DEBUG");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return enabled;
}

}  // namespace

void write_stdout_line(std::string_view line) { write_line(stdout, line); }

void write_stderr_line(std::string_view line) { write_line(stderr, line); }

void debug_line(std::string_view line) {
    if (debug_enabled()) write_line(stderr, line);
}

}  // namespace quorvant::platform
