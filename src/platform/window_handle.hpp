#pragma once
// A window's native handle as the window system knows it: the framework hands it out, the
// window effects take it in.

#include <cstdint>
#include <expected>
#include <string_view>

namespace quorvant::platform {

enum class WindowSystem { Win32, Xlib, Wayland };

struct NativeWindowHandle {
    WindowSystem system;
    std::uintptr_t value;
};

// Why a window could not give its native handle.
enum class WindowHandleError { NotSupported, Unavailable };

std::string_view to_string(WindowHandleError error);

using NativeWindowResult = std::expected<NativeWindowHandle, WindowHandleError>;

}  // namespace quorvant::platform
