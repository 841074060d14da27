#include "platform/idle/idle_input.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <time.h>

#include <memory>
#include <mutex>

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

Display* idle_connection() {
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
