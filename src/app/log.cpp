#include "app/log.hpp"

#include "platform/log.hpp"

#include <string>

namespace quorvant::app {

void log_line(std::string_view text) {
    std::string line;
    line.reserve(LOG_PREFIX.size() + text.size());
    line += LOG_PREFIX;
    line += text;
    platform::write_stdout_line(line);
}

}  // namespace quorvant::app
