#pragma once
// Runs a program to its end as a test would watch it from outside: its output, how it ended
// and how long it took.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvant::test_support {

struct ChildRun {
    int status = 0;  // as waitpid reports it
    std::string out;
    std::string err;
    std::chrono::steady_clock::duration took{};

    // The exit code, or 128 + the signal that ended the program.
    int exit_code() const;
};

struct ChildOptions {
    std::vector<std::string> argv;  // argv[0] is the program's path
    // Changes to the test's own environment; an empty value unsets the variable.
    std::map<std::string, std::optional<std::string>> environment;
    // Standard streams the program starts without.
    std::vector<int> closed_fds;
    // The program gets SIGTERM when it is still running after this long,
    std::chrono::steady_clock::duration stop_after = std::chrono::seconds(30);
    // or as soon as this holds for its output so far (asked every 50 ms): a busy machine then
    // only makes the wait longer, never the output shorter.
    std::function<bool(const ChildRun&)> stop_once;
};

// Throws std::runtime_error when the program cannot be started.
ChildRun run_child(const ChildOptions& options);

}  // namespace quorvant::test_support
