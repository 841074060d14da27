/*
 * Starts a program with pipes on its standard output and error and an edited copy of the test's
 * environment. It gathers both streams until each reaches end of file, then reaps the program and
 * records how long it ran. While output is being gathered, SIGTERM is sent once, either when
 * stop_once first holds or when stop_after passes.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace quorvant::test_support {

// For example, a program ended by SIGTERM (15) gives 143, the 128 + SIGTERM the tests compare
// against.
int ChildRun::exit_code() const {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ChildRun run_child(const ChildOptions& options) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> env;
    // Inherited variables named in the overrides are dropped, so an override with no value leaves
    // the variable unset.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!options.environment.contains(text.substr(0, text.find('=')))) env.push_back(text);
    }
    for (const auto& [name, value] : options.environment)
        if (value) env.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    // O_CLOEXEC keeps the read ends out of the child; dup2 clears the flag on the copies at 1 and
    // 2.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make pipes for the child");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // Closes run after the dup2 actions, so closing 1 or 2 also takes that pipe away from the
    // child.
    for (int fd : options.closed_fds) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    const auto started = Clock::now();
    // argv[0] must be a path, since posix_spawn does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + args.front());
    }

    ChildRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    bool stopped = false;
    int open = 2;
    // The loop ends only at end of file on both pipes, not when the process exits, so a descendant
    // holding a write end keeps it going.
    while (open > 0) {
        // Asked before every poll, so at least every 50 ms while the program is quiet.
        const bool waited_for = options.stop_once && options.stop_once(run);
        if (!stopped && (waited_for || Clock::now() - started > options.stop_after)) {
            ::kill(pid, SIGTERM);
            stopped = true;
        }
        if (::poll(fds, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so that the final read sees 0 and the pipe is closed; poll
            // ignores a descriptor of -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::waitpid(pid, &run.status, 0);
    // Measured after waitpid, so it includes the time the program takes to exit after SIGTERM.
    run.took = Clock::now() - started;
    return run;
}

}  // namespace quorvant::test_support
