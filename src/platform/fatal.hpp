#pragma once
// The process's fatal path: a fatal error is reported once (through a chain of hooks that the
// crash-reporting client can join), then unwinds as `FatalError` to the entry point, which ends
// the process with exit code 101.

#include <functional>
#include <stdexcept>
#include <string>

namespace quorvant::platform {

struct FatalInfo {
    std::string message;
    std::string thread_name;
};

using FatalHook = std::function<void(const FatalInfo&)>;

// Puts `hook` in front of the hook chain and returns the hook it displaced, which the new hook
// is expected to call after doing its own work. The last hook of the chain writes the fatal-error
// report to standard error.
FatalHook set_fatal_hook(FatalHook hook);

// Runs the hook chain for `message` on the calling thread.
void report_fatal(const std::string& message);

// Carries an already reported fatal error up to the entry point.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reports `message`, then throws `FatalError`.
[[noreturn]] void fatal(const std::string& message);

// Runs `body`, the process's start-up and run, and gives the process's exit code: what `body`
// returns, or 101 when an exception escapes it. A `FatalError` was reported where it was raised;
// any other exception is reported here, so nothing that escapes ends in std::terminate.
int exit_code_of(const std::function<int()>& body);

// The name of the calling thread as the system knows it ("main" for the first thread).
std::string current_thread_name();

}  // namespace quorvant::platform
