#pragma once
// Bytes from the system's random source.

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace quorvant::platform {

// The shape of getrandom(2).
using RandomSource = ssize_t (*)(void* buffer, std::size_t length, unsigned int flags);

// Fills `bytes` from `source`. An interrupted call is tried again; any other failure is final
// and gives the system's reason, since trying again would only spin.
std::expected<void, std::string> fill_random(std::span<unsigned char> bytes,
                                             RandomSource source = nullptr);

}  // namespace quorvant::platform
