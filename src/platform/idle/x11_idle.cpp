#include "platform/idle/idle_input.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvant::platform {
namespace {

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

// Milliseconds of the monotonic clock, cut to 32 bits like a system tick counter.
std::uint32_t tick_count() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto millis = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<std::uint32_t>(millis);
}

// One connection of our own, kept for the process: opening one costs the X server a visible
// pause each time. Callers take turns on it (libXext's per-extension display table is not safe
// for concurrent use either), and the GUI thread's display stays out of it.
std::mutex connection_turn;
Display* connection = nullptr;
bool exit_hook_set = false;
bool process_exiting = false;

// The callers run on threads that are never joined, and libX11 frees its own locks when the
// process unloads it. So on the way out the last caller's turn is awaited and no X call starts
// after it. Exit handlers run before any library is unloaded. A server that does not answer
// must not hold up the exit, hence the bound; the lock is polled because a timed lock is one
// the thread checker cannot see.
void end_x_calls_at_exit() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (connection_turn.try_lock()) {
            process_exiting = true;
            connection_turn.unlock();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Display* idle_connection() {
    if (process_exiting) return nullptr;
    if (!exit_hook_set) exit_hook_set = std::atexit(end_x_calls_at_exit) == 0;
    if (connection != nullptr) return connection;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    int event_base = 0;
    int error_base = 0;
    if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) {
        XCloseDisplay(display);
        return nullptr;
    }
    connection = display;
    return connection;
}

}  // namespace

std::optional<InputTicks> read_input_ticks() {
    std::lock_guard lock(connection_turn);
    Display* display = idle_connection();
    if (display == nullptr) return std::nullopt;

    std::unique_ptr<XScreenSaverInfo, XFreeDeleter> info(XScreenSaverAllocInfo());
    if (!info) return std::nullopt;
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info.get()))
        return std::nullopt;

    const std::uint32_t now = tick_count();
    return InputTicks{now,
                      static_cast<std::uint32_t>(now - static_cast<std::uint32_t>(info->idle))};
}

}  // namespace quorvant::platform
