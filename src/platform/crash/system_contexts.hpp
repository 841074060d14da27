#pragma once
#include <nlohmann/json.hpp>

namespace quorvant::crash {

// The "os" and "device" members of an event's contexts, read from this machine. The host name
// is left out on purpose: reports carry no personal data.
nlohmann::json system_contexts();

}  // namespace quorvant::crash
