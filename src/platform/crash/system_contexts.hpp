#pragma once
#include <nlohmann/json.hpp>

#include <optional>

namespace quorvant::crash {

// The "os" and "device" members of an event's contexts, read from this machine. The host name
// is left out on purpose: reports carry no personal data.
nlohmann::json system_contexts();

// Memory free right now, for the "device" context of an event as it happens.
std::optional<long long> free_memory_bytes();

}  // namespace quorvant::crash
