#include "platform/idle/idle_input.hpp"

namespace quorvant::platform {

std::uint64_t idle_from_ticks(std::uint32_t now, std::uint32_t last_input) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(now - last_input));
}

}  // namespace quorvant::platform
