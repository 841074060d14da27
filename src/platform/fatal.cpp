#include "platform/fatal.hpp"

#include "platform/log.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <utility>

namespace quorvant::platform {
namespace {

void write_report(const FatalInfo& info) {
    write_stderr_line("thread '" + info.thread_name + "' hit a fatal error: " + info.message);
}

std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

FatalHook& hook_slot() {
    static FatalHook hook = write_report;
    return hook;
}

}  // namespace

FatalHook set_fatal_hook(FatalHook hook) {
    std::lock_guard lock(hook_mutex());
    return std::exchange(hook_slot(), std::move(hook));
}

void report_fatal(const std::string& message) {
    FatalHook hook;
    {
        std::lock_guard lock(hook_mutex());
        hook = hook_slot();
    }
    hook(FatalInfo{message, current_thread_name()});
}

void fatal(const std::string& message) {
    report_fatal(message);
    throw FatalError(message);
}

int exit_code_of(const std::function<int()>& body) {
    try {
        return body();
    } catch (const FatalError&) {
        // Reported where it was raised; unwinding has released what the body held.
    } catch (const std::exception& error) {
        report_fatal(error.what());
    } catch (...) {
        report_fatal("an exception that is not a std::exception escaped start-up");
    }
    return 101;
}

std::string current_thread_name() {
    if (::getpid() == static_cast<pid_t>(::syscall(SYS_gettid))) return "main";
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
        return "<unnamed>";
    return name;
}

}  // namespace quorvant::platform
