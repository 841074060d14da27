#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace quorvant::crash {

// The calling thread's stack as the wire format's "stacktrace" object (frames oldest first,
// instruction addresses as hex strings), leaving out the innermost `skip` frames above the caller.
nlohmann::json capture_stacktrace(std::size_t skip = 0);

// The readable form of a mangled symbol or type name, or the name itself when it has none.
std::string demangled(const char* symbol);

}  // namespace quorvant::crash
