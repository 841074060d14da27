#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>

namespace quorvant::crash {

// The calling thread's stack as the wire format's "stacktrace" object (frames oldest first,
// instruction addresses as hex strings), leaving out the innermost `skip` frames above the caller.
nlohmann::json capture_stacktrace(std::size_t skip = 0);

}  // namespace quorvant::crash
