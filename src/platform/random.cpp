#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace quorvant::platform {

std::expected<void, std::string> fill_random(std::span<unsigned char> bytes, RandomSource source) {
    if (source == nullptr) source = ::getrandom;
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = source(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            const int error = got < 0 ? errno : 0;
            return std::unexpected(std::string("getrandom failed: ") +
                                   (error != 0 ? std::strerror(error) : "it gave no bytes"));
        }
    }
    return {};
}

}  // namespace quorvant::platform
