#include "platform/idle/idle_input.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <time.h>

#include <memory>

namespace quorvant::platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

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

}  // namespace

std::optional<InputTicks> read_input_ticks() {
    // A private connection per call: no Xlib state is shared with the GUI thread or with
    // another caller, and a call every few seconds makes the set-up cost negligible.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return std::nullopt;

    int event_base = 0;
    int error_base = 0;
    if (!XScreenSaverQueryExtension(display.get(), &event_base, &error_base)) return std::nullopt;

    std::unique_ptr<XScreenSaverInfo, XFreeDeleter> info(XScreenSaverAllocInfo());
    if (!info) return std::nullopt;
    if (!XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info.get()))
        return std::nullopt;

    const std::uint32_t now = tick_count();
    return InputTicks{now, static_cast<std::uint32_t>(now - static_cast<std::uint32_t>(info->idle))};
}

}  // namespace quorvant::platform
